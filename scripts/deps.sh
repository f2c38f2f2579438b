#!/usr/bin/env bash
# Makes sure the Debian packages a build needs are on the machine: installs the missing ones when
# run as root (as CI is), otherwise names them and fails.
#   scripts/deps.sh play   what ./run.sh needs: build and play the course
#   scripts/deps.sh        what ./test.sh needs: the above and the test and packaging tools
#   scripts/deps.sh bench  what bench/run.sh needs: the above and dialog, a peer it measures
# The optional test packages (a print server for the printing test, a browser for the class
# report's page, Debian's package checker, clang for its libFuzzer) are named but not required:
# the tests that need them say they are skipped.
set -euo pipefail
play=(cmake g++ make libncurses-dev libcups2-dev)
test=(pkg-config libgtest-dev libgmock-dev libvterm-dev clang-format dpkg-dev man-db)
optional=(cups-daemon cups-client chromium lintian clang)
bench=(dialog)
case "${1:-test}" in
  play) packages=("${play[@]}") optional=() ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  bench) packages=("${play[@]}" "${test[@]}" "${bench[@]}") ;;
  *) echo "usage: scripts/deps.sh [play|test|bench]" >&2; exit 2 ;;
esac
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
missing_optional=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
for p in "${optional[@]}"; do installed "$p" || missing_optional+=("$p"); done
all=("${missing[@]}" "${missing_optional[@]}")
[ ${#all[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${all[*]}"
  apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  # An optional package that cannot be had only skips the tests that need it.
  if [ ${#missing_optional[@]} -gt 0 ] &&
    ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing_optional[@]}" >/dev/null; then
    echo "Could not install ${missing_optional[*]}: the tests that need them are skipped" >&2
  fi
elif [ ${#missing[@]} -gt 0 ]; then
  echo "Missing Debian packages: ${all[*]}" >&2
  echo "Install them with: sudo apt-get install ${all[*]}" >&2
  exit 1
else
  echo "Not installed, so the tests that need them are skipped: ${missing_optional[*]}" >&2
fi
