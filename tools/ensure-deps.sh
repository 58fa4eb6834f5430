#!/bin/sh
# Checks for the build tools and libraries; names the Debian packages that are missing and
# installs them when run as root on a machine with apt-get. With the argument "cross" it
# also checks for what the stubs for the other architectures need: Debian's cross compilers
# and qemu-user; with "package", for what builds the .deb; with "fuzz", for clang and its
# libFuzzer runtime.
missing=""
need() { # need PACKAGE TEST...
  pkg=$1; shift
  "$@" >/dev/null 2>&1 || missing="$missing $pkg"
}
need cmake command -v cmake
need g++ command -v g++
need make command -v make
need libgtest-dev test -f /usr/include/gtest/gtest.h
need libc6-dev test -f "$(g++ -print-file-name=libc.a 2>/dev/null)"
need default-jdk-headless command -v javac
# Tests drive the launcher's prompt in a terminal, as a person would.
need tmux command -v tmux
# Checks the dynamically linked launcher for memory errors and leaks.
need valgrind command -v valgrind
# The integrity record's digests, compiled into the launcher from the header alone; the
# cross build links these headers into its own include directory.
need libxxhash-dev test -f /usr/include/xxhash.h
if [ "${1:-}" = cross ]; then
  # One cross compiler per stub (cmake/cross-ARCH.cmake names it). Never gcc-multilib for
  # i386: it conflicts with the cross compilers and removes them. Debian 12 has no
  # crossbuild-essential-riscv64, but its compiler package is there.
  need crossbuild-essential-arm64 command -v aarch64-linux-gnu-g++
  need crossbuild-essential-armhf command -v arm-linux-gnueabihf-g++
  need crossbuild-essential-i386 command -v i686-linux-gnu-g++
  need crossbuild-essential-ppc64el command -v powerpc64le-linux-gnu-g++
  need crossbuild-essential-s390x command -v s390x-linux-gnu-g++
  need g++-riscv64-linux-gnu command -v riscv64-linux-gnu-g++
  # Runs the stubs' tests on this machine.
  need qemu-user-static command -v qemu-s390x-static
fi

if [ "${1:-}" = package ]; then
  # CPack's Debian generator finds the dynamically linked programs with file and computes
  # their dependencies with dpkg-shlibdeps.
  need dpkg-dev command -v dpkg-shlibdeps
  need file command -v file
fi

if [ "${1:-}" = fuzz ]; then
  need clang command -v clang++
  # libFuzzer and the sanitizer runtimes: a fuzz target with an empty body must link.
  need libclang-rt-dev sh -c 'printf "%s\n" "extern \"C\" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }" |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null -'
fi

[ -z "$missing" ] && exit 0
echo "Missing Debian packages:$missing"
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing them with apt-get..."
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing && exit 0
  echo "apt-get could not install:$missing" >&2
  exit 1
fi
echo "Install them with: sudo apt-get install$missing" >&2
exit 1
