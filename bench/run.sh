#!/usr/bin/env bash
# Builds the benchmarks (optimised, in build-bench/) and prints one table: Test Mode and the
# terminal console beside a bare ncurses program and dialog, all measured in the same run on the
# same pseudo-terminal; then the class report's figures. Nothing here passes or fails, and every
# benchmark ends within its deadline.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORQ_PROGRAMS=ON -DORQ_TESTS=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target console_bench class_report_bench >/dev/null
status=0
timeout 300 build-bench/bin/console_bench || status=$?
timeout 300 build-bench/bin/class_report_bench || status=$?
[ "$status" -eq 124 ] && echo "A benchmark ran past its deadline and was stopped." >&2
exit 0
