// Pack-time checks of instruction scripts, JVM files and launch scripts.
#include "tools/qgpack/PackChecks.h"

#include "base/LauncherException.h"
#include "base/TextFunctions.h"
#include "instructions/Instructions.h"
#include "launchscript/LaunchScript.h"
#include "payload/LauncherFileFormat.h"
#include "tagfile/TagFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

constexpr const char *kInstructionsKey = "INSTRUCTIONS";
constexpr int kHighestExitStatus = 255;

// One line of a tag file as the reader sees it: a tag line (starting a tag, with its value
// when it has one on the line) or a line of a list.
struct TagLine {
  int number;
  std::string tag;
  bool startsTag;
  SString value;
};

// The tag lines and list lines of a tag file, trimmed, in order; empty lines and list ends
// left out.
std::vector<TagLine> tagLines(const std::string &text) {
  std::vector<TagLine> lines;
  std::istringstream stream(text);
  std::string raw;
  int number = 0;
  std::string list;
  while (std::getline(stream, raw)) {
    ++number;
    SString line(raw);
    line.trim(BLANK_CHARS);
    if (!list.empty()) {
      if (line == "/:")
        list.clear();
      else if (!line.isEmpty())
        lines.push_back({number, list, false, line});
      continue;
    }
    const SString::size_type colon = line.find(':');
    if (line.isEmpty() || colon == SString::npos)
      continue;
    SString name = line.substring(0, colon);
    name.trim(BLANK_CHARS);
    SString value = line.substring(colon + 1);
    value.trim(BLANK_CHARS);
    if (colon + 1 == line.length())
      list = name.str();
    lines.push_back({number, name.str(), true, value});
  }
  return lines;
}

// The line of each value of a tag as the reader delivers them: a list's non-empty lines
// after its tag line, or the tag line of a single value. The last definition of the tag
// wins, as in the reader.
std::vector<int> valueLines(const std::string &text, const std::string &key) {
  std::vector<int> numbers;
  for (const TagLine &line : tagLines(text)) {
    if (line.tag != key)
      continue;
    if (line.startsTag)
      numbers.clear();
    if (!line.value.isEmpty() && line.value != "\"\"")
      numbers.push_back(line.number);
  }
  return numbers;
}

// True when a value that begins with a double quote has more than blanks after its closing
// quote: the reader keeps only the quoted part (two quotes inside stand for one).
bool dropsTextAfterQuote(const SString &value) {
  if (!value.startsWith("\""))
    return false;
  const std::string_view text = value.view();
  for (std::size_t pos = 1; pos < text.size(); ++pos) {
    if (text[pos] != '"')
      continue;
    if (pos + 1 < text.size() && text[pos + 1] == '"') {
      ++pos;
      continue;
    }
    return text.find_first_not_of(BLANK_CHARS, pos + 1) != std::string_view::npos;
  }
  return false;
}

// The line that a syntax error of the tag-file reader names, or 0.
int syntaxErrorLine(const SString &message) {
  const SString::size_type at = message.find(" at line ");
  if (at == SString::npos)
    return 0;
  int line = 0;
  for (SString::size_type pos = at + 9; pos < message.length(); ++pos) {
    const char c = message.charAt(pos);
    if (c < '0' || c > '9')
      break;
    line = line * 10 + (c - '0');
  }
  return line;
}

int lineOf(const std::vector<int> &lines, int index) {
  return index < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(index)] : 0;
}

// Stands in for the launcher run while a launch command is expanded: nothing is extracted
// and no file next to a launcher is found.
class CheckHost final : public LaunchScriptHost {
public:
  SString getLauncherPath() const override { return "/nonexistent/launcher"; }
  SString getOriginalLauncherName() const override { return "/nonexistent/launcher"; }
  SString getOriginalLauncherDir() const override { return "/nonexistent"; }
  SString getClasspathPrepend() const override { return SString(); }
  SString getClasspathAppend() const override { return SString(); }
  int getLauncherType(const SString &) override { return -1; }
  SString getApplicationArchive() override { return "/nonexistent/app.jar"; }
  SString getApplicationArchive(const SString &) override { return "/nonexistent/app.jar"; }
  void extractClasspathArchives(StringDeque &) override {}
  SString getTempRoot() override { return "/nonexistent"; }
};

class Checker {
public:
  explicit Checker(const std::vector<PackEntry> &entries) : entries_(entries) {
    for (const PackEntry &entry : entries)
      present_.insert(entry.type);
  }

  std::vector<PackFinding> run() {
    for (const PackEntry &entry : entries_) {
      if (entry.type != FILE_INSTRUCTIONS && entry.type != FILE_JVM &&
          entry.type != FILE_LAUNCH_SCRIPT)
        continue;
      TagFile tagFile;
      try {
        tagFile.parse(entry.text, SString(entry.name));
      } catch (const LauncherException &e) {
        refuse(entry, syntaxErrorLine(e.getMessage()), e.getMessage().str());
        continue;
      }
      for (const TagLine &line : tagLines(entry.text))
        if (dropsTextAfterQuote(line.value))
          warn(entry, line.number,
               line.tag + ": the text after the closing quote is dropped; inside a quoted "
                          "value, write each quote twice");
      if (entry.type == FILE_INSTRUCTIONS)
        checkInstructions(entry, tagFile);
      else if (entry.type == FILE_JVM)
        checkJVMFile(entry, tagFile);
      else
        checkLaunchScript(entry, tagFile);
    }
    return std::move(findings_);
  }

private:
  void refuse(const PackEntry &entry, int line, std::string text) {
    findings_.push_back({true, entry.name, line, std::move(text)});
  }
  void warn(const PackEntry &entry, int line, std::string text) {
    findings_.push_back({false, entry.name, line, std::move(text)});
  }

