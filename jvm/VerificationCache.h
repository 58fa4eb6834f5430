// VerificationCache: what each JVM answered to the verification during this run, so that no
// java is started twice for the same question.
#pragma once

#include "base/SString.h"

#include <map>
#include <string>

struct VerificationAnswer {
  SString output;
  bool timedOut = false;
};

class VerificationCache {
public:
  // The key of one verification: the executable's resolved path and identity (device, inode,
  // size, modification time), the whole expanded command, and the environment the run sets
  // (JAVA_HOME and the SET_ENV_FOR_WIZARD settings). Empty when the executable cannot be
  // resolved or its status read: such a run is never remembered.
  static std::string keyFor(const SString &executable, const SString &command,
                            const SString &javaHome, const SString &environment);

  // The answer remembered under key; null when none.
  const VerificationAnswer *find(const std::string &key) const;
  void remember(const std::string &key, VerificationAnswer answer);
  void clear() { answers_.clear(); }

private:
  std::map<std::string, VerificationAnswer> answers_;
};

// The cache of this run: one per process, as a process carries one run.
VerificationCache &runVerificationCache();
