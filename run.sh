#!/usr/bin/env bash
# Builds the course if needed and starts it for a student: the programs, the course tool and the
# sample course, no tests. The student's folder (course files and the score file) lies outside the
# source tree: ORQ_STUDENT_DIR, or ~/.local/share/orq_english.
set -euo pipefail
src=$(cd "$(dirname "$0")" && pwd)
build=${ORQ_BUILD_DIR:-$src/build}  # another build folder, as the tests use
"$src/scripts/deps.sh" play
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "First start: building the course into build/ (a minute or so; later starts are quick)."
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORQ_TESTS=OFF >/dev/null
fi
# The compiler's progress shows; the lines for targets already up to date do not.
cmake --build "$build" -j "$(nproc)" 2>&1 | sed -u -e '/Built target /d' \
  -e '/Consolidate compiler generated dependencies/d'

student=${ORQ_STUDENT_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/orq_english}
mkdir -p "$student"
course="$build/sample_course"
# Course files are read-only content: refresh them. The score file is the student's: keep it.
for f in "$course"/*; do
  [ -e "$f" ] || continue
  name=$(basename "$f")
  if [ "$name" = se_orq.dat ] && [ -e "$student/$name" ]; then continue; fi
  cp "$f" "$student/$name"
done
cd "$student"
status=0
"$build/bin/orq_menu" || status=$?
# Esc in the menu (157) is the normal end of the course; every other status says what it says.
[ "$status" -eq 157 ] && status=0
exit "$status"
