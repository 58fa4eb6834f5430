// The processor architecture of a launcher stub, read from the ELF header that starts it,
// and the names an architecture goes by.
#pragma once

#include "base/SString.h"

#include <cstddef>
#include <string>
#include <string_view>

// The bytes of an ELF header that readStubArchitecture reads: up to the flags of a 32-bit
// header, which tell hard-float ARM from soft-float ARM.
inline constexpr std::size_t kStubHeaderSize = 40;

// The architecture of the executable whose first bytes are header, in the names of Debian's
// ports: "x86_64", "aarch64", "armhf", "i386", "ppc64el", "s390x" or "riscv64" for the
// stubs we build; "armel", "ppc64", "s390" or "riscv32" for their relatives that we do not
// build; "unknown (e_machine N)" for any other machine; "not an ELF file" when header is
// shorter than the machine field (20 bytes) or does not start with the ELF magic. The
// machine field is read in the byte order that the header declares. 32-bit ARM counts as
// "armhf" unless a full 32-bit header (kStubHeaderSize bytes) lacks the hard-float flag.
std::string stubArchitecture(std::string_view header);

// The architecture of the stub that starts the file at path; "not an ELF file" also when
// the file cannot be read.
std::string readStubArchitecture(const SString &path);

// The architecture this program was built for, in the names of stubArchitecture; empty for
// one that has no name there.
const char *nativeArchitecture();

// The name of stubArchitecture for name or one of its other usual spellings ("amd64",
// "arm64", "armv7l", "i686", "ppc64le"); name itself when it is neither.
std::string canonicalArchitecture(std::string_view name);
