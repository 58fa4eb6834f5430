// Helpers shared by the fuzz targets: reading a fuzzer's bytes as text.
#pragma once

#include "base/SString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline std::string_view asText(const std::uint8_t *data, std::size_t size) {
  return {reinterpret_cast<const char *>(data), size};
}

// The parts of text between NUL bytes, at most maxParts (the last one keeps the rest).
inline std::vector<std::string_view> splitAtNul(std::string_view text, std::size_t maxParts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < maxParts) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos)
      break;
    parts.push_back(text.substr(0, nul));
    text.remove_prefix(nul + 1);
  }
  parts.push_back(text);
  return parts;
}
