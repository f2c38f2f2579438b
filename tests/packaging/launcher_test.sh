#!/bin/sh
# The launcher's work before the menu starts, as any user runs it: the modes of what it creates,
# a class folder that is not the student's own, a link in the student's folder, a change of
# course that keeps the old work aside, and a damaged course named before the menu starts.
# Without a terminal the menu stops at once (99), after the launcher has done its part.
#   launcher_test.sh BUILD_DIR
set -eu
build=$1
launcher=$build/bin/orq-english
sample=$build/sample_course
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
umask 022  # what a login usually has; the launcher makes its files private whatever it is
fail=0
problem() {
  echo "FAILED: $*"
  fail=1
}

# mode_of PATH: the permission bits in octal, set-group-ID included.
mode_of() { stat -c %a -- "$1"; }
expect_mode() {
  [ "$(mode_of "$1")" = "$2" ] || problem "$1 has mode $(mode_of "$1"), not $2"
}

# start OUT ERR ARGS...: the launcher in a home of its own; its status in $status.
start() {
  out=$1 err=$2
  shift 2
  status=0
  env -u ORQ_STUDENT_DIR -u XDG_DATA_HOME HOME="$tmp/home" "$launcher" "$@" \
    </dev/null >"$out" 2>"$err" || status=$?
}
menu_started() { grep -q '^orq_menu: ' "$1"; }
# What the launcher itself said on standard output (the menu's own lines left out).
told() { grep '^orq-english: ' "$tmp/out" || true; }

# A new personal folder and everything made on the way to it are the student's alone; a folder
# that exists keeps the mode its owner gave it.
mkdir "$tmp/home"
start "$tmp/out" "$tmp/err"
[ "$status" = 99 ] || problem "a first start ended with $status: $(cat "$tmp/err")"
for folder in .local .local/share .local/share/orq_english; do
  expect_mode "$tmp/home/$folder" 700
done
expect_mode "$tmp/home/.local/share/orq_english/se_orq.dat" 600
mkdir -m 755 "$tmp/open"
start "$tmp/out" "$tmp/err" --student "$tmp/open"
expect_mode "$tmp/open" 755
expect_mode "$tmp/open/se_orq.dat" 600
cmp -s "$sample/orqv01.dat" "$tmp/open/orqv01.dat" || problem "the course was not copied"

# A class folder as the teacher sets it up: the student's folder in it readable by the class
# folder's group (which it takes over) and the score file too; nobody else gets anything.
login=$(id -un)
mkdir "$tmp/class"
chmod 3733 "$tmp/class"
start "$tmp/out" "$tmp/err" --class "$tmp/class"
[ "$status" = 99 ] || problem "a start in the class folder ended with $status: $(cat "$tmp/err")"
expect_mode "$tmp/class/$login" 2750
expect_mode "$tmp/class/$login/se_orq.dat" 640
[ "$(stat -c %g "$tmp/class/$login/se_orq.dat")" = "$(stat -c %g "$tmp/class")" ] ||
  problem "the score file does not have the class folder's group"

# A student's folder in the class folder that another user made or planted as a link is refused,
# and nothing is written into it. Where the test may make a folder another user's, that is the
# case; elsewhere a link that leads to a folder not the student's own.
mkdir -m 1777 "$tmp/other_class" "$tmp/theirs"
if [ "$(id -u)" = 0 ]; then
  chown 65534 "$tmp/theirs"
  cp -r "$tmp/theirs" "$tmp/other_class/$login"
  chown 65534 "$tmp/other_class/$login"
else
  ln -s / "$tmp/other_class/$login"
fi
ln -s "$tmp/theirs" "$tmp/planted"
for case in "$tmp/other_class" "$tmp/planted"; do
  if [ "$case" = "$tmp/planted" ]; then
    [ "$(id -u)" = 0 ] || continue
    set -- --student "$tmp/planted"
  else
    set -- --class "$case"
  fi
  start "$tmp/out" "$tmp/err" "$@"
  [ "$status" = 1 ] || problem "$*: a folder not the student's own ended with $status"
  grep -q "is not yours but" "$tmp/err" || problem "$*: no reason given: $(cat "$tmp/err")"
  ! menu_started "$tmp/err" || problem "$*: the menu started in another user's folder"
done
if [ "$(id -u)" = 0 ] && [ -n "$(ls -A "$tmp/theirs")$(ls -A "$tmp/other_class/$login")" ]; then
  problem "something was written into another user's folder"
fi

