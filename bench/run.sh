#!/usr/bin/env bash
# Builds the benchmarks (optimised, in build-bench/) and prints its tables: Test Mode and the
# terminal console beside a bare ncurses program and dialog, all measured in the same run on the
# same pseudo-terminal; the programs' screens, a burst of keys, Score & Analysis's start-up and
# the course build, each beside its floor; then the class report's figures. Nothing here passes or fails, and every
# benchmark ends within its deadline.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORQ_PROGRAMS=ON -DORQ_TESTS=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target console_bench program_bench class_report_bench \
  >/dev/null
status=0
timeout 300 build-bench/bin/console_bench || status=$?
# From the build folder: its course builds and copies go on the same disk as the burst's course.
(cd build-bench && timeout 300 bin/program_bench) || status=$?
timeout 300 build-bench/bin/class_report_bench || status=$?
cmake --build build-bench -j "$(nproc)" --target classroom_bench >/dev/null && timeout 480 build-bench/bin/classroom_bench || status=$?
[ "$status" -eq 124 ] && echo "A benchmark ran past its deadline and was stopped." >&2
exit 0
