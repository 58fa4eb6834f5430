// Reads arbitrary bytes as a tag file, from memory and from a stream range, and writes
// what was read back as text. The writer may refuse a value it cannot write so that it reads
// back exactly (a line break inside a value, say); what it does write must read again.
#include "base/Handles.h"
#include "base/LauncherException.h"
#include "fuzz/FuzzInput.h"
#include "tagfile/TagFile.h"

#include <cstdio>
#include <optional>

namespace {
// The text of tagFile, or nothing when the writer refuses one of its values.
std::optional<SString> writtenText(const TagFile &tagFile) {
  try {
    return tagFile.toText();
  } catch (const LauncherException &) {
    return std::nullopt;
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // Two bytes choose the range of the stream form; the rest is the file.
  if (size < 2)
    return 0;
  const long start = data[0] % 16;
  const long length = data[1] == 0xFF ? -1 : data[1] * 4L;
  const std::string_view text = asText(data + 2, size - 2);

  TagFile fromMemory;
  try {
    fromMemory.parse(text, "fuzz.tag");
  } catch (const LauncherException &) {
  }
  const std::optional<SString> written = writtenText(fromMemory);

  if (!text.empty()) {
    UniqueFile stream(fmemopen(const_cast<char *>(text.data()), text.size(), "r"));
    if (stream) {
      TagFile fromStream;
      try {
        fromStream.read(stream.get(), "fuzz.tag", start, length);
      } catch (const LauncherException &) {
      }
      writtenText(fromStream);
    }
  }

  // What the writer produces must read back without an error.
  if (!written)
    return 0;
  TagFile again;
  try {
    again.parse(written->view(), "written.tag");
  } catch (const LauncherException &) {
    __builtin_trap();
  }
  return 0;
}
