#!/usr/bin/env bash
# Fuzzes each target of a libFuzzer build for a fixed time, starting from the stored corpus.
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
# Fails on the first finding and names the input that shows it; a finding that is mended belongs
# in fuzz/corpus/<target>/, so that every run replays it. New inputs stay in a scratch folder: the
# stored corpus changes only by hand.
set -euo pipefail
build=$1
seconds=${2:-15}
corpus=$(cd "$(dirname "$0")" && pwd)/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for fuzzer in "$build"/bin/fuzz_*; do
  name=${fuzzer##*/fuzz_}
  mkdir -p "$work/$name" "$work/$name.findings"
  printf 'fuzzing %-16s %3ds ... ' "$name" "$seconds"
  # One process; a slow input (over 10 s) or an input that takes over 2 GiB is a finding too.
  if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$name.findings/" "$work/$name" "$corpus/$name" \
    >"$work/$name.log" 2>&1; then
    grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' |
      xargs printf '%s runs\n'
  else
    echo "FINDING"
    tail -n 60 "$work/$name.log" >&2
    for finding in "$work/$name.findings"/*; do
      [ -e "$finding" ] || continue
      kept=$(mktemp "${TMPDIR:-/tmp}/orq_fuzz_${name}_XXXXXX")
      cp "$finding" "$kept"
      echo "The input is kept in $kept; replay it with $build/bin/fuzz_$name $kept" >&2
    done
    exit 1
  fi
done
