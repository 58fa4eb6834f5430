#!/bin/sh
# Runs the fuzz targets of a fuzzing build one after the other, each from its seed corpus,
# and fails when one of them finds a crash, a leak, a hang or undefined behaviour.
# Usage: tools/run-fuzzers.sh BUILD_DIR LIMIT [TARGET...]
#   LIMIT: "30s" runs each target for 30 seconds; a plain number runs that many inputs.
# What a target finds is kept in BUILD_DIR/fuzz-findings/; its log in BUILD_DIR/fuzz-logs/.
set -u
[ $# -ge 2 ] || { echo "usage: $0 BUILD_DIR LIMIT [TARGET...]" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
limit=$2
shift 2
corpus=$(cd "$(dirname "$0")/../fuzz/corpus" && pwd) || exit 2
[ $# -gt 0 ] || set -- text_functions tag_file instructions macro_engine verify_output \
  index_reader

case $limit in
*s) budget="-max_total_time=${limit%s}" ;;
*) budget="-runs=$limit" ;;
esac

# A small quarantine keeps the heap's pages warm: half again as many inputs per second, and
# use after free is still caught within the last 16 MiB freed.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=10}"

# New inputs go to a scratch directory, so the committed seeds stay as they are.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qgfuzz.XXXXXX") || exit 2
child=""
finish() {
  [ -n "$child" ] && kill "$child" 2>/dev/null && wait "$child" 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
# A signal ends the target that runs and the script; EXIT then removes the scratch files.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"
failed=""
for target in "$@"; do
  program="$build/bin/${target}_fuzzer"
  [ -x "$program" ] || { echo "$program: not built (make fuzz)" >&2; exit 2; }
  mkdir -p "$scratch/$target"
  log="$build/fuzz-logs/$target.log"
  "$program" "$budget" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/$target-" \
    "$scratch/$target" "$corpus/$target" > "$log" 2>&1 &
  child=$!
  wait "$child"
  status=$?
  child=""
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  seconds=$(sed -n 's/^stat::.*//; s/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "$target: ${runs:-?} inputs in ${seconds:-?} s (${speed:-?}/s), no finding"
  else
    echo "$target: FINDING (status $status), see $log"
    grep -E '^(==[0-9]+==|SUMMARY|.*runtime error|artifact_prefix|Test unit written)' "$log" | head -n 20
    failed="$failed $target"
  fi
done
[ -z "$failed" ] || { echo "fuzz targets with findings:$failed" >&2; exit 1; }
