// The launch-script functions: system properties, extra Java arguments, the class path,
// the launcher's own paths, and the side files next to the launcher file.
#include "launchscript/LaunchScript.h"

#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/Log.h"
#include "base/ScopeGuard.h"
#include "base/TextFunctions.h"
#include "launchscript/FunctionArguments.h"
#include "launchscript/LaunchScriptTexts.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/TrustedPath.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace lt = launchscripttext;

namespace {
// Functions whose results hold further calls are expanded inside each other; a script
// whose archive calls CP, whose archive calls CP, ... must not exhaust the stack.
constexpr int kMaxNesting = 32;

enum class Function {
  Replace,
  RuntimeSystemProp,
  RuntimeJavaArgs,
  SystemProp,
  Classpath,
  IfExists,
  LauncherFile,
  LauncherDir,
  ApplicationArchive,
  TempDir,
};

struct FunctionName {
  const char *name;
  Function function;
};

// Tried in this order.
constexpr FunctionName kFunctions[] = {
    {"REPLACE", Function::Replace},
    {"RUNTIME_SYSTEMPROP", Function::RuntimeSystemProp},
    {"RUNTIME_JAVAARGS", Function::RuntimeJavaArgs},
    {"SYSTEMPROP", Function::SystemProp},
    {"CP", Function::Classpath},
    {"IF_EXISTS", Function::IfExists},
    {"LAUNCHER_FILE", Function::LauncherFile},
    {"LAUNCHER_DIR", Function::LauncherDir},
    {"APPLICATION_ARCHIVE", Function::ApplicationArchive},
    {"TEMP_DIR", Function::TempDir},
};

const FunctionName *findFunction(const SString &name) {
  for (const FunctionName &candidate : kFunctions)
    if (name == candidate.name)
      return &candidate;
  return nullptr;
}

// Side files lie next to the launcher, where anything may carry their names: only a regular
// file is read, so that a FIFO cannot stop the launch and a link to a device cannot fill
// memory, and only one that no other user could have put there or changed, since its lines
// go into the command.
UniqueFile openSideFile(const SString &path) {
  struct stat status {};
  if (::lstat(path.cStr(), &status) != 0)
    return UniqueFile();
  SString reason;
  if (!isTrustedPath(absolutePath(path), &reason)) {
    log(lt::kUntrustedSideFile + path + " (" + reason + ")", LOG_WARNING);
    return UniqueFile();
  }
  UniqueFd fd = openRegularFile(path);
  if (!fd)
    return UniqueFile();
  UniqueFile file(::fdopen(fd.get(), "r"));
  if (file)
    fd.release();
  return file;
}

// Calls line for every line of the file at path (carriage returns dropped, trimmed); false
// when the file cannot be opened.
template <class Line> bool forEachLine(const SString &path, LinesFile kind, Line line) {
  // A list file the user names may also be a pipe (a shell's <(...), for one), read so that
  // it cannot stall the run.
  if (kind == LinesFile::Named) {
    const std::optional<SString> text = readNamedFile(path, TagFile::kMaxTagFileBytes);
    if (!text)
      return false;
    for (SString::size_type position = 0; position < text->length();) {
      SString lineText;
      readLine(*text, position, lineText);
      line(lineText);
    }
    return true;
  }
  UniqueFile file = openSideFile(path);
  if (!file)
    return false;
  for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get())) {
    std::ungetc(c, file.get());
    SString text;
    readLine(file.get(), text);
    line(text);
  }
  return true;
}

// One leading and one trailing double quote less.
SString withoutQuotes(SString value) {
  if (value.startsWith("\""))
    value.erase(0, 1);
  if (value.endsWith("\""))
    value.erase(value.length() - 1);
  return value;
}

void appendJoined(SString &joined, const SString &piece) {
  if (piece.isEmpty())
    return;
  if (!joined.isEmpty())
    joined += ' ';
  joined += piece;
}
} // namespace

SString LaunchScript::expandFunction(const MacroReference &reference, SString::size_type &after) {
  const SString name = reference.name();
  if (!findFunction(name))
    raiseExpansionError(reference, lt::kInvalidFunctionName + name + lt::kInvalidFunctionNameEnd);
  StringDeque arguments;
  if (std::optional<ArgumentListError> error =
          readFunctionArguments(reference.text(), after, arguments)) {
    error->position = reference.wholePosition(error->position);
    raiseArgumentListError(*error, shownCommand(reference));
  }
  if (nesting_ >= kMaxNesting)
    throw LauncherException(SString(lt::kErrorPrefix) + lt::kDoesNotTerminate);
  ++nesting_;
  const ScopeGuard leave([this] { --nesting_; });
  return callFunction(reference, name, arguments);
}

