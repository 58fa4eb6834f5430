// Pack-time checks: the text entries of a launcher read with the launcher's own readers, so
// that a script, launch script or JVM file the launcher would refuse or misread is found
// before anyone runs it.
#pragma once

#include <string>
#include <vector>

// One embedded file to check. Only the texts of instruction scripts, JVM files and launch
// scripts are read; the other types only count as present.
struct PackEntry {
  int type = 0;
  // How findings name the file: the source path when packing, the entry name in a launcher.
  std::string name;
  std::string text;
};

struct PackFinding {
  // Refused: the launcher would not load the file. Otherwise a warning.
  bool refused = false;
  std::string file;
  // From 1; 0 when the finding concerns the whole file.
  int line = 0;
  std::string text;

  // "FILE:LINE: text" for a refusal, "FILE:LINE: warning: text" for a warning; without
  // ":LINE" when line is 0.
  std::string format() const;
};

// Checks the entries as one payload: each text on its own, and what one needs of another (a
// launch for a launch script, a search for a verification archive).
std::vector<PackFinding> checkPackEntries(const std::vector<PackEntry> &entries);

// Whether any finding is a refusal.
bool anyRefused(const std::vector<PackFinding> &findings);

// The bytes of a file, for a PackEntry; false when it cannot be read.
bool readWholeFile(const std::string &path, std::string &text);
