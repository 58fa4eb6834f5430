// Reads the class, byte order, machine and flags of a stub's ELF header, and maps the
// spellings of an architecture name to one.
#include "payload/StubArchitecture.h"

#include "base/Handles.h"
#include "native/launcher/linux/FileSystem.h"

#include <unistd.h>

namespace {
// The first four bytes of every ELF file; stubArchitecture compares them before reading any field.
constexpr std::string_view kElfMagic = "\177ELF";
constexpr std::size_t kClassOffset = 4;
constexpr char kClass64 = 2;
constexpr std::size_t kDataOffset = 5;
constexpr char kBigEndian = 2;
constexpr std::size_t kMachineOffset = 18;
constexpr std::size_t kMachineEnd = kMachineOffset + 2;
// In a 32-bit header the flags field spans bytes 36 to 39, so reading it needs all kStubHeaderSize
// (40) bytes.
constexpr std::size_t kFlagsOffset32 = 36;
constexpr unsigned kArmHardFloat = 0x400;

constexpr unsigned kMachine386 = 3;
constexpr unsigned kMachineArm = 40;
constexpr unsigned kMachinePpc64 = 21;
constexpr unsigned kMachineS390 = 22;
constexpr unsigned kMachineX86_64 = 62;
constexpr unsigned kMachineAarch64 = 183;
constexpr unsigned kMachineRiscv = 243;

// Each name of stubArchitecture with its other spellings: Linux's `uname -m`, or the
// Debian port's name where we use the kernel's.
struct Spelling {
  std::string_view alias;
  std::string_view name;
};
// Aliases are matched exactly and case-sensitively; a name missing here passes through
// canonicalArchitecture unchanged.
constexpr Spelling kSpellings[] = {
    {"amd64", "x86_64"}, {"arm64", "aarch64"},   {"armv7l", "armhf"},
    {"i686", "i386"},    {"ppc64le", "ppc64el"},
};

// The integer of size bytes at offset, in the header's byte order.
unsigned fieldAt(std::string_view header, std::size_t offset, std::size_t size) {
  // Only a data byte of 2 means big-endian; any other value is read as little-endian. For example,
  // little-endian bytes 0x3E 0x00 at 18 and 19 give i=0: at=19, value 0; i=1: at=18, value 0x3E,
  // so 62. The caller checks the bounds first.
  const bool bigEndian = header[kDataOffset] == kBigEndian;
  unsigned value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t at = bigEndian ? offset + i : offset + size - 1 - i;
    value = value << 8 | static_cast<unsigned char>(header[at]);
  }
  return value;
}
} // namespace

std::string stubArchitecture(std::string_view header) {
  if (header.size() < kMachineEnd || header.substr(0, kElfMagic.size()) != kElfMagic)
    return "not an ELF file";
  // Any class byte other than 2 is treated as 32-bit.
  const bool is64 = header[kClassOffset] == kClass64;
  const bool bigEndian = header[kDataOffset] == kBigEndian;
  switch (const unsigned machine = fieldAt(header, kMachineOffset, 2)) {
  case kMachineX86_64:
    return "x86_64";
  case kMachineAarch64:
    return "aarch64";
  case kMachine386:
    return "i386";
  case kMachineArm: {
    // The flags are read at the 32-bit offset even for a 64-bit header. A header cut short before
    // byte 40 falls back to armhf.
    const bool softFloat = header.size() >= kStubHeaderSize &&
                           (fieldAt(header, kFlagsOffset32, 4) & kArmHardFloat) == 0;
    return softFloat ? "armel" : "armhf";
  }
  case kMachinePpc64:
    return bigEndian ? "ppc64" : "ppc64el";
  case kMachineS390:
    return is64 ? "s390x" : "s390";
  case kMachineRiscv:
    return is64 ? "riscv64" : "riscv32";
  default:
    return "unknown (e_machine " + std::to_string(machine) + ")";
  }
}

std::string readStubArchitecture(const SString &path) {
  const UniqueFd fd = openForReading(path);
  char header[kStubHeaderSize];
  // An unopened file or a failed read gives -1, hence an empty view and "not an ELF file". A short
  // read passes only the bytes it got.
  const ssize_t got = fd ? ::pread(fd.get(), header, sizeof header, 0) : -1;
  return stubArchitecture(std::string_view(header, got > 0 ? static_cast<std::size_t>(got) : 0));
}

// Chosen at compile time from the compiler's predefined macros.
const char *nativeArchitecture() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__arm__) && defined(__ARM_PCS_VFP)
  return "armhf";
#elif defined(__i386__)
  return "i386";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return "ppc64el";
#elif defined(__s390x__)
  return "s390x";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "";
#endif
}

std::string canonicalArchitecture(std::string_view name) {
  for (const Spelling &spelling : kSpellings) {
    if (name == spelling.alias)
      return std::string(spelling.name);
  }
  return std::string(name);
}
