#!/usr/bin/env bash
# Builds the course if needed and starts it for a student. The student's folder (course files and
# the score file) lies outside the source tree: ORQ_STUDENT_DIR, or ~/.local/share/orq_english.
set -euo pipefail
src=$(cd "$(dirname "$0")" && pwd)
"$src/scripts/deps.sh"
if [ ! -d "$src/build" ]; then cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; fi
cmake --build "$src/build" -j "$(nproc)" >/dev/null

student=${ORQ_STUDENT_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/orq_english}
mkdir -p "$student"
course="$src/build/sample_course"
# Course files are read-only content: refresh them. The score file is the student's: keep it.
for f in "$course"/*; do
  [ -e "$f" ] || continue
  name=$(basename "$f")
  if [ "$name" = se_orq.dat ] && [ -e "$student/$name" ]; then continue; fi
  cp "$f" "$student/$name"
done
cd "$student"
exec "$src/build/bin/orq_menu"
