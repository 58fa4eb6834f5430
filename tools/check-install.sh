#!/bin/sh
# Installs the build into throwaway roots, once with `make install DESTDIR=ROOT PREFIX=/usr`
# and once from the .deb of `make package` (dpkg with an admin directory of its own, never
# the machine's), and with each installed qgpack packs a launcher for every architecture
# without naming a path, lists it and runs its integrity check (under qemu-user for the
# other architectures). Last, `dpkg -r` must leave no file behind.
# Usage: tools/check-install.sh [BUILD_DIR]   (after `make package`)
set -eu
build=$(cd "${1:-build}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-install: $*" >&2
  exit 1
}

# The emulator that runs the stub of an architecture; empty for this machine's.
emulator() {
  case $1 in
  "$native") echo "" ;;
  armhf) echo qemu-arm-static ;;
  ppc64el) echo qemu-ppc64le-static ;;
  *) echo "qemu-$1-static" ;;
  esac
}

# check_tree ROOT: what an installation under ROOT/usr holds, and what its qgpack packs.
check_tree() {
  root=$1
  for file in bin/qgpack share/quillgate/Verify.jar share/man/man1/qgpack.1.gz \
    share/man/man1/qglaunch.1.gz share/doc/quillgate/README.md share/doc/quillgate/docs/README.md \
    share/doc/quillgate/samples/hello/instructions.txt \
    share/doc/quillgate/samples/hello/app.jar; do
    [ -f "$root/usr/$file" ] || fail "$root/usr/$file is missing"
  done
  # The project's README and the manual's index are two files, neither in the other's place.
  head -n 1 "$root/usr/share/doc/quillgate/README.md" | grep -q '^# Quillgate launcher' ||
    fail "$root/usr/share/doc/quillgate/README.md is not the project's README"
  qgpack=$root/usr/bin/qgpack
  samples=$root/usr/share/doc/quillgate/samples/hello
  native=$("$qgpack" create "$work/default.bin" --instructions "$samples/instructions.txt" &&
    "$qgpack" list "$work/default.bin" | sed -n 's/^stub architecture: //p')
  for arch in x86_64 aarch64 armhf i386 ppc64el s390x riscv64; do
    launcher=$work/setup-$arch.bin
    "$qgpack" create "$launcher" --arch "$arch" \
      --instructions "$samples/instructions.txt" --launch-script "$samples/launch.txt" \
      --jvm "$samples/java.jvm" --verify-archive "$root/usr/share/quillgate/Verify.jar" \
      --app-archive "$samples/app.jar"
    listed=$("$qgpack" list "$launcher" | tail -1)
    [ "$listed" = "stub architecture: $arch" ] || fail "$launcher: $listed"
    checked=$($(emulator "$arch") "$launcher" -qg:check) || fail "$arch: $checked"
    echo "$arch: $checked"
  done
}

# make install into a staging root, as a packager's build does.
make -C "$source" --no-print-directory install BUILD_DIR="$build" DESTDIR="$work/staged" \
  PREFIX=/usr > /dev/null
check_tree "$work/staged"

# The .deb, installed and removed with dpkg in a root of its own. Its admin directory knows
# the packages the .deb depends on as the machine has them, and nothing else.
deb=$(ls "$build"/quillgate_*.deb)
admin=$work/dpkg
mkdir -p "$admin/updates" "$admin/info" "$work/root"
: > "$admin/status"
depends=$(dpkg-deb --field "$deb" Depends)
echo "$deb depends on: $depends"
for package in $(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//'); do
  dpkg-query --status "$package" >> "$admin/status"
  echo >> "$admin/status"
  for list in /var/lib/dpkg/info/"$package".list /var/lib/dpkg/info/"$package":*.list; do
    [ -f "$list" ] && cp "$list" "$admin/info/"
  done
done
dpkg --admindir="$admin" --instdir="$work/root" --install "$deb" > /dev/null
check_tree "$work/root"
dpkg --admindir="$admin" --instdir="$work/root" --remove quillgate > /dev/null
left=$(find "$work/root" -mindepth 1)
[ -z "$left" ] || fail "dpkg -r left: $left"
echo "check-install: make install and the .deb pack for every architecture; dpkg -r left nothing"