  void checkInstructions(const PackEntry &entry, const TagFile &tagFile) {
    const StringDeque *lines = tagFile.findValues(kInstructionsKey);
    if (!lines) {
      refuse(entry, 0, "no INSTRUCTIONS list: the launcher would run no script");
      return;
    }
    const std::vector<int> numbers = valueLines(entry.text, kInstructionsKey);
    std::set<std::string> labels;
    for (const SString &line : *lines)
      if (line.startsWith(":"))
        labels.insert(line.str());
    for (int index = 0; index < lines->count(); ++index)
      checkInstructionLine(entry, lineOf(numbers, index), lines->get(index), labels);
  }

  void checkInstructionLine(const PackEntry &entry, int number, const SString &line,
                            const std::set<std::string> &labels) {
    SString::size_type pos = 0;
    bool noWord = false;
    const SString command = nextWord(line, pos, noWord);
    if (noWord || command.startsWith(":") || command == "//")
      return;
    if (!Instructions::isCommand(command)) {
      warn(entry, number, "unknown instruction command " + command.str());
      return;
    }
    if (std::count(line.view().begin(), line.view().end(), '"') % 2 != 0)
      warn(entry, number, "the quotes of this line do not close");
    auto word = [&](int skip) {
      SString::size_type at = pos;
      SString found;
      for (int i = 0; i <= skip; ++i)
        found = nextWord(line, at, noWord);
      return noWord ? SString() : found;
    };
    if (command == "GOTO")
      checkLabel(entry, number, word(0), labels);
    else if (command == "JMP0")
      checkLabel(entry, number, word(1), labels);
    else if ((command == "LAUNCH" || command == "ILAUNCH") && !present_.count(FILE_LAUNCH_SCRIPT))
      warn(entry, number, command.str() + " without a launch script: it launches nothing");
    else if (command == "FIND_JVM" && !present_.count(FILE_VERIFY_ARCHIVE))
      warn(entry, number,
           "FIND_JVM without a verification archive (--verify-archive): no JVM can be verified");
    else if (command == "EXIT")
      checkExit(entry, number, line, pos);
  }

  // Only a label without references can be looked up before the script runs.
  void checkLabel(const PackEntry &entry, int number, const SString &label,
                  const std::set<std::string> &labels) {
    if (label.isEmpty() || label.find('@') != SString::npos)
      return;
    if (!labels.count(":" + label.str()))
      warn(entry, number, "label " + label.str() + " does not exist");
  }

  // The status must be 0 to 255; a message of several words must be quoted, since an
  // unquoted one ends at its first blank.
  void checkExit(const PackEntry &entry, int number, const SString &line, SString::size_type pos) {
    bool noWord = false;
    const SString status = nextWord(line, pos, noWord);
    if (noWord)
      return;
    const bool digits =
        status.length() <= 3 && status.findFirstNotOf("0123456789") == SString::npos;
    if (status.find('@') == SString::npos &&
        (!digits || std::stoi(status.str()) > kHighestExitStatus))
      warn(entry, number, "EXIT status " + status.str() + " is not a number from 0 to 255");
    SString message = pos < line.length() ? line.substring(pos) : SString();
    message.trim(BLANK_CHARS);
    if (!message.isEmpty() && !message.startsWith("\"") &&
        message.findFirstOf(BLANK_CHARS) != SString::npos)
      warn(entry, number, "the message of EXIT ends at its first blank: put it in double quotes");
  }

  void checkJVMFile(const PackEntry &entry, const TagFile &tagFile) {
    if (tagFile.getValue("JVM_EXE").isEmpty())
      warn(entry, 0, "no JVM_EXE: no Java home can match this JVM file");
    if (tagFile.getValue("JVM_PROPERTIES").isEmpty())
      warn(entry, 0, "no JVM_PROPERTIES: no Java home can be verified against this JVM file");
  }

  void checkLaunchScript(const PackEntry &entry, const TagFile &tagFile) {
    const SString consoleOutput = tagFile.getValue("CONSOLE_OUTPUT");
    if (!consoleOutput.isEmpty() && !parseConsoleOutput(consoleOutput))
      warn(entry, lineOf(valueLines(entry.text, "CONSOLE_OUTPUT"), 0),
           "CONSOLE_OUTPUT " + consoleOutput.str() + " is not stdout, stderr or errors");
    if (tagFile.getValue("COMMAND").findFirstNotOf(BLANK_CHARS) == SString::npos) {
      warn(entry, 0, "no COMMAND: the launcher would have nothing to launch");
      return;
    }
    // The launcher's own expansion finds unknown functions, wrong argument counts and
    // quotes that do not close.
    LaunchScript script(tagFile, /*captureOutput=*/true);
    CheckHost host;
    TagFile jvmFile;
    try {
      script.expandCommand(host, jvmFile);
    } catch (const LauncherException &e) {
      warn(entry, lineOf(valueLines(entry.text, "COMMAND"), 0), e.getMessage().str());
    }
  }

  const std::vector<PackEntry> &entries_;
  std::set<int> present_;
  std::vector<PackFinding> findings_;
};

} // namespace

std::string PackFinding::format() const {
  std::string formatted = file;
  if (line > 0) {
    formatted += ':';
    formatted += std::to_string(line);
  }
  formatted += refused ? ": " : ": warning: ";
  formatted += text;
  return formatted;
}

std::vector<PackFinding> checkPackEntries(const std::vector<PackEntry> &entries) {
  return Checker(entries).run();
}

bool anyRefused(const std::vector<PackFinding> &findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const PackFinding &finding) { return finding.refused; });
}

bool readWholeFile(const std::string &path, std::string &text) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}
