#!/bin/sh
# Writes the seed corpora under fuzz/corpus/<target>/ from the sample product and from
# inputs the tests use. Usage: fuzz/make-corpus.sh [BUILD_DIR] (qgpack packs the launcher
# seeds). The seeds are committed; run this again when the inputs change.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
sample="$here/../samples/hello"
corpus="$here/corpus"
work=$(mktemp -d "${TMPDIR:-/tmp}/qgcorpus.XXXXXX")
trap 'rm -rf "$work"' EXIT

for target in text_functions tag_file instructions macro_engine verify_output index_reader; do
  rm -rf "${corpus:?}/$target"
  mkdir -p "$corpus/$target"
done

# The launch command as the launch script holds it, its doubled quotes read.
command=$(sed -n 's/^COMMAND: "\(.*\)"$/\1/p' "$sample/launch.txt" | sed 's/""/"/g')

# Tag files: two bytes choose the stream range (from 0, to the end), then the file.
for file in "$sample"/*.jvm "$sample/launch.txt" "$sample/instructions.txt"; do
  { printf '\000\377'; cat "$file"; } > "$corpus/tag_file/$(basename "$file")"
done
printf '\003\010A: 1\nLIST:\n  "/:"\n  ""\n/:\nB: "quoted "" value"\n' > "$corpus/tag_file/quoting"

# Instruction scripts: the sample's, and one line of each command.
sed -n 's/^  //p' "$sample/instructions.txt" > "$corpus/instructions/sample"
printf '%s\n' 'SET S1 = "a@@b"' 'SET N2 = @N1@' 'SET S3 = @S1@x' ':L' 'JMP0 @N2@ L' \
  'VERIFY 1 0 2' 'INSTALL_JVM 2' 'ILAUNCH 1 5' 'EXECUTE_LAUNCHER 7' '// note' \
  'LAUNCH "@S3@" 0' 'GOTO L_@N2@' > "$corpus/instructions/commands"

# The macro engine: the first byte picks the delimiter (0 "%", 1 "@", 2 "#").
{ printf '\000'; printf '%s' "$command"; } > "$corpus/macro_engine/functions"
{ printf '\001'; printf '%s' "$command"; } > "$corpus/macro_engine/values"
printf '\002#HOME#/bin:#A#:100##' > "$corpus/macro_engine/environment"
printf '\000%%P%%() %%A%%("x", "y""z",) 100%%%%' > "$corpus/macro_engine/arguments"

# Command lines, words and lines.
printf '%s' "$command" > "$corpus/text_functions/launch-command"
printf '"/opt/my java/bin/java" -cp "a\\"b" c\\\\d "unterminated' > "$corpus/text_functions/quotes"
printf 'line one\r\n  two  \n\n\tthree' > "$corpus/text_functions/lines"

# Verification output: expected properties, a NUL, what the class printed.
printf 'java.specification.version=17\njava.vendor=Eclipse...\000\r\nnoise\n1739021872\n17\nEclipse Adoptium\n' \
  > "$corpus/verify_output/match"
printf 'java.version=1.8\000Error: could not find class\n' > "$corpus/verify_output/no-magic"

# Launchers: the sample's tag files packed behind the fuzzer's stand-in stub, with and
# without the integrity record; the seed is what follows the stub.
printf '#!/bin/false\n# stand-in for the launcher executable\n' > "$work/stub"
stubSize=$(wc -c < "$work/stub")
printf 'PK fake class archive\n' > "$work/Verify.jar"
for record in with without; do
  flag=""
  [ "$record" = without ] && flag=--no-integrity
  "$build/bin/qgpack" create "$work/launcher" --stub "$work/stub" $flag \
    --instructions "$sample/instructions.txt" --launch-script "$sample/launch.txt" \
    --jvm "$sample/java.jvm" \
    --verify-archive "$work/Verify.jar" > /dev/null
  tail -c +"$((stubSize + 1))" "$work/launcher" > "$corpus/index_reader/sample-$record-record"
done