# A link where a course file goes is replaced by the course file, never written through; a copy
# that differs from the course is copied again.
echo "the student's own notes" >"$tmp/notes"
rm "$tmp/open/menu1.hlp"
ln -s "$tmp/notes" "$tmp/open/menu1.hlp"
mkdir "$tmp/notes_folder"
rm "$tmp/open/orqv03.p1"
ln -s "$tmp/notes_folder" "$tmp/open/orqv03.p1"
echo "changed" >"$tmp/open/orqv02.dat"
start "$tmp/out" "$tmp/err" --student "$tmp/open"
[ "$(cat "$tmp/notes")" = "the student's own notes" ] || problem "a course file was written through a link"
[ -z "$(ls -A "$tmp/notes_folder")" ] || problem "a course file was put into a linked folder"
for name in menu1.hlp orqv03.p1; do
  [ ! -h "$tmp/open/$name" ] && cmp -s "$sample/$name" "$tmp/open/$name" ||
    problem "the link $name was not replaced by the course file"
done
cmp -s "$sample/orqv02.dat" "$tmp/open/orqv02.dat" || problem "a changed copy was not refreshed"

# Another course over work on the sample course: the work is kept aside under the old course's
# name, the student is told in one line, and the new course starts from a fresh score file. A
# course that differs in other files only keeps the work where it is.
work='Kim Ode
2700
2700
1
99
123412341234000000000000000000000000000000000000000000000000000000000000000'
printf '%s' "$work" >"$tmp/open/se_orq.dat"
cp -r "$sample" "$tmp/reworded"
echo "another help text" >>"$tmp/reworded/menu1.hlp"
cp -r "$sample" "$tmp/other_course"
sed -i '1s/.*/ANOTHER COURSE/' "$tmp/other_course/oe_orq.dat"
start "$tmp/out" "$tmp/err" --student "$tmp/open" --course "$tmp/reworded"
[ "$(cat "$tmp/open/se_orq.dat")" = "$work" ] || problem "a reworded course did not keep the work"
[ -z "$(told)" ] || problem "a reworded course said: $(told)"
start "$tmp/out" "$tmp/err" --student "$tmp/open" --course "$tmp/other_course"
[ "$status" = 99 ] || problem "the other course ended with $status: $(cat "$tmp/err")"
[ "$(cat "$tmp/open/se_orq-reworded.dat" 2>/dev/null)" = "$work" ] ||
  problem "the work was not kept aside as se_orq-reworded.dat: $(ls "$tmp/open")"
cmp -s "$tmp/other_course/se_orq.dat" "$tmp/open/se_orq.dat" || problem "the score file is not fresh"
[ "$(told)" = "orq-english: earlier work kept as se_orq-reworded.dat; starting afresh." ] ||
  problem "the student was told: $(told)"
# Back and forth: a second piece of work on one course is kept beside the first.
printf '%s' "$work" >"$tmp/open/se_orq.dat"
start "$tmp/out" "$tmp/err" --student "$tmp/open" --course "$tmp/reworded"
printf '%s' "$work" >"$tmp/open/se_orq.dat"
start "$tmp/out" "$tmp/err" --student "$tmp/open" --course "$tmp/other_course"
[ -f "$tmp/open/se_orq-other_course.dat" ] && [ -f "$tmp/open/se_orq-reworded-2.dat" ] ||
  problem "a second course change lost work: $(ls "$tmp/open")"

# A record that names its course oddly gives no file name outside the folder.
printf '%s' "$work" >"$tmp/open/se_orq.dat"
sed -i '1s|.*|course ../../escaped|' "$tmp/open/se_orq.course"
start "$tmp/out" "$tmp/err" --student "$tmp/open" --course "$tmp/reworded"
[ ! -e "$tmp/escaped.dat" ] && [ -f "$tmp/open/se_orq-earlier.dat" ] ||
  problem "an odd course name in the record was used as it stood: $(ls "$tmp" "$tmp/open")"

# A damaged course is named, each file with its first problem, before anything is copied and
# before the menu starts.
cp -r "$sample" "$tmp/broken"
rm "$tmp/broken/orqv02.dat"
echo "not a help file" >"$tmp/broken/orq_e.hlp"
start "$tmp/out" "$tmp/err" --student "$tmp/fresh" --course "$tmp/broken"
[ "$status" = 1 ] || problem "a broken course ended with $status"
grep -qx '  orqv02.dat: missing' "$tmp/err" || problem "the missing file is not named: $(cat "$tmp/err")"
[ "$(grep -c '^  orq_e.hlp:' "$tmp/err")" = 1 ] || problem "the damaged help file is not named once"
! menu_started "$tmp/err" || problem "the menu started on a broken course"
[ -z "$(ls -A "$tmp/fresh")" ] || problem "files were copied from a broken course"

exit $fail
