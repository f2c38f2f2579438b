#!/usr/bin/env python3
"""Writes the fuzz targets' stored corpus from a built course and its source: a few whole inputs
per target, and the damaged inputs that once made a program fail. Run from the repository:

    fuzz/seed_corpus.py build/sample_course courseware fuzz/corpus

The inputs keep the bytes of the files as they were when the corpus was made, so a later change to
the sample course does not change them. Each file is named after what it holds.
"""
import os
import sys

COURSE_NAMES = ["orqv01.dat", "orqv02.dat", "orqv03.dat", "orqv04.dat", "orqv05.dat",
                "orqv01.p1", "orqv02.p1", "orqv03.p1", "orqv04.p1", "orqv05.p1", "se_orq.dat",
                "oe_orq.dat", "orq_e.hlp", "orq_ex.hlp", "orq_et.hlp", "orq_es.hlp", "menu1.hlp",
                "intro.hlp", "orqlogo.pic"]
SOURCE_NAMES = ["passage1.txt", "passage2.txt", "passage3.txt", "passage4.txt", "passage5.txt",
                "logo.pgm", "help/intro.txt", "help/menu1.txt", "help/orq_e.txt",
                "help/orq_es.txt", "help/orq_et.txt", "help/orq_ex.txt"]
# The programs target: program numbers, and named keys as bytes from 0x80.
ORQ_E, ORQ_EX, ORQ_ET, ORQ_ES, OE_SET = range(5)
NAMED = ["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Home", "Up", "PgUp",
         "Left", "Right", "End", "Down", "PgDn", "Insert", "Delete", "Backspace", "Tab",
         "Enter", "Esc", "Space", "wait1", "wait60", "wait3000"]
# Score file states (the programs target's second byte): status and how many answers.
NO_ANSWERS_TUTORIAL = 228   # status 5, no answers
TEST_COMPLETED = 2          # status 4, all answered
TEST_STARTED = 1            # status 1, one answered


def key(name):
    return bytes([0x80 + NAMED.index(name)])


def read(path):
    with open(path, "rb") as f:
        return f.read()


def program_input(program, state, keys, file_name=None, content=b""):
    head = bytes([program, state, len(keys)]) + keys
    if file_name is None:
        return head
    return head + bytes([COURSE_NAMES.index(file_name)]) + content


def damaged_bank(bank, choice):
    """Question 1's choice (0..3) on row 999 with an explanation of 21 lines."""
    lines = bank.split(b"\n")
    header = bytearray(lines[2])
    header[3 + 3 * choice:6 + 3 * choice] = b" 21"
    header[24 + 3 * choice:27 + 3 * choice] = b"999"
    lines[2] = bytes(header)
    return b"\n".join(lines)


def main():
    course, source, out = sys.argv[1:4]
    inputs = {}
    score = read(os.path.join(course, "se_orq.dat"))
    bank = read(os.path.join(course, "orqv01.dat"))

    inputs["score_reader/cleared"] = score
    inputs["score_reader/tutorial_85"] = b"Pat Lee\n1800\n1800\n5\n99\n" + b"1234" * 21 + b"9"
    inputs["score_reader/long_name"] = b"N" * 40 + b"\n0045\n0044\n4\n07\n" + b"9" * 75
    inputs["score_reader/empty"] = b""

    loaders = [("bank", "orqv01.dat"), ("bank_explanation", "orqv01.dat"),
               ("passage", "orqv01.p1"), ("help", "orq_e.hlp"), ("item_table", "oe_orq.dat")]
    for pick, (what, name) in enumerate(loaders):
        inputs["course_loaders/" + what] = bytes([pick]) + read(os.path.join(course, name))

    for name in ["orqv01.dat", "orqv01.p1", "oe_orq.dat", "orq_et.hlp", "se_orq.dat"]:
        inputs["course_check/" + name] = (bytes([COURSE_NAMES.index(name)]) +
                                          read(os.path.join(course, name)))
    inputs["course_check/bank_cut_short"] = bytes([0]) + bank[:500]

    for name in ["passage1.txt", "help/orq_e.txt", "logo.pgm"]:
        inputs["course_build/" + name.replace("/", "_")] = (
            bytes([SOURCE_NAMES.index(name)]) + read(os.path.join(source, name)))

    inputs["class_report/score_file"] = bytes([0]) + score
    inputs["class_report/item_table"] = bytes([1]) + read(os.path.join(course, "oe_orq.dat"))

    space, esc = key("Space"), key("Esc")
    inputs["programs/test_mode_answers"] = program_input(
        ORQ_E, TEST_STARTED, space + b"abcd" + key("F3") + key("wait60") + esc)
    inputs["programs/test_mode_clock_runs_out"] = program_input(
        ORQ_E, TEST_STARTED, space + b"a" + key("wait3000") + space)
    inputs["programs/explanation"] = program_input(
        ORQ_EX, TEST_COMPLETED, space + b"a" + key("F5") + space + key("F3") + esc)
    inputs["programs/analysis"] = program_input(ORQ_ES, TEST_COMPLETED, key("F9") + space + esc)
    inputs["programs/clear"] = program_input(OE_SET, 0, b"yPat Lee" + key("Enter"))
    inputs["programs/tutorial"] = program_input(
        ORQ_ET, NO_ANSWERS_TUTORIAL, space + b"b" + key("F2") + key("F5") + space + b"a" + esc)
    # The damaged bank line: a choice on row 999 with an explanation of 21 lines. Each once wrote
    # the fatal error's text past the screen's memory.
    for choice, keys in [(0, b"a"), (1, b"b"), (3, b"d")]:
        inputs["programs/tutorial_choice_row_999_%s" % "abcd"[choice]] = program_input(
            ORQ_ET, NO_ANSWERS_TUTORIAL, space + keys, "orqv01.dat", damaged_bank(bank, choice))

    for name, data in inputs.items():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
