#!/usr/bin/env bash
# Checks the formatting, builds everything and runs every test: the headless unit tests, the
# end-to-end tests in a real terminal emulator, and the unit tests once more under AddressSanitizer
# and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=$(nproc)

# Every source as the repository's .clang-format has it.
git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORQ_SANITIZE=OFF -DORQ_PROGRAMS=ON -DORQ_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORQ_SANITIZE=ON -DORQ_PROGRAMS=OFF -DORQ_TESTS=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs")
