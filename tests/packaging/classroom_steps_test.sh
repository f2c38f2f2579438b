#!/bin/sh
# The README's "A classroom server" steps as they stand, run on an install in a throw-away root
# with throw-away users and group: root's set-up, two students' starts, and the teacher's report.
# Then what the set-up promises: each student's work is the student's and the teachers' group's
# alone, and a folder that a classmate made first is refused. Needs root (to make the users).
#   classroom_steps_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
if [ "$(id -u)" != 0 ]; then
  echo "SKIPPED: the classroom steps make users and a group, which takes root"
  exit 77
fi
for tool in useradd userdel groupadd groupdel usermod setpriv; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool here"; exit 77; }
done

# Names of this run only, so that two runs (or two worktrees) never meet.
tag=$$
group=cr_teachers_$tag
teacher=cr_teacher_$tag
students="cr_stu1_$tag cr_stu2_$tag cr_stu3_$tag"
tmp=$(mktemp -d)
chmod 755 "$tmp"
cleanup() {
  for user in $teacher $students; do userdel "$user" 2>/dev/null || true; done
  groupdel "$group" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
fail=0
problem() {
  echo "FAILED: $*"
  fail=1
}

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >/dev/null
bin=$tmp/root/usr/bin
[ -x "$bin/orq_class_report" ] || cp "$build/bin/orq_class_report" "$bin/"
for user in $teacher $students; do useradd -M -s /usr/sbin/nologin "$user"; done
mkdir -m 700 "$tmp/home"
chown "$teacher" "$tmp/home"

# The README's commands of the section, block by block, with this run's names and places.
steps() {
  awk '/^## A classroom server/ { on = 1; next } /^## / { on = 0 }
       on && /^```/ { block++; next }
       on && block % 2 == 1 { print (block + 1) / 2 "\t" $0 }' "$source/README.md" |
    sed -e "s|/srv/orq-english/class-1|$tmp/class-1|g" -e "s|/usr/share/orq-english|$tmp/root&|g" \
      -e "s|orq_teachers|$group|g" -e "s|\bkim\b|$teacher|g" \
      -e "s#\t\(orq-english\|orq_class_report\) #\t$bin/\1 #" -e 's|[[:space:]]*#.*||'
}
step_lines() { steps | sed -n "s|^$1\t||p"; }
[ "$(steps | cut -f1 | sort -u | tr '\n' ' ')" = "1 2 3 " ] ||
  problem "the section has not the three blocks of commands this test runs: $(steps)"

# as USER COMMAND: the command as that user (with their groups as they are now), no terminal.
as() {
  user=$1
  shift
  setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
    env HOME="$tmp/home" sh -c "$*" </dev/null
}

step_lines 1 >"$tmp/root_steps"
sh -e "$tmp/root_steps" || problem "root's steps failed: $(cat "$tmp/root_steps")"
class=$tmp/class-1
[ "$(stat -c '%a %U %G' "$class")" = "3733 $teacher $group" ] ||
  problem "the class folder is $(stat -c '%a %U %G' "$class")"

# A classmate makes a folder under another student's name first.
set -- $students
as "$2" "mkdir '$class/$3'"
for student in "$1" "$2" "$3"; do
  status=0
  as "$student" "$(step_lines 2)" >"$tmp/out" 2>"$tmp/err" || status=$?
  if [ "$student" = "$3" ]; then
    [ "$status" = 1 ] && grep -q "is not yours but $2's" "$tmp/err" ||
      problem "a folder made by a classmate was taken ($status): $(cat "$tmp/err")"
    continue
  fi
  [ "$status" = 99 ] && grep -q '^orq_menu: ' "$tmp/err" ||
    problem "$student did not get to the menu ($status): $(cat "$tmp/err")"
  [ "$(stat -c '%a %U %G' "$class/$student")" = "2750 $student $group" ] ||
    problem "$student's folder is $(stat -c '%a %U %G' "$class/$student")"
  [ "$(stat -c '%a %U %G' "$class/$student/se_orq.dat")" = "640 $student $group" ] ||
    problem "$student's score file is $(stat -c '%a %U %G' "$class/$student/se_orq.dat")"
done

# Classmates see nothing of each other, not even the folders' names; the teacher reads them.
! as "$2" "cat '$class/$1/se_orq.dat'" 2>/dev/null || problem "a classmate read another's score file"
! as "$2" "ls '$class'" >/dev/null 2>&1 || problem "a classmate listed the class folder"
! as "$2" "rm -rf '$class/$1'" 2>/dev/null && [ -d "$class/$1" ] ||
  problem "a classmate removed another's folder"
as "$teacher" "cat '$class/$1/se_orq.dat'" >/dev/null || problem "the teacher cannot read the work"

as "$teacher" "$(step_lines 3)" >"$tmp/report_out" 2>&1 ||
  grep -q "$3: " "$tmp/report_out" || problem "the teacher's report failed: $(cat "$tmp/report_out")"
for student in "$1" "$2"; do
  grep -q "$student" "$tmp/home/class-1/students.csv" 2>/dev/null ||
    problem "the report does not gather $student"
done
exit $fail
