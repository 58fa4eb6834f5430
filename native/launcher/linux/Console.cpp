// The console: one process-wide state and the operations that write to standard output.
#include "native/launcher/linux/Console.h"

#include "base/TextFunctions.h"
#include "native/launcher/linux/MessageCatalog.h"
#include "native/launcher/linux/Signals.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

struct ConsoleState {
  bool silent = false;
  bool outputEnabled = true;
  int progress = 0;
  int progressLines = 0;
  int searchStatus = 0;
  SString searchName;
  // The search status line shown last.
  int shownStatus = 0;
  SString shownName;
  SString title;
  ConsoleOutput mode = ConsoleOutput::Stdout;
  std::FILE *out = stdout;
  std::FILE *in = stdin;
  std::FILE *err = stderr;
  std::chrono::steady_clock::time_point lastRawFlush;
  // The stream whose last text was raw text (progress dots) with no line break after it;
  // null when there is none.
  std::FILE *midLine = nullptr;
};

// Progress dots come thousands at a time while a file is copied, and handing each one to
// the system costs more than the copy; raw text is therefore flushed at most this often.
// Lines are always flushed at once, so the next line carries any dots still held.
constexpr std::chrono::milliseconds kRawFlushInterval{50};

ConsoleState &state() {
  static ConsoleState consoleState;
  return consoleState;
}

constexpr int kDotsPerLine = 70;

// Where the title, status lines and dots go; null when the mode shows none.
std::FILE *statusStream() {
  switch (state().mode) {
  case ConsoleOutput::Stdout:
    return state().out;
  case ConsoleOutput::Stderr:
    return state().err;
  case ConsoleOutput::Errors:
    break;
  }
  return nullptr;
}

// Where error texts and the prompt go.
std::FILE *errorStream() {
  return state().mode == ConsoleOutput::Stdout ? state().out : state().err;
}

// Text and line feed, flushed at once: a child process that shares the stream must not
// overtake what was written before it started.
void writeLine(std::FILE *stream, std::string_view text) {
  if (!text.empty())
    std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
  if (state().midLine == stream)
    state().midLine = nullptr;
}

void writeStatusLine(std::string_view text) {
  if (std::FILE *stream = statusStream(); stream && state().outputEnabled)
    writeLine(stream, text);
}

} // namespace

void setConsoleOutput(ConsoleOutput mode) {
  // Dots left open on the old stream would otherwise stay unended.
  endProgressLine();
  state().mode = mode;
}
ConsoleOutput getConsoleOutput() {
  return state().mode;
}

void setSilent(bool on) {
  state().silent = on;
}
bool isSilent() {
  return state().silent;
}

void enableConsoleOutput() {
  state().outputEnabled = !state().silent;
}
void disableConsoleOutput() {
  state().outputEnabled = false;
}
bool isConsoleOutputEnabled() {
  return state().outputEnabled;
}

void printLine(const SString &text) {
  writeStatusLine(text.view());
}

void printText(const char *text) {
  writeStatusLine(text ? std::string_view(text) : std::string_view());
}

void printRaw(const char *text) {
  ConsoleState &s = state();
  std::FILE *stream = statusStream();
  if (!s.outputEnabled || !stream)
    return;
  if (text && *text) {
    std::fputs(text, stream);
    if (text[std::strlen(text) - 1] != '\n')
      s.midLine = stream;
    else if (s.midLine == stream)
      s.midLine = nullptr;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - s.lastRawFlush >= kRawFlushInterval) {
    std::fflush(stream);
    s.lastRawFlush = now;
  }
}

void printUnlessSilent(const SString &text) {
  if (state().silent)
    return;
  // An error text that followed a row of dots would otherwise be glued to it.
  endProgressLine();
  writeLine(errorStream(), text.view());
}

void printOptionOutput(const SString &text) {
  if (state().silent)
    return;
  endProgressLine();
  writeLine(state().out, text.view());
}

SString escapeControlBytes(const SString &text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  SString escaped;
  for (const char c : text.view()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      escaped += c;
      continue;
    }
    escaped += "\\x";
    escaped += kHex[byte >> 4];
    escaped += kHex[byte & 0xF];
  }
  return escaped;
}

void printErrorUnlessSilent(const SString &text) {
  printUnlessSilent(escapeControlBytes(text));
}

void endProgressLine() {
  if (std::FILE *stream = state().midLine)
    writeLine(stream, std::string_view());
}

void printResultLine(const SString &text) {
  endProgressLine();
  writeLine(state().out, text.view());
}

SString readWord() {
  std::FILE *in = state().in;
  int c = std::fgetc(in);
  while (c != EOF && std::isspace(c))
    c = std::fgetc(in);
  SString word;
  while (c != EOF && !std::isspace(c)) {
    word.append(static_cast<char>(c));
    c = std::fgetc(in);
  }
  // Leave the delimiter for whoever reads next, as a formatted read would.
  if (c != EOF)
    std::ungetc(c, in);
  return word;
}

