#!/usr/bin/env python3
"""Draw the ORQ ENGLISH logo and write it as logo.pgm beside this script.

The picture is 320 x 200 pixels in four grey levels (maxval 3): level 0 is
the background, levels 1-3 are the three colours of the picture mode. The
output is the same on every run, so the committed logo.pgm can be checked
against a fresh one.
"""

import os

WIDTH, HEIGHT = 320, 200

# 5 x 7 block glyphs; '#' is a set cell.
GLYPHS = {
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
}


def fill(pixels, x0, y0, x1, y1, level):
    """Set the rectangle [x0, x1) x [y0, y1) to level, clipped to the picture."""
    for y in range(max(y0, 0), min(y1, HEIGHT)):
        row = pixels[y]
        for x in range(max(x0, 0), min(x1, WIDTH)):
            row[x] = level


def text_width(text, sx, gap):
    return len(text) * 5 * sx + (len(text) - 1) * gap


def draw_text(pixels, text, y, sx, sy, gap, level, shadow):
    """Draw text centred across the picture, over a shadow 3 pixels down and
    to the right so the letters stand off the background."""
    x = (WIDTH - text_width(text, sx, gap)) // 2
    for layer, dx, dy in ((shadow, 3, 3), (level, 0, 0)):
        cx = x
        for ch in text:
            for r, line in enumerate(GLYPHS[ch]):
                for c, cell in enumerate(line):
                    if cell == "#":
                        px, py = cx + c * sx + dx, y + r * sy + dy
                        fill(pixels, px, py, px + sx, py + sy, layer)
            cx += 5 * sx + gap


def frame(pixels, margin, thickness, level):
    x0, y0, x1, y1 = margin, margin, WIDTH - margin, HEIGHT - margin
    fill(pixels, x0, y0, x1, y0 + thickness, level)
    fill(pixels, x0, y1 - thickness, x1, y1, level)
    fill(pixels, x0, y0, x0 + thickness, y1, level)
    fill(pixels, x1 - thickness, y0, x1, y1, level)


def draw():
    pixels = [[0] * WIDTH for _ in range(HEIGHT)]
    frame(pixels, 6, 3, 1)
    frame(pixels, 12, 1, 3)
    # "ORQ" in 35 x 35 letters, "ENGLISH" in 25 x 35 letters below it.
    draw_text(pixels, "ORQ", 36, 7, 5, 8, 3, 1)
    fill(pixels, 70, 82, 250, 85, 2)
    draw_text(pixels, "ENGLISH", 98, 5, 5, 6, 2, 1)
    fill(pixels, 40, 148, 280, 150, 3)
    # A row of small blocks under the rule closes the design.
    for i in range(9):
        x = 88 + i * 16
        fill(pixels, x, 160, x + 8, 166, 1 + i % 3)
    return pixels


def write_pgm(path, pixels):
    values = [str(v) for row in pixels for v in row]
    lines = ["P2", f"{WIDTH} {HEIGHT}", "3"]
    # Plain PGM asks for lines of at most 70 characters.
    for i in range(0, len(values), 32):
        lines.append(" ".join(values[i:i + 32]))
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_pgm(os.path.join(here, "logo.pgm"), draw())
