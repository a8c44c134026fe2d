#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz and runs each one for a bounded
# time, starting from its seed corpus. A crash, a leak or a sanitizer report
# fails the run; the input that caused it is kept in build-fuzz/findings/.
#
#   scripts/fuzz.sh              every harness, FUZZ_SECONDS each (default 20)
#   scripts/fuzz.sh frame        only the harnesses whose name contains "frame"
#
# New inputs that libFuzzer finds go to a scratch folder, never into the
# repository's corpus; copy one in by hand when it is worth keeping as a seed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
parvel_install_deps
parvel_build fuzz

seconds="${FUZZ_SECONDS:-20}"
filter="${1:-}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
findings="build-fuzz/findings"
mkdir -p "$findings"

status=0
for harness in build-fuzz/fuzz/fuzz_*; do
  name="${harness##*/fuzz_}"
  [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
  mkdir -p "$scratch/$name"
  log="$scratch/$name.log"
  seeds=("tests/fuzz/corpus/$name")
  # Seeds the build writes (the bitmaps the tests make).
  [[ -d "build-fuzz/tests/fuzz/corpus/$name" ]] && seeds+=("build-fuzz/tests/fuzz/corpus/$name")
  if "$harness" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix="$findings/$name-" \
       "$scratch/$name" "${seeds[@]}" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "fuzz $name: ${runs:-?} runs in ${seconds} s, no findings"
  else
    status=1
    echo "fuzz $name: FAILED"
    tail -n 40 "$log"
  fi
done
exit "$status"