SString LaunchScript::shownCommand(const MacroReference &reference) const {
  // The log of an error shows the command with the inserted paths, not their stand-ins.
  return resolveLiterals(reference.wholeText(), /*forShell=*/false);
}

void LaunchScript::raiseExpansionError(const MacroReference &reference, const SString &message) {
  raiseLaunchScriptError(shownCommand(reference), message);
}

SString LaunchScript::callFunction(const MacroReference &reference, const SString &name,
                                   const StringDeque &arguments) {
  const int count = arguments.count();
  const auto requireCount = [&](bool valid, const char *message) {
    if (!valid)
      raiseExpansionError(reference, message);
  };
  switch (findFunction(name)->function) {
  case Function::Replace: {
    requireCount(count == 3, lt::kReplaceArity);
    const SString from = expandJVMValues(arguments.get(0));
    const SString to = expandJVMValues(arguments.get(1));
    const SString &source = arguments.get(2);
    // An empty search text would be found everywhere, and for ever.
    if (from.isEmpty())
      return source;
    // Built piece by piece, so that many matches cost no more than the result, and the
    // result never passes the bound of the whole expansion.
    SString result;
    SString::size_type done = 0;
    for (SString::size_type at = source.find(from); at != SString::npos;
         at = source.find(from, done)) {
      result.append(source.view().substr(done, at - done));
      if (std::uint64_t{result.length()} + to.length() > kMaxExpansionLength)
        throw LauncherException(SString(lt::kErrorPrefix) + lt::kDoesNotTerminate);
      result += to;
      done = at + from.length();
    }
    result.append(source.view().substr(done));
    return result;
  }
  case Function::RuntimeSystemProp:
    requireCount(count == 0, lt::kRuntimeSystemPropArity);
    return runtimeSystemProperties();
  case Function::RuntimeJavaArgs:
    requireCount(count == 0, lt::kRuntimeJavaArgsArity);
    return runtimeJavaArguments();
  case Function::SystemProp:
    requireCount(count == 2, lt::kSystemPropArity);
    return systemProperty(arguments.get(0), arguments.get(1));
  case Function::Classpath:
    return classpath(arguments);
  case Function::IfExists:
    requireCount(count == 2, lt::kIfExistsArity);
    return currentJVMFile_->getValue(arguments.get(0)).isEmpty()
               ? SString()
               : expandJVMValues(arguments.get(1));
  case Function::LauncherFile:
    requireCount(count == 0, lt::kLauncherFileArity);
    return insertLiteral(host_->getLauncherPath());
  case Function::LauncherDir:
    requireCount(count == 0, lt::kLauncherDirArity);
    return insertLiteral(host_->getOriginalLauncherDir());
  case Function::ApplicationArchive: {
    requireCount(count <= 1, lt::kApplicationArchiveArity);
    const SString archive = count == 0 ? host_->getApplicationArchive()
                                       : host_->getApplicationArchive(arguments.get(0));
    return archive.isEmpty() ? SString() : insertLiteral(archive);
  }
  case Function::TempDir: {
    requireCount(count == 0, lt::kTempDirArity);
    SString root = host_->getTempRoot();
    if (root.endsWith("\\"))
      root.erase(root.length() - 1);
    return insertLiteral(root);
  }
  }
  return SString();
}

SString LaunchScript::jvmValue(const char *key) const {
  return currentJVMFile_->getValue(key);
}

SString LaunchScript::systemProperty(const SString &name, const SString &value) {
  return jvmValue(lt::kSystemKey) + name + jvmValue(lt::kSystemSeparatorKey) +
         expandJVMValues(value);
}

SString LaunchScript::runtimeSystemProperties() {
  SString joined;
  forEachLine(sideFilePath(".sp"), LinesFile::Side, [&](const SString &line) {
    const SString::size_type equals = line.find('=');
    if (equals == SString::npos)
      return;
    // One shell word per property, whatever its value holds: a blank, a quote, "$(...)" or
    // ";" reach Java as part of the value, never the shell as syntax.
    const SString option = systemProperty(line.substring(0, equals), line.substring(equals + 1));
    appendJoined(joined, "\"" + insertLiteral(resolveLiterals(option, /*forShell=*/false)) + "\"");
  });
  return joined;
}

