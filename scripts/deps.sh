#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are on the machine: installs the
# missing ones when run as root (as CI is), otherwise names them and fails. The test-only
# packages (a print server for the printing test) are named but not required: the tests that need
# them say they are skipped.
set -euo pipefail
packages=(cmake g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev libvterm-dev
          clang-format libcups2-dev)
test_packages=(cups-daemon cups-client)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
missing_for_tests=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
for p in "${test_packages[@]}"; do installed "$p" || missing_for_tests+=("$p"); done
all=("${missing[@]}" "${missing_for_tests[@]}")
[ ${#all[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${all[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${all[@]}" >/dev/null
elif [ ${#missing[@]} -gt 0 ]; then
  echo "Missing Debian packages: ${all[*]}" >&2
  echo "Install them with: sudo apt-get install ${all[*]}" >&2
  exit 1
else
  echo "Not installed, so the tests that need them are skipped: ${missing_for_tests[*]}" >&2
fi
