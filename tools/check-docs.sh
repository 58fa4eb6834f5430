#!/bin/sh
# Checks that the reference manual in docs/ names every instruction command, launch-script
# function, key of a tag file (launch script, JVM file, input file), input-file action,
# launcher option and side-file suffix that the launcher's code knows. The names come from
# the code's own tables and constants, so a name added to the code and not to the manual
# fails the check. Prints every missing name and exits 1 when there is one.
# Usage: tools/check-docs.sh [SOURCE_DIR]
cd "${1:-$(dirname "$0")/..}" || exit 2

# The launcher's sources: the libraries the stub is built from (no tests, tools or fuzzers).
sources=$(find base native tagfile instructions launchscript jvm payload launcher \
  -name '*.h' -o -name '*.cpp' | sort)
docs=$(find docs -path docs/man -prune -o -name '*.md' -print | sort)
if [ -z "$docs" ]; then
  echo "check-docs: no Markdown pages under docs/" >&2
  exit 2
fi

# names KIND SED-SCRIPT FILES...: the names a sed -n script prints from the files, once each.
names() {
  script=$1
  shift
  # shellcheck disable=SC2086
  sed -n -E "$script" "$@" | sort -u
}

# shellcheck disable=SC2086
commands=$(names 's/.*\{"([A-Z0-9_]+)", *&Instructions::.*/\1/p' $sources)
# shellcheck disable=SC2086
functions=$(names 's/.*\{"([A-Z0-9_]+)", *Function::.*/\1/p' $sources)
# Keys: the named constants of keys and tags, and the names the tag-file queries are asked.
# shellcheck disable=SC2086
keys=$( (names 's/.*k[A-Za-z0-9]*(Key|Tag)[A-Za-z0-9]* *= *"([A-Z][A-Z0-9_]*)".*/\2/p' $sources
  names 's/.*(getValue|getValueCount|getBoolean|setValue|addValue|setBoolean|findValues|removeTag)\("([A-Z][A-Z0-9_]*)".*/\2/p' $sources) |
  sort -u)
# Input-file actions: the values the action is compared with.
# shellcheck disable=SC2086
actions=$(names 's/.*action == "([A-Z][A-Z0-9_]*)".*/\1/p' $(find launcher -name '*.cpp'))
# Launcher options: every option text the launcher's own sources hold.
# shellcheck disable=SC2086
options=$(grep -h -o -E '"(-qg:[a-z]+|-cp:[a-z]|-silent|-console)' \
  $(find launcher -name '*.h' -o -name '*.cpp') | tr -d '"' | sort -u)
# shellcheck disable=SC2086
suffixes=$(names 's/.*sideFilePath\("(\.[a-z0-9]+)"\).*/\1/p' $sources)

status=0
# check KIND NAMES: every name must appear in docs/ as a word of its own.
check() {
  kind=$1
  list=$2
  if [ -z "$list" ]; then
    echo "check-docs: found no $kind in the code; the pattern of tools/check-docs.sh needs updating" >&2
    status=1
    return
  fi
  for name in $list; do
    # shellcheck disable=SC2086
    if ! grep -q -F -w -e "$name" $docs; then
      echo "docs/ does not name the $kind $name"
      status=1
    fi
  done
}

check "instruction command" "$commands"
check "launch-script function" "$functions"
check "key" "$keys"
check "input-file action" "$actions"
check "launcher option" "$options"
check "side-file suffix" "$suffixes"
exit $status
