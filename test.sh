#!/usr/bin/env bash
# Checks the formatting, builds everything and runs every test: the headless unit tests, the
# end-to-end tests in a real terminal emulator, the unit tests once more under AddressSanitizer
# and UBSan (both builds replay the stored fuzz corpus), and, where clang and its libFuzzer are
# installed, each fuzz target for a few seconds (ORQ_FUZZ_SECONDS, 15 by default).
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

# Fuzzing needs clang's libFuzzer, which a fresh machine may lack: the corpus was replayed above.
if command -v clang++ >/dev/null &&
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORQ_FUZZ=ON \
    -DORQ_PROGRAMS=OFF -DORQ_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_targets
  fuzz/run.sh build-fuzz "${ORQ_FUZZ_SECONDS:-15}"
else
  echo "Fuzzing skipped: clang++ with libFuzzer is not installed (the stored corpus was replayed)"
fi
