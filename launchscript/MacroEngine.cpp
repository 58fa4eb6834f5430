// The macro engine: scan, hand each reference to its handler, scan the value again, then
// reduce doubled delimiters.
#include "launchscript/MacroHandler.h"

#include "base/LauncherException.h"
#include "launchscript/LaunchScriptTexts.h"

#include <string>

namespace {
// A value that reproduces its own reference would keep the engine busy for ever; one that
// grows with every round would eat all memory first.
constexpr int kMaxReferences = 10000;

[[noreturn]] void raiseDoesNotTerminate() {
  throw LauncherException(SString(launchscripttext::kErrorPrefix) +
                          launchscripttext::kDoesNotTerminate);
}

// text with every pair of adjacent delimiters reduced to one, in one pass.
SString reduceDoubled(const SString &text, char delimiter) {
  const std::string_view in = text.view();
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    out += in[i];
    if (in[i] == delimiter && i + 1 < in.size() && in[i + 1] == delimiter)
      ++i;
  }
  return SString(std::string_view(out));
}
} // namespace

SString MacroReference::wholeText() const {
  return done_ + SString(text_.view().substr(start_));
}

void expandMacros(SString &output, MacroHandler &handler, const SString &input, char delimiter) {
  // The text is read once from front to back: what lies before the next reference, and each
  // value holding no delimiter, go to done (which holds no delimiter until the scan ends)
  // and are never touched again. A value that does hold one is read again in front of the
  // rest of the text.
  SString done;
  done.reserve(input.length());
  const SString *text = &input;
  SString rescanned;
  SString::size_type copied = 0;
  int references = 0;
  SString::size_type i = text->find(delimiter);
  while (i != SString::npos && std::uint64_t{i} + 2 < text->length()) {
    const SString::size_type end = text->find(delimiter, i + 2);
    if (end == SString::npos)
      break;
    if (++references > kMaxReferences)
      raiseDoesNotTerminate();
    done.append(text->view().substr(copied, i - copied));
    SString::size_type after = end + 1;
    SString value = handler.expandMacro(MacroReference(done, *text, i, end), delimiter, after);
    if (std::uint64_t{done.length()} + value.length() + (text->length() - after) >
        kMaxExpansionLength)
      raiseDoesNotTerminate();
    if (value.find(delimiter) == SString::npos) {
      done.append(value);
      copied = after;
      i = text->find(delimiter, after);
      continue;
    }
    value.append(text->view().substr(after));
    rescanned = std::move(value);
    text = &rescanned;
    copied = 0;
    i = text->find(delimiter);
  }
  done.append(text->view().substr(copied));
  if (done.find(SString(2, delimiter)) == SString::npos)
    output = std::move(done);
  else
    output = reduceDoubled(done, delimiter);
}
