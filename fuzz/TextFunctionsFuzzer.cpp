// Splits arbitrary text as the launcher splits command lines, arguments, words and lines.
#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/TextFunctions.h"
#include "fuzz/FuzzInput.h"
#include "native/launcher/linux/ChildProcess.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A position handed back lies inside the text, or one past a final delimiter that the
// text lacks (nextWord at the end), or is npos.
void checkPosition(SString::size_type pos, const SString &text, SString::size_type slack) {
  if (pos != SString::npos && pos > text.length() + slack)
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const SString text(asText(data, size));

  CommandArguments arguments;
  splitCommandLine(arguments, text);
  for (const SString &argument : arguments.getArguments())
    if (argument.isEmpty())
      std::abort(); // empty arguments are dropped

  // Arguments one after the other, quoted where the text opens a quote.
  SString::size_type pos = 0;
  while (pos < text.length()) {
    if (isBlankChar(text.charAt(pos))) {
      ++pos;
      continue;
    }
    const SString::size_type before = pos;
    const bool quoted = text.charAt(pos) == '"';
    if (quoted)
      ++pos;
    try {
      nextArgument(text, pos, quoted);
    } catch (const LauncherException &) {
      break; // an unterminated quote
    }
    if (pos == SString::npos)
      break;
    checkPosition(pos, text, 0);
    if (pos <= before)
      std::abort(); // no progress: a caller looping over arguments would never end
  }

  bool noWord = false;
  pos = 0;
  while (!noWord) {
    const SString::size_type before = pos;
    nextWord(text, pos, noWord);
    checkPosition(pos, text, 1);
    if (!noWord && pos <= before)
      std::abort(); // no progress: a caller looping over words would never end
  }

  pos = 0;
  while (pos < text.length()) {
    const SString::size_type before = pos;
    SString line;
    readLine(text, pos, line);
    if (pos <= before)
      std::abort();
  }

  // The stream form over the same bytes.
  if (size > 0) {
    UniqueFile stream(fmemopen(const_cast<std::uint8_t *>(data), size, "r"));
    if (stream) {
      SString line;
      while (!std::feof(stream.get()) && !std::ferror(stream.get()))
        readLine(stream.get(), line);
    }
  }
  return 0;
}
