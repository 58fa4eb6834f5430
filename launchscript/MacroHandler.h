// MacroHandler and the macro engine. A reference inside a text is an opening delimiter, a
// name of at least one character and a closing delimiter ("@NAME@", "#NAME#", "%NAME%" with
// an argument list after it); the engine finds the references of one delimiter and hands
// each to a handler, which gives its value.
#pragma once

#include "base/SString.h"

#include <cstdint>

// One reference found by the engine, as its handler sees it.
class MacroReference {
public:
  MacroReference(const SString &done, const SString &text, SString::size_type start,
                 SString::size_type end)
      : done_(done), text_(text), start_(start), end_(end) {}

  // The text being read: the reference runs from start() (its opening delimiter) through
  // end() (its closing one), and whatever follows it (a function's argument list) comes
  // after it in this text.
  const SString &text() const { return text_; }
  SString::size_type start() const { return start_; }
  SString::size_type end() const { return end_; }
  // The characters between the delimiters.
  SString name() const { return text_.substring(start_ + 1, end_ - start_ - 1); }

  // The whole text of the expansion as it stands, the values given so far in place of
  // their references, for an error message. It is built when asked, so ask only then.
  SString wholeText() const;
  // The position in wholeText() of a position of text() at or after start().
  SString::size_type wholePosition(SString::size_type position) const {
    return done_.length() + (position - start_);
  }

private:
  const SString &done_;
  const SString &text_;
  SString::size_type start_;
  SString::size_type end_;
};

class MacroHandler {
public:
  // The value that replaces reference: the reference from its start through its end, or
  // for a function call through its argument list, in which case the handler moves after
  // (end() + 1 on entry) to just after the list. The value is read again by the engine
  // together with the text after it.
  virtual SString expandMacro(const MacroReference &reference, char delimiter,
                              SString::size_type &after) = 0;

protected:
  MacroHandler() = default;
  MacroHandler(const MacroHandler &) = default;
  MacroHandler &operator=(const MacroHandler &) = default;
  ~MacroHandler() = default;
};

// output becomes input with every reference of delimiter expanded by handler, then with
// every pair of adjacent delimiters reduced to one ("100%%" gives "100%"; three in a row
// give two). A delimiter that is the last or second-to-last character never opens a
// reference, and one without a partner after it ends the scan. A value that keeps
// producing references cannot run for ever: past 10000 references, or when the text would
// grow past 16 MiB, LauncherException "Launch script error: The expansion of the launch
// command does not terminate." is raised. The cost grows with the length of the result, as
// long as values hold no delimiter (one that does is read again with the rest of the text).
void expandMacros(SString &output, MacroHandler &handler, const SString &input, char delimiter);

// The longest text an expansion may reach, function results included.
inline constexpr std::uint64_t kMaxExpansionLength = std::uint64_t{16} << 20;