SString LaunchScript::runtimeJavaArguments() {
  SString joined;
  forEachLine(sideFilePath(".ja"), LinesFile::Side,
              [&](const SString &line) { appendJoined(joined, expandJVMValues(line)); });
  return joined;
}

SString LaunchScript::sideFilePath(const char *suffix) const {
  SString path = host_->getOriginalLauncherName();
  const SString::size_type separator = path.findLastOf("/\\");
  const SString::size_type dot = path.rfind('.');
  // Only a dot in the file name itself starts an extension.
  if (separator != SString::npos && dot != SString::npos && dot > separator)
    path.erase(dot);
  return path + suffix;
}

void LaunchScript::appendClasspathElement(SString &classpath, const SString &element) const {
  // To Java an empty element is the current directory, where the program runs beside the
  // launcher and where anybody who may write there can put classes: the two quotes a missing
  // archive leaves ("") are no element.
  if (element.findFirstNotOf("\"") == SString::npos)
    return;
  if (!classpath.isEmpty())
    classpath += jvmValue(lt::kClasspathSeparatorKey);
  classpath += element;
}

SString LaunchScript::readClasspathFile(const SString &path, LinesFile kind) const {
  SString entries;
  const bool opened =
      forEachLine(path, kind, [&](const SString &line) { appendClasspathElement(entries, line); });
  if (!opened && kind == LinesFile::Named)
    log(lt::kMissingClasspathFile + path + lt::kMissingClasspathFileEnd, LOG_WARNING);
  return entries;
}

void LaunchScript::appendClasspathOption(SString &classpath, const SString &value, bool useEnv) {
  if (value.isEmpty())
    return;
  if (value.startsWith("@")) {
    appendClasspathElement(classpath, readClasspathFile(value.substring(1), LinesFile::Named));
    return;
  }
  const SString literal = insertLiteral(value);
  appendClasspathElement(classpath, useEnv ? literal : "\"" + literal + "\"");
}

SString LaunchScript::addEmbeddedClasspath(bool quote) {
  StringDeque paths;
  host_->extractClasspathArchives(paths);
  SString elements;
  for (const SString &path : paths) {
    const SString literal = insertLiteral(path);
    appendClasspathElement(elements, quote ? "\"" + literal + "\"" : literal);
  }
  return elements;
}

SString LaunchScript::classpath(const StringDeque &arguments) {
  const bool useEnv = jvmValue(lt::kUseCpEnvVarKey) == "1";
  SString classpath;
  appendClasspathOption(classpath, host_->getClasspathPrepend(), useEnv);
  appendClasspathElement(classpath, readClasspathFile(sideFilePath(".cp1"), LinesFile::Side));
  appendClasspathElement(classpath, jvmValue(lt::kJvmClasspathKey));
  appendClasspathElement(classpath, readClasspathFile(sideFilePath(".cp"), LinesFile::Side));
  // No shell removes quotes from an environment value, so they go here.
  for (const SString &argument : arguments)
    appendClasspathElement(classpath, useEnv ? withoutQuotes(argument) : argument);
  SString archive;
  expandMacros(archive, *this, archive_, '%');
  appendClasspathElement(classpath, useEnv ? withoutQuotes(archive) : archive);
  if (fromTagFile_)
    appendClasspathElement(classpath, addEmbeddedClasspath(/*quote=*/!useEnv));
  appendClasspathElement(classpath, readClasspathFile(sideFilePath(".cp2"), LinesFile::Side));
  appendClasspathOption(classpath, host_->getClasspathAppend(), useEnv);

  if (!useEnv)
    return classpath.isEmpty() ? SString() : jvmValue(lt::kClasspathKey) + classpath;
  const SString variable = jvmValue(lt::kCpEnvVarKey);
  if (variable.isEmpty()) {
    log(lt::kMissingCpEnvVar, LOG_ERROR);
    return SString();
  }
  const SString value = resolveLiterals(classpath, /*forShell=*/false);
  setEnvironment(variable, value);
  log(lt::kSetEnvVar + variable + lt::kSetEnvVarTo + value + "\n");
  return SString();
}
