#!/bin/sh
# The search for a JVM on a machine with several JDK homes (linked from the real ones in
# /usr/lib/jvm, plus a fake old one): checks which JVM each search chooses and how many
# JVMs it starts (one when the first candidate matches, never two of one executable), then
# times the search with the sample's kind of JVM file against one bare `java -version` of
# the chosen JVM. Target: at most 1.3x (QG_SEARCH_MAX_RATIO overrides).
# Usage: benchmarks/search/run.sh [BUILD_DIR] [ROUNDS]
set -eu
build=$(cd "${1:-build}" && pwd)
rounds=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/jvm" "$work/bin" "$work/tmp"
export TMPDIR="$work/tmp"

# JDK homes as a distribution lays them out: the real JDKs of this machine under their own
# names, a link to one of them, and a fake Java 11 whose release file says so.
newest=""
for real in /usr/lib/jvm/*; do
  [ -d "$real" ] && [ ! -L "$real" ] && [ -x "$real/bin/java" ] && [ -f "$real/release" ] || continue
  ln -s "$real" "$work/jvm/$(basename "$real")"
  newest="$work/jvm/$(basename "$real")"
done
if [ -z "$newest" ]; then
  echo "no JDK in /usr/lib/jvm: the search benchmark is skipped"
  exit 0
fi
# The newest by release file, as the search orders them.
best=""
bestVersion=0
for home in "$work"/jvm/*; do
  version=$(sed -n 's/^JAVA_VERSION="\{0,1\}\([0-9]*\).*/\1/p' "$home/release" | head -n 1)
  if [ "${version:-0}" -gt "$bestVersion" ]; then
    best=$home
    bestVersion=$version
  fi
done
oldest=$(ls -d "$work"/jvm/* | head -n 1)
ln -s "$(basename "$best")" "$work/jvm/default-java"
mkdir -p "$work/old/jdk-11/bin"
cat > "$work/old/jdk-11/bin/java" <<'SH'
#!/bin/sh
n=0
[ -f "$0.runs" ] && read -r n < "$0.runs"
echo $((n + 1)) > "$0.runs"
echo 1739021872
echo 11
SH
chmod 755 "$work/old/jdk-11/bin/java"
printf 'JAVA_VERSION="11.0.22"\nOS_ARCH="x86_64"\n' > "$work/old/jdk-11/release"
ln -s "$work/old/jdk-11/bin/java" "$work/bin/java"

jvmFile() { # NAME PATH_HINT...
  name=$1
  shift
  {
    printf 'DESC: Java 17 or newer\nJVM_EXE: bin/java\nCLASSPATH: "-cp "\n'
    printf 'JVM_PROPERTIES:\n  java.specification.version>=17\n/:\n'
    printf 'PLATFORM_HINT:\n  JAVA_HOME\n/:\nPATH_HINT:\n'
    for hint in "$@"; do printf '  %s\n' "$hint"; done
    printf '/:\n'
  } > "$work/$name.jvm"
}
input() { # NAME JVM_NAME [LOG]
  {
    printf 'ACTION: SEARCH\nJVM: %s\n' "$work/$2.jvm"
    [ -n "${3:-}" ] && printf 'LOGFILE: %s\n' "$3"
    printf 'VERIFY_CLASSPATH: """%s"""\nVERIFY_CLASS_NAME: Verify\n' "$build/share/Verify.jar"
  } > "$work/$1.tag"
}
# Runs a search with $searchPath as PATH; prints the home found, the JVM starts and the
# executables started twice.
searchPath="$work/bin:/usr/bin:/bin"
search() { # INPUT_NAME [JAVA_HOME]
  rm -f "$work/search.log"
  if [ -n "${2:-}" ]; then
    out=$(JAVA_HOME=$2 PATH=$searchPath "$build/bin/qglaunch" -qg:silent -qg:in "$work/$1.tag")
  else
    out=$(env -u JAVA_HOME PATH="$searchPath" "$build/bin/qglaunch" -qg:silent -qg:in "$work/$1.tag")
  fi
  home=$(printf '%s\n' "$out" | sed -n 2p)
  starts=$(grep -c '^Executing launch script command' "$work/search.log" || true)
  twice=$(sed -n 's/^Executing launch script command: "\([^"]*\)".*/\1/p' "$work/search.log" |
    xargs -r -n 1 readlink -f | sort | uniq -d | wc -l)
  echo "${home:-none} $starts $twice"
}
status=0
check() { # LABEL EXPECTED_HOME EXPECTED_STARTS RESULT
  set -- "$1" "$2" "$3" $4
  if [ "$4" = "$2" ] && [ "$5" = "$3" ] && [ "$6" = 0 ]; then
    echo "ok: $1: chose ${4#"$work"/}, $5 JVM start(s), none twice"
  else
    echo "FAILED: $1: chose $4 with $5 start(s), $6 executable(s) started twice; wanted $2 with $3"
    status=1
  fi
}

jvmFile sample "$work/jvm/*" "$work/old/*" jre
input sample sample "$work/search.log"
check "no JAVA_HOME: the newest JDK by release file" "$best" 1 "$(search sample)"
check "JAVA_HOME names a JDK: it wins" "$oldest" 1 "$(search sample "$oldest")"
# Only Java 11 here, reached as JAVA_HOME, by a pattern and through a link on PATH: it is
# started once (JAVA_HOME), its release file spares the pattern's start, and the PATH link
# leads to the same home, whose answer is remembered. PATH holds nothing else.
jvmFile old "$work/old/*"
input old old "$work/search.log"
searchPath="$work/bin"
check "only Java 11, three ways" none 1 "$(search old "$work/old/jdk-11")"
searchPath="$work/bin:/usr/bin:/bin"
fakeRuns=$(cat "$work/old/jdk-11/bin/java.runs")
if [ "$fakeRuns" != 1 ]; then
  echo "FAILED: the fake Java 11 started $fakeRuns times"
  status=1
fi

input timed sample
echo "the search with the sample's JVM file against one bare java -version of ${best#"$work"/}:"
env -u JAVA_HOME PATH="$work/bin:/usr/bin:/bin" "$build/bin/compare_commands" "$rounds" \
  "${QG_SEARCH_MAX_RATIO:-1.3}" -- "$build/bin/qglaunch" -qg:silent -qg:in "$work/timed.tag" \
  -- "$best/bin/java" -version || status=1
exit $status
