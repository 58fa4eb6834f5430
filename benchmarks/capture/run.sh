#!/bin/sh
# Capture of a child's output: 256 MiB written to standard output, kept in memory by
# runCommand against Python's subprocess.run(capture_output=True), alternating, each run
# checked to have kept every byte; and the cost of capture for a child that prints one line.
# Targets: at most 0.7x Python's time with no more peak memory, and at most 5 ms more than
# the same command without capture.
# Usage: benchmarks/capture/run.sh [BUILD_DIR] [ROUNDS]
set -eu
build=$(cd "${1:-build}" && pwd)
rounds=${2:-10}
bytes=268435456
command="head -c $bytes /dev/zero"
# The interpreter itself, not a wrapper script found on PATH (a version manager's shim
# would add its own start-up to every Python run and flatter the ratio).
python=$(python3 -c 'import os, sys; print(os.path.realpath(sys.executable))' 2>/dev/null || true)
status=0
if [ -n "$python" ]; then
  echo "runCommand capturing 256 MiB against Python's subprocess.run ($python):"
  "$build/bin/compare_commands" --memory "$rounds" "${QG_CAPTURE_MAX_RATIO:-0.7}" \
    -- "$build/bin/capture_bench" once "$command" "$bytes" \
    -- "$python" -c 'import subprocess, sys; r = subprocess.run(["/bin/sh", "-c", sys.argv[1]], capture_output=True); sys.exit(len(r.stdout) != int(sys.argv[2]))' "$command" "$bytes" \
    || status=1
else
  echo "python3 not found: the comparison with subprocess.run is skipped"
fi
echo "capture of a one-line child against no capture:"
"$build/bin/capture_bench" overhead 200 5 'echo one line' > /dev/null || status=1
exit $status
