// JVMFile: the keys of a JVM description file and its "@" references.
#include "jvm/JVMFile.h"

#include "jvm/JVMTexts.h"
#include "launchscript/JVMValues.h"

SString JVMFile::getDescription() const {
  return tagFile_->getValue(jvmtext::kDescKey);
}

SString JVMFile::getExe() const {
  return tagFile_->getValue(jvmtext::kJvmExeKey);
}

bool JVMFile::isSearchAll() const {
  return tagFile_->getBoolean(jvmtext::kSearchAllKey, false);
}

// The delimiter and the position after it are ignored; the value comes from jvmFileValue by the
// reference's name alone.
SString JVMFile::expandMacro(const MacroReference &reference, char, SString::size_type &) {
  return jvmFileValue(*tagFile_, reference.name());
}

// ::expandMacros fills expanded, calling back this object's expandMacro for each "@" reference in
// text.
SString JVMFile::expandMacros(const SString &text) {
  SString expanded;
  ::expandMacros(expanded, *this, text, '@');
  return expanded;
}