SString toMultibyte(const std::wstring &wide) {
  // Encoded here rather than by the locale's converter: for most codesets that converter is
  // a module of the C library, which the static launcher must not load.
  const std::uint32_t last = isOutputUtf8() ? 0x10FFFF : 0x7F;
  SString result;
  for (const wchar_t c : wide) {
    const auto code = static_cast<std::uint32_t>(c);
    if (code == 0 || code > last || (code >= 0xD800 && code <= 0xDFFF))
      break;
    if (code < 0x80) {
      result.append(static_cast<char>(code));
      continue;
    }
    char bytes[4];
    std::size_t length = 0;
    if (code < 0x800) {
      bytes[length++] = static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
      bytes[length++] = static_cast<char>(0xE0 | (code >> 12));
      bytes[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
      bytes[length++] = static_cast<char>(0xF0 | (code >> 18));
      bytes[length++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    bytes[length++] = static_cast<char>(0x80 | (code & 0x3F));
    result.append(std::string_view(bytes, length));
  }
  return result;
}

void setTitle(const SString &text) {
  state().title = toMultibyte(decodeUnicodeEscapes(text));
  if (!state().silent)
    printLine(state().title);
}

const SString &getTitle() {
  return state().title;
}

void showStatus(int kind) {
  if (state().silent || kind < STATUS_INITIALIZING || kind > STATUS_PREPARING_JVM)
    return;
  const char *title = state().title.cStr();
  printText("");
  switch (kind) {
  case STATUS_INITIALIZING:
    printLine(getMessage(MSG_INITIALIZING, title));
    break;
  case STATUS_SEARCHING_JVM:
    printLine(getMessage(MSG_SEARCHING_JVM));
    break;
  case STATUS_NO_JVM_FOUND:
    // Both texts on one line, nothing between them.
    printRaw(getMessage(MSG_NO_JVM_FOUND).cStr());
    printText(getMessage(MSG_NOT_LAUNCHED, title).cStr());
    break;
  case STATUS_RUNNING:
    printLine(getMessage(MSG_RUNNING, title));
    break;
  default:
    printLine(getMessage(MSG_PREPARING_JVM));
    break;
  }
}

void showSearchStatus(int status, const SString &name) {
  ConsoleState &s = state();
  if (s.silent)
    return;
  s.searchStatus = status;
  s.searchName = name;
  // A search verifies candidate after candidate; the line is shown once, not for each.
  if (status < SEARCH_NAMED_PLACE || status > SEARCH_VERIFYING ||
      (status == s.shownStatus && name == s.shownName))
    return;
  s.shownStatus = status;
  s.shownName = name;
  printText("");
  if (status == SEARCH_NAMED_PLACE)
    printLine(getMessage(MSG_SEARCHING_FOR, name.cStr()));
  else if (status == SEARCH_DISKS)
    printLine(getMessage(MSG_SCANNING_DISKS));
  else
    printLine(getMessage(MSG_VERIFYING, name.cStr()));
}

void beginSearchOutput(bool shown) {
  if (!shown) {
    disableConsoleOutput();
    return;
  }
  showStatus(STATUS_SEARCHING_JVM);
  enableConsoleOutput();
}

int getSearchStatus() {
  return state().searchStatus;
}
const SString &getSearchName() {
  return state().searchName;
}

StatusScope::StatusScope() : savedStatus_(state().searchStatus), savedName_(state().searchName) {}

StatusScope::~StatusScope() {
  // Only recorded: the line of the outer status was shown when it began.
  state().searchStatus = savedStatus_;
  state().searchName = savedName_;
}

void stepProgress(int n) {
  ConsoleState &s = state();
  if (s.silent)
    return;
  const SString dot = getMessage(MSG_PROGRESS_DOT);
  s.progress += n;
  if (s.outputEnabled)
    for (int i = 0; i < n; ++i)
      printRaw(dot.cStr());
  // The count was already raised, so one step of n advances it by 2n in all.
  setProgress(s.progress + n);
}

void flushProgress() {
  ConsoleState &s = state();
  if (std::FILE *stream = statusStream())
    std::fflush(stream);
  s.lastRawFlush = std::chrono::steady_clock::now();
}

void setProgress(int value) {
  ConsoleState &s = state();
  if (s.silent)
    return;
  s.progress = value;
  if (s.outputEnabled && value / kDotsPerLine > s.progressLines) {
    printText("");
    s.progressLines = s.progress / kDotsPerLine;
  }
}

int getProgress() {
  return state().progress;
}

SString promptForJVMDestination() {
  if (state().silent)
    return SString();
  // The prompt shows in every mode, even where status lines do not.
  if (state().outputEnabled)
    writeLine(errorStream(), getMessage(MSG_JVM_DESTINATION).view());
  const SString word = readWord();
  // A signal ends the read early; what was typed so far is no answer.
  throwIfTerminationRequested();
  return word;
}

void resetConsoleForTesting(std::FILE *out, std::FILE *in, std::FILE *err) {
  state() = ConsoleState();
  state().out = out;
  state().in = in;
  state().err = err;
}
