// The architecture of a stub, read from its ELF header, and the names an architecture goes by.
#include "payload/StubArchitecture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
enum class Order { Little, Big };
enum class Class { Elf32, Elf64 };

// The first 40 bytes of an ELF executable for machine with the given 32-bit flags (which
// stand where a 32-bit header keeps them), in the given byte order and class.
std::string elfHeader(Order order, Class elfClass, unsigned machine, unsigned flags = 0) {
  const bool big = order == Order::Big;
  std::string header("\177ELF", 4);
  header += elfClass == Class::Elf64 ? '\2' : '\1';
  header += big ? '\2' : '\1';
  header += '\1';
  header.resize(16, '\0');
  auto append = [&](unsigned value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (big ? size - 1 - i : i);
      header += static_cast<char>((value >> shift) & 0xFFu);
    }
  };
  append(2, 2); // an executable
  append(machine, 2);
  header.resize(36, '\0');
  append(flags, 4);
  return header;
}
} // namespace

TEST(StubArchitecture, NamesTheMachineOfTheElfHeader) {
  const std::string x86_64 = elfHeader(Order::Little, Class::Elf64, 62);
  struct Case {
    std::string header;
    std::string architecture;
  } cases[] = {
      {x86_64, "x86_64"},
      {elfHeader(Order::Little, Class::Elf64, 183), "aarch64"},
      {elfHeader(Order::Big, Class::Elf64, 183), "aarch64"},
      {elfHeader(Order::Little, Class::Elf32, 3), "i386"},
      // 32-bit ARM: EABI 5 with and without the hard-float flag; a header cut after the
      // machine field cannot tell, and is taken for the stub we build.
      {elfHeader(Order::Little, Class::Elf32, 40, 0x05000400), "armhf"},
      {elfHeader(Order::Little, Class::Elf32, 40, 0x05000200), "armel"},
      {elfHeader(Order::Little, Class::Elf32, 40).substr(0, 20), "armhf"},
      {elfHeader(Order::Little, Class::Elf64, 21), "ppc64el"},
      {elfHeader(Order::Big, Class::Elf64, 21), "ppc64"},
      // s390x is big-endian: its machine number 22 is read from the high byte first.
      {elfHeader(Order::Big, Class::Elf64, 22), "s390x"},
      {elfHeader(Order::Big, Class::Elf32, 22), "s390"},
      {elfHeader(Order::Little, Class::Elf64, 243), "riscv64"},
      {elfHeader(Order::Little, Class::Elf32, 243), "riscv32"},
      {elfHeader(Order::Little, Class::Elf64, 0x1600), "unknown (e_machine 5632)"},
      {elfHeader(Order::Little, Class::Elf64, 2), "unknown (e_machine 2)"},
      {x86_64 + "more of the header", "x86_64"},
      {x86_64.substr(0, 20), "x86_64"},
      {x86_64.substr(0, 19), "not an ELF file"},
      {"#!/bin/sh\nexec java -jar setup.jar\n", "not an ELF file"},
      {"", "not an ELF file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.header));
    EXPECT_EQ(stubArchitecture(c.header), c.architecture);
  }
}

TEST(StubArchitecture, TakesTheUsualSpellingsOfEachName) {
  struct Case {
    const char *name;
    const char *canonical;
  } cases[] = {
      {"x86_64", "x86_64"},
      {"amd64", "x86_64"},
      {"aarch64", "aarch64"},
      {"arm64", "aarch64"},
      {"armhf", "armhf"},
      {"armv7l", "armhf"},
      {"i386", "i386"},
      {"i686", "i386"},
      {"ppc64el", "ppc64el"},
      {"ppc64le", "ppc64el"},
      {"s390x", "s390x"},
      {"riscv64", "riscv64"},
      // Other names stay as they are: a stub of that name may still be there.
      {"sparc64", "sparc64"},
      {"AMD64", "AMD64"},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(canonicalArchitecture(c.name), c.canonical);
  }
}
