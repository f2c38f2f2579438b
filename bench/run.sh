#!/usr/bin/env bash
# Builds the benchmarks (optimised, in build-bench/) and prints the terminal console's figures
# beside those of a bare ncurses program, both measured on the same pseudo-terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORQ_PROGRAMS=ON -DORQ_TESTS=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target terminal_bench test_mode_idle_bench \
  class_report_bench >/dev/null
build-bench/bin/terminal_bench
build-bench/bin/test_mode_idle_bench
build-bench/bin/class_report_bench
