// Reads arbitrary bytes as a tag file, from memory and from a stream range, and writes
// what was read back as text.
#include "base/Handles.h"
#include "base/LauncherException.h"
#include "fuzz/FuzzInput.h"
#include "tagfile/TagFile.h"

#include <cstdio>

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
  const SString written = fromMemory.toText();

  if (!text.empty()) {
    UniqueFile stream(fmemopen(const_cast<char *>(text.data()), text.size(), "r"));
    if (stream) {
      TagFile fromStream;
      try {
        fromStream.read(stream.get(), "fuzz.tag", start, length);
      } catch (const LauncherException &) {
      }
      fromStream.toText();
    }
  }

  // What the writer produces must read back without an error.
  TagFile again;
  try {
    again.parse(written.view(), "written.tag");
  } catch (const LauncherException &) {
    __builtin_trap();
  }
  return 0;
}
