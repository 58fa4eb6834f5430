#!/bin/sh
# Packs the command-line sample into a launcher file: the stub, the instructions, the launch
# script, the JVM file, the verification class and the program.
# Usage: samples/cli/pack.sh [BUILD_DIR [OUTPUT]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
output=${2:-$build/demo/linecount}
mkdir -p "$(dirname "$output")"
"$build/bin/qgpack" create "$output" \
  --instructions "$here/instructions.txt" \
  --launch-script "$here/launch.txt" \
  --jvm "$here/java17plus.jvm" \
  --verify-archive "$build/share/Verify.jar" \
  --app-archive "$build/samples/cli/linecount.jar"
echo "$output"
