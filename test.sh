#!/usr/bin/env bash
# Builds everything and runs every test: the headless unit tests, the end-to-end tests in a real
# terminal emulator, and the unit tests once more under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORQ_SANITIZE=OFF -DORQ_PROGRAMS=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORQ_SANITIZE=ON -DORQ_PROGRAMS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs")
