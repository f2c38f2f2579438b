#!/usr/bin/env bash
# Builds the course if needed and starts it for a student through the same launcher that an
# install puts on the PATH (build/bin/orq-english); its arguments pass through (--student DIR,
# --course DIR, --help). The build is the programs, the course tool and the sample course, no tests.
set -euo pipefail
src=$(cd "$(dirname "$0")" && pwd)
build=${ORQ_BUILD_DIR:-$src/build}  # another build folder, as the tests use
# When the last build here succeeded and nothing in the source tree is newer than its start, there
# is nothing to build: the course starts at once (cmake would spend most of a second finding that
# out). The build folders and git's own files are not the source.
stamp=$build/run.stamp
if [ -f "$stamp" ] && [ -f "$build/CMakeCache.txt" ] && [ -x "$build/bin/orq-english" ] &&
  [ -z "$(find "$src" \( -path "$src/.git" -o -path "$src/build*" -o -path "$build" \) -prune -o \
    -newer "$stamp" -print -quit)" ]; then
  exec "$build/bin/orq-english" "$@"
fi
"$src/scripts/deps.sh" play
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "First start: building the course into build/ (a minute or less; later starts are quick)."
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORQ_TESTS=OFF >/dev/null
fi
# The compiler's progress shows; the lines for targets already up to date do not. The stamp is
# taken before the build, so that a source changed while it runs is built next time.
touch "$stamp.new"
cmake --build "$build" --target play -j "$(nproc)" 2>&1 | sed -u -e '/Built target /d' \
  -e '/Consolidate compiler generated dependencies/d'
mv -f "$stamp.new" "$stamp"
exec "$build/bin/orq-english" "$@"
