// JSON result lines: strings from arbitrary bytes, and the object of a JVM found.
#include "launcher/ResultJson.h"

#include <cstdint>

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendUnicodeEscape(SString &out, std::uint32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += kHex[(unit >> shift) & 0xF];
}

// The length of the valid UTF-8 sequence at the start of text, or 0: no overlong forms, no
// surrogates, nothing above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  std::size_t length = 0;
  std::uint32_t code = 0;
  std::uint32_t smallest = 0;
  // Lead bytes 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 and above only code points
  // past U+10FFFF, so they fall to 0 here along with stray continuation bytes 0x80 to 0xBF.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1Fu;
    smallest = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0Fu;
    smallest = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07u;
    smallest = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (text.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  // E0 80 80 decodes to 0, below 0x800 (overlong); ED A0 80 decodes to 0xD800 (surrogate); F4 90
  // 80 80 decodes to 0x110000. Each of these gives 0.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

} // namespace

SString jsonString(const SString &bytes) {
  const std::string_view text = bytes.view();
  SString out("\"");
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      const std::size_t length = utf8SequenceLength(text.substr(i));
      if (length == 0) {
        appendUnicodeEscape(out, 0xDC00u + byte);
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (byte) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    default:
      if (byte < 0x20 || byte == 0x7F)
        appendUnicodeEscape(out, byte);
      else
        out += static_cast<char>(byte);
    }
    ++i;
  }
  out += '"';
  return out;
}

SString jvmMatchJson(const SString &home, const SString &jvmFile,
                     const ReportedProperties &properties) {
  SString out = "{\"home\":" + jsonString(home) + ",\"jvm_file\":" + jsonString(jvmFile) +
                ",\"properties\":{";
  // Puts the comma between pairs only; no properties give "properties":{}.
  bool first = true;
  for (const auto &[name, value] : properties) {
    if (!first)
      out += ',';
    first = false;
    out += jsonString(name) + ":" + jsonString(value);
  }
  out += "}}";
  return out;
}
