#!/usr/bin/env bash
# The Debian package: built with cpack from the build folder, installed with dpkg into a
# throw-away root, where the files lie where they belong and the launcher runs; its dependencies,
# as dpkg-shlibdeps found them, are curses and the print service's library and nothing of the tests;
# and lintian finds no fault with it.
#   deb_package_test.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (dpkg-dev)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  exit 1
fi
debs=("$work"/out/orq-english_*.deb)
[ -f "${debs[0]}" ] || { echo "no package made"; ls -R "$work/out"; exit 1; }
deb=${debs[0]}
echo "package: ${deb##*/}"
fail=0

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libc6 'libncursesw6\|libtinfo6' libcups2; do
  grep -q "$needed" <<<"$depends" || { echo "Depends lacks $needed"; fail=1; }
done
for test_only in gtest gmock vterm benchmark cups-daemon; do
  grep -q "$test_only" <<<"$depends" && { echo "Depends names $test_only"; fail=1; }
done

# A root of its own with an empty package database; nothing of the machine's is touched.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
if ! dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless \
  --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1; then
  cat "$work/dpkg.log"
  exit 1
fi
for path in usr/bin/orq-english usr/bin/orq_course usr/bin/orq_class_report \
  usr/share/man/man1/orq_class_report.1.gz usr/lib/orq-english/orq_menu \
  usr/lib/orq-english/oe_set usr/share/orq-english/course/se_orq.dat \
  usr/share/orq-english/course/menu1.hlp usr/share/man/man1/orq-english.1.gz \
  usr/share/man/man1/orq_course.1.gz usr/share/doc/orq-english/FORMAT.md \
  usr/share/doc/orq-english/copyright usr/share/doc/orq-english/changelog.gz; do
  [ -f "$root/$path" ] || { echo "not installed: /$path"; fail=1; }
done
dpkg --root="$root" -s orq-english | grep -q '^Status: install ok installed' ||
  { echo "dpkg does not list the package as installed"; fail=1; }
"$root/usr/bin/orq-english" --version | grep -q '^orq-english ' ||
  { echo "the installed launcher does not run"; fail=1; }
"$root/usr/bin/orq_class_report" --version | grep -q '^orq_class_report ' ||
  { echo "the installed class report does not run"; fail=1; }

# Debian's own checks of a package: no error or warning, and the programs built hardened.
if command -v lintian >/dev/null; then
  if ! lintian_out=$(lintian -I --fail-on none "$deb" 2>&1); then
    echo "$lintian_out"
    echo "lintian did not run"
    fail=1
  elif grep -E '^[EW]: |hardening-' <<<"$lintian_out"; then
    echo "lintian finds fault with the package"
    fail=1
  fi
else
  echo "lintian is not installed: the package's lintian check is skipped"
fi
exit $fail
