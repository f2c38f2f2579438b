#!/usr/bin/env bash
# Makes sure the Debian packages a build needs are on the machine: installs the missing ones when
# run as root (as CI is), otherwise names them and fails.
#   scripts/deps.sh play   what ./run.sh needs: build and play the course
#   scripts/deps.sh        what ./test.sh needs: the above and the test and packaging tools
set -euo pipefail
play=(cmake g++ make libncurses-dev libcups2-dev)
test=(pkg-config libgtest-dev libgmock-dev libvterm-dev clang-format dpkg-dev man-db)
case "${1:-test}" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  *) echo "usage: scripts/deps.sh [play|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
