#!/bin/sh
# ./run.sh asks the build only when something in the source tree has changed since its last
# build: a copy of it in a throw-away tree, with a cmake that only notes that it was asked and a
# launcher that only says it was started.
#   run_script_test.sh SOURCE_DIR
set -eu
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
problem() {
  echo "FAILED: $*"
  fail=1
}

mkdir -p "$tmp/src/scripts" "$tmp/src/course" "$tmp/src/build/bin" "$tmp/fake"
cp "$source/run.sh" "$tmp/src/"
printf '#!/bin/sh\nexit 0\n' >"$tmp/src/scripts/deps.sh"
printf '#!/bin/sh\necho built >>"%s"\n' "$tmp/cmake_calls" >"$tmp/fake/cmake"
printf '#!/bin/sh\necho started\n' >"$tmp/src/build/bin/orq-english"
chmod +x "$tmp/src/scripts/deps.sh" "$tmp/fake/cmake" "$tmp/src/build/bin/orq-english"
: >"$tmp/src/build/CMakeCache.txt"
echo "int main() {}" >"$tmp/src/course/main.cpp"

# run WHAT EXPECTED: one ./run.sh, which must (1) or must not (0) have asked the build.
run() {
  rm -f "$tmp/cmake_calls"
  out=$(PATH="$tmp/fake:$PATH" "$tmp/src/run.sh" 2>&1) || problem "$1: run.sh failed: $out"
  [ "$out" = started ] || problem "$1: the course was not started: $out"
  asked=0
  [ -f "$tmp/cmake_calls" ] && asked=1
  [ "$asked" = "$2" ] || problem "$1: the build was asked $asked times, not $2"
}
# Before a change: the tree as it was a minute ago and the last build half a minute ago, so that
# the change is newer than the build whatever the clock's grain.
age() {
  now=$(date +%s)
  find "$tmp/src" -exec touch -h -d "@$((now - 60))" {} +
  touch -d "@$((now - 30))" "$tmp/src/build/run.stamp"
}

run "a first start" 1
run "nothing changed" 0
run "nothing changed, again" 0
age
echo "int main() { return 0; }" >"$tmp/src/course/main.cpp"
run "a source changed" 1
run "after that build" 0
age
echo "a note" >"$tmp/src/course/new.txt"
run "a file added" 1
age
rm "$tmp/src/course/new.txt"
run "a file removed" 1
age
echo "changed" >"$tmp/src/build/CMakeCache.txt"
run "only the build folder changed" 0
rm "$tmp/src/build/run.stamp"
run "no record of a build" 1
exit $fail
