// Reading a small configuration-like file of the machine (a JDK's release file, the
// password file) whole, the way side files are read.
#pragma once

#include "base/SString.h"

#include <cstddef>
#include <string>

// The first limit bytes of path when it is a regular file (a link to one counts); empty when
// it is not one or cannot be opened. Interrupted reads are retried; a failing read ends the
// text where it failed.
std::string readSmallRegularFile(const SString &path, std::size_t limit);
