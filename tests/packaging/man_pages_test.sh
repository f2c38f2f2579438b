#!/usr/bin/env bash
# The man pages as man-db reads them: no formatter warnings, a NAME line that lexgrog (and so
# whatis and apropos) can parse, the sections a reader looks for, and every option that the
# commands' own --help names.
#   man_pages_test.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in man lexgrog; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (man-db)"; exit 77; }
done
fail=0
check_page() {
  local page=$1 command=$2
  shift 2
  local warnings text
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || true
  if [ -n "$warnings" ]; then echo "$page: formatter warnings:"; echo "$warnings"; fail=1; fi
  lexgrog "$page" | grep -q "\"$command - " || { echo "$page: lexgrog finds no NAME line"; fail=1; }
  text=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
  for section in "$@"; do
    grep -qx "$section" <<<"$text" || { echo "$page: no section $section"; fail=1; }
  done
  local option
  for option in $("$build/bin/$command" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$text" || { echo "$page: $option of --help is not described"; fail=1; }
  done
}
check_page "$build/packaging/orq-english.1.gz" orq-english NAME SYNOPSIS DESCRIPTION OPTIONS KEYS \
  FILES ENVIRONMENT PRINTING "EXIT STATUS"
check_page "$build/packaging/orq_course.1.gz" orq_course NAME SYNOPSIS DESCRIPTION COMMANDS \
  DIAGNOSTICS "EXIT STATUS"
check_page "$build/packaging/orq_class_report.1.gz" orq_class_report NAME SYNOPSIS DESCRIPTION \
  OPTIONS FILES DIAGNOSTICS "EXIT STATUS"
exit $fail
