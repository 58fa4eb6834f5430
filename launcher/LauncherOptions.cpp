// The table of the launcher's own options and the help built from it.
#include "launcher/LauncherOptions.h"

#include <array>
#include <cstring>
#include <vector>

namespace {
// The order is the one findLauncherOption compares in and launcherHelpLines prints in; each name
// appears once, so the first match is the only one. "-qg:orig" must stay equal to
// launchertext::kOriginalOption, the option an embedded copy of the launcher is started with.
constexpr std::array kOptions = {
    LauncherOptionSpec{LauncherOption::Log, "-qg:log", "FILE", "append the diagnostic log to FILE"},
    LauncherOptionSpec{LauncherOption::Orig, "-qg:orig", "PATH",
                       "the launcher file the user started; this file is a copy that deletes "
                       "itself and its directory at the end"},
    LauncherOptionSpec{LauncherOption::TempDir, "-qg:tempdir", "DIR",
                       "root directory for temporary files"},
    LauncherOptionSpec{LauncherOption::QgSilent, "-qg:silent", "", "silent mode: print nothing"},
    LauncherOptionSpec{LauncherOption::Silent, "-silent", "",
                       "silent mode, and passed on to the program"},
    LauncherOptionSpec{LauncherOption::JavaHome, "-qg:javahome", "DIR", "a Java home to try first"},
    LauncherOptionSpec{LauncherOption::Extract, "-qg:extract", "",
                       "write every embedded file and input.tag into the current directory"},
    LauncherOptionSpec{LauncherOption::In, "-qg:in", "FILE",
                       "perform the action of the input file FILE"},
    LauncherOptionSpec{LauncherOption::Check, "-qg:check", "",
                       "check this file against its integrity record (status 0 intact, 1 "
                       "damaged, 2 no record)"},
    LauncherOptionSpec{LauncherOption::Version, "-qg:version", "", "print the launcher's version"},
    LauncherOptionSpec{LauncherOption::Help, "-qg:help", "",
                       "print these options and end; the arguments after it are not read"},
    LauncherOptionSpec{LauncherOption::JavaConsole, "-qg:javaconsole", "",
                       "run the program with its output on the console, not captured"},
    LauncherOptionSpec{LauncherOption::Console, "-console", "",
                       "the same, and passed on to the program"},
    LauncherOptionSpec{LauncherOption::ClasspathPrepend, "-cp:p", "PATH",
                       "put PATH before the program's class path (@FILE: the lines of FILE)"},
    LauncherOptionSpec{LauncherOption::ClasspathAppend, "-cp:a", "PATH",
                       "put PATH after the program's class path (@FILE: the lines of FILE)"},
};

constexpr const char *kHelpHeading =
    "Options of the launcher (every other argument goes to the program it launches):";
// Wide enough for the longest name with its value.
constexpr std::size_t kHelpColumn = 20;
} // namespace

std::span<const LauncherOptionSpec> launcherOptions() {
  // The span views the static constexpr table, so it stays valid for the whole run.
  return kOptions;
}

const LauncherOptionSpec *findLauncherOption(const SString &argument) {
  // A linear search over the table: an argument such as "-qg:LOG" or "-qg:log=x" matches no name
  // and gets null.
  for (const LauncherOptionSpec &spec : kOptions)
    if (argument == spec.name)
      return &spec;
  return nullptr;
}

std::vector<SString> launcherHelpLines() {
  std::vector<SString> lines{SString(kHelpHeading)};
  for (const LauncherOptionSpec &spec : kOptions) {
    SString line = SString("  ") + spec.name;
    // An empty value string, as for "-qg:silent", adds no value part; "-cp:p" gives "  -cp:p
    // PATH".
    if (*spec.value != '\0')
      line += SString(" ") + spec.value;
    // Pads to kHelpColumn: "  -cp:p PATH" has 12 characters and gets 8 blanks; the longest line in
    // the table, "  -qg:javahome DIR", has 18.
    while (line.length() < kHelpColumn)
      line += ' ';
    // This one blank is always added, so name and help stay apart even on a line already at or
    // past the column; the help starts at column 21 or later.
    line += ' ';
    line += spec.help;
    lines.push_back(line);
  }
  return lines;
}
