// JVMMatch: a verified JVM home together with the tag file of the JVM file that matched.
#pragma once

#include "base/Deque.h"
#include "base/SString.h"
#include "tagfile/TagFile.h"

#include <utility>
#include <vector>

// The properties a JVM reported to the verification, each with its value, in the order the
// JVM file asks for them.
using ReportedProperties = std::vector<std::pair<SString, SString>>;

class JVMMatch {
public:
  JVMMatch(SString home, TagFile *tagFile) : home_(std::move(home)), tagFile_(tagFile) {}
  virtual ~JVMMatch() = default;

  const SString &getHome() const { return home_; }
  // The matching JVM file's tag file; not owned.
  TagFile *getTagFile() const { return tagFile_; }
  // True when the JVM was found through a hint relative to the launcher.
  bool getJVMTemp() const { return jvmTemp_; }
  void setJVMTemp(bool temp) { jvmTemp_ = temp; }
  // What the JVM reported for the JVM file's JVM_PROPERTIES when it was verified.
  const ReportedProperties &getProperties() const { return properties_; }
  void setProperties(ReportedProperties properties) { properties_ = std::move(properties); }

private:
  SString home_;
  bool jvmTemp_ = false;
  TagFile *tagFile_;
  ReportedProperties properties_;
};

using JVMMatchPtrDeque = PtrDeque<JVMMatch>;
