// The launcher's own options: one table that the option loop dispatches on and that
// "-qg:help" prints, so that the two cannot disagree.
#pragma once

#include "base/SString.h"

#include <span>
#include <vector>

enum class LauncherOption {
  Log,
  Orig,
  TempDir,
  QgSilent,
  Silent,
  JavaHome,
  Extract,
  In,
  Check,
  Version,
  Help,
  JavaConsole,
  Console,
  ClasspathPrepend,
  ClasspathAppend,
};

struct LauncherOptionSpec {
  LauncherOption option;
  // The argument as typed, compared whole and case-sensitively.
  const char *name;
  // The name of its value in the help ("FILE"), or empty for an option without one.
  const char *value;
  const char *help;
};

// Every option, in the order in which an argument is compared with them.
std::span<const LauncherOptionSpec> launcherOptions();
// The option that argument names, or null for an argument that goes to the program.
const LauncherOptionSpec *findLauncherOption(const SString &argument);
// The lines that "-qg:help" prints: a heading, then one line per option in table order:
// two blanks, the name, a blank and the value when it has one, padded to a column, the help.
std::vector<SString> launcherHelpLines();
