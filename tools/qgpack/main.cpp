// qgpack: packs a launcher stub and the files it carries into one launcher file, and lists
// the index of an existing launcher file.
#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/SystemError.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/FileSystem.h"
#include "payload/LauncherFile.h"
#include "payload/LauncherFileFormat.h"
#include "payload/LauncherFileWriter.h"
#include "payload/StubArchitecture.h"
#include "tools/qgpack/PackChecks.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// The help text that --help prints; printHelp adds this build's architecture, stub directory and
// Verify.jar after it. It states exit statuses and option rules, so a change to parseCreate or to
// the run functions has to be matched here.
constexpr const char *kUsage =
    "Usage: qgpack create OUTPUT [--arch NAME | --stub FILE] [--type N] [--no-integrity]\n"
    "                     [--no-check] ENTRY...\n"
    "       qgpack list LAUNCHER\n"
    "       qgpack verify LAUNCHER\n"
    "       qgpack check LAUNCHER\n"
    "       qgpack --help | --version\n"
    "\n"
    "create writes OUTPUT: the stub for the architecture qgpack was built for, then every\n"
    "ENTRY in command-line order, the file index, the launcher type byte N (default 1) and\n"
    "the trailer. OUTPUT appears whole or not at all, with mode 0755. An integrity record\n"
    "(digests of the index and of every entry) follows the index unless --no-integrity\n"
    "is given.\n"
    "Before writing, create reads the instruction script, JVM files and launch script as\n"
    "the launcher does: a file the launcher would refuse stops it (FILE:LINE: text, exit\n"
    "2, nothing written); what it would misread is warned about (FILE:LINE: warning:\n"
    "text) and packed. --no-check packs without reading them.\n"
    "--arch NAME takes the stub for that architecture instead: x86_64 (or amd64), aarch64\n"
    "(arm64), armhf (armv7l), i386 (i686), ppc64el (ppc64le), s390x or riscv64.\n"
    "--stub FILE takes FILE, whatever --arch says.\n"
    "\n"
    "ENTRY is one of:\n"
    "  --instructions FILE       instruction script (type 0)\n"
    "  --jvm FILE                JVM description file (type 1, repeatable)\n"
    "  --launch-script FILE      launch script (type 2)\n"
    "  --classpath-archive FILE  class-path archive (type 3, repeatable)\n"
    "  --jvm-installer FILE      JVM installer (type 4)\n"
    "  --verify-archive FILE     archive with the JVM verification class (type 5)\n"
    "  --app-archive FILE        application archive (type 6)\n"
    "  --launcher FILE           second launcher (type 7)\n"
    "  --entry TYPE:ID:FILE[:NAME]\n"
    "                            any type (0..7 or a name above without the dashes); an\n"
    "                            empty ID takes the default; FILE must not contain ':'\n"
    "  --compressed COUNT:SIZE   marks the entry before it as a compressed archive that\n"
    "                            expands to COUNT files of SIZE bytes in all\n"
    "Entries get the ids 0, 1, 2, ... in order unless --entry gives one; names are the\n"
    "files' base names unless --entry gives one.\n"
    "\n"
    "list prints one line per entry (position, type, id, length, offset, name and the\n"
    "compressed numbers), then the launcher type byte, whether an integrity record is\n"
    "there and the stub's architecture. Exits 1 when the file has no index.\n"
    "\n"
    "verify checks the index and every entry against the integrity record and prints one\n"
    "line per damaged part, or one that says all is intact. Exits 0 when intact, 1 when\n"
    "something is damaged, 2 when there is no record or the file is not a launcher.\n"
    "\n"
    "check runs the checks of create on the entries of a packed launcher and prints what\n"
    "it finds. Exits 0 when nothing was found, 1 when something was, 2 when the file is\n"
    "not a launcher.\n"
    "\n"
    "The stub of architecture NAME is qglaunch-NAME in the stub directory: DIR/../lib/quillgate\n"
    "where DIR is the directory of qgpack, or DIR itself when that does not exist (a build\n"
    "tree, where the stub for qgpack's own architecture may be named qglaunch).\n"
    "The JVM verification class is installed as DIR/../share/quillgate/Verify.jar (a build\n"
    "tree has DIR/../share/Verify.jar). qgpack never adds it on its own: give it with\n"
    "--verify-archive.\n";

// Bad command lines and unusable input; reported with exit status 2, before any writing.
struct UsageError {
  // Thrown to main, which prints it after "qgpack: " and exits 2. runCheck also catches it, so
  // that an unreadable file there exits 2 too.
  std::string message;
};

// Declared noreturn, so callers such as run can end in a call to it with no return statement after
// it.
[[noreturn]] void usageError(const std::string &message) {
  throw UsageError{message};
}

// Only 1 to 10 decimal digits pass, so strtoull cannot overflow, and signs, spaces and hex are
// refused before conversion. For example, "4294967296" passes the digit test but is above
// 0xFFFFFFFF, so it is reported along with the limit; "12345678901" fails on its length.
std::uint64_t parseNumber(const std::string &text, std::uint64_t max) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    usageError("bad number: '" + text + "'");
  const std::uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
  if (value > max)
    usageError("bad number: '" + text + "' (at most " + std::to_string(max) + ")");
  return value;
}

// A text equal to fileTypeName(type) for some type is taken as a name first. Otherwise it must be
// digits, and parseNumber caps it at kLastFileType, so "8" is refused when the last type is 7.
int parseType(const std::string &text) {
  for (int type = 0; type <= launcherformat::kLastFileType; ++type) {
    if (text == launcherformat::fileTypeName(type))
      return type;
  }
  // This separate test makes a misspelt name a bad file type, not a bad number.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    usageError("bad file type: '" + text + "'");
  return static_cast<int>(parseNumber(text, launcherformat::kLastFileType));
}

// Returns everything after the last slash, so "a/b.jar" gives "b.jar" and "dir/" gives an empty
// name.
std::string baseName(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// For example, "/usr/bin/qgpack" gives "/usr/bin", "/qgpack" gives "/" and "qgpack" gives ".".
std::string directoryOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The directory of this qgpack.
std::string packagerDirectory() {
  // readlink does not end its text with a zero byte, so the string is built from the returned
  // length n.
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // Both the default stub and Verify.jar are found from this path, so failure here points the user
  // to --stub.
  if (n <= 0)
    usageError("cannot find the default stub (give --stub FILE)");
  return directoryOf(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

// Counts as present unless stat fails with ENOENT. For example, EACCES on a directory that cannot
// be searched still counts, so only a file that is surely missing is treated as absent.
bool exists(const std::string &path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// stat follows symbolic links, so a link to a directory counts as a directory.
bool isDirectory(const std::string &path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The stubs of an installed qgpack are in ../lib/quillgate; those of a build tree beside
// qgpack itself.
std::string stubDirectory() {
  const std::string directory = packagerDirectory();
  const std::string installed = directory + "/../lib/quillgate";
  return isDirectory(installed) ? installed : directory;
}

// The verification class archive that is installed, or built, with this qgpack; empty when
// there is none.
std::string verifyArchive() {
  const std::string directory = packagerDirectory();
  // The installed layout is tried before the build-tree layout, and the first path that exists()
  // accepts is returned.
  for (const char *relative : {"/../share/quillgate/Verify.jar", "/../share/Verify.jar"}) {
    if (exists(directory + relative))
      return directory + relative;
  }
  return {};
}

// The stub for an architecture in the stub directory: qglaunch-NAME, or for the one qgpack
// was built for, qglaunch when that is missing. A name without such a file is a usage error.
std::string stubForArchitecture(const std::string &name) {
  // A '/' would let the name reach into another directory once it is appended to "qglaunch-".
  if (name.empty() || name.find('/') != std::string::npos)
    usageError("bad architecture name: '" + name + "'");
  // The file name uses what canonicalArchitecture returns, while the error below shows the name as
  // typed.
  const std::string architecture = canonicalArchitecture(name);
  const std::string directory = stubDirectory();
  std::string stub = directory + "/qglaunch-" + architecture;
  // Plain qglaunch is a fallback for the native architecture only.
  if (architecture == nativeArchitecture() && !exists(stub))
    stub = directory + "/qglaunch";
  if (!exists(stub))
    usageError("no stub for the architecture " + name + ": " + stub + " is missing");
  return stub;
}

// The help text, with the architecture, the stub directory and the verification class of
// this qgpack.
void printHelp() {
  std::fputs(kUsage, stdout);
  const std::string archive = verifyArchive();
  std::printf("\nHere qgpack's own architecture is %s, the stub directory is %s and\n"
              "Verify.jar is %s.\n",
              *nativeArchitecture() ? nativeArchitecture() : "unnamed", stubDirectory().c_str(),
              archive.empty() ? "not installed" : archive.c_str());
}

// Option lookup for the entry options with a fixed type.
std::optional<int> typeOfOption(const std::string &option) {
  // An option matches when exactly fileTypeName(type) follows the two dashes. The size test keeps
  // a bare "--" from matching.
  if (option.size() > 2 && option.compare(0, 2, "--") == 0) {
    for (int type = 0; type <= launcherformat::kLastFileType; ++type) {
      if (option.compare(2, std::string::npos, launcherformat::fileTypeName(type)) == 0)
        return type;
    }
  }
  return std::nullopt;
}

struct CreateCommand {
  // The OUTPUT path as given; it is renamed into place only after writing succeeds.
  std::string output;
  // Collects the stub, the options and the entries. It writes nothing until runCreate calls write.
  LauncherFileWriter writer;
  // Set to false by --no-check, which skips passesChecks.
  bool check = true;
  // The entries as the checks see them: source paths, types and, for text types, texts.
  std::vector<PackEntry> checked;
};

// TYPE is before the first colon, ID between the first and second, FILE between the second and
// third (or to the end), and NAME is all after the third, so NAME may contain colons. For example,
// "jvm::/opt/j.cfg:main" gives the jvm type, the default id, path /opt/j.cfg and name "main".
EmbeddedFile parseEntrySpec(const std::string &spec, std::uint32_t defaultId) {
  const std::size_t first = spec.find(':');
  // With no first colon, second stays npos, so both malformed cases reach one error.
  const std::size_t second = first == std::string::npos ? first : spec.find(':', first + 1);
  if (second == std::string::npos)
    usageError("bad --entry '" + spec + "' (expected TYPE:ID:FILE[:NAME])");
  const std::size_t third = spec.find(':', second + 1);
  EmbeddedFile file;
  file.type = parseType(spec.substr(0, first));
  const std::string id = spec.substr(first + 1, second - first - 1);
  file.id = id.empty() ? defaultId : static_cast<std::uint32_t>(parseNumber(id, 0xFFFFFFFFu));
  // When third is npos, the length wraps around and substr takes the rest of the string.
  const std::string path = spec.substr(second + 1, third - second - 1);
  if (path.empty())
    usageError("bad --entry '" + spec + "' (no FILE)");
  file.sourcePath = SString(path);
  file.name = SString(third == std::string::npos ? baseName(path) : spec.substr(third + 1));
  return file;
}

// Splits at the first colon only. "10:2048" gives 10 files and 2048 bytes; "10:20:30" fails on the
// bad number "20:30".
void parseCompressed(const std::string &spec, EmbeddedFile &file) {
  const std::size_t colon = spec.find(':');
  if (colon == std::string::npos)
    usageError("bad --compressed '" + spec + "' (expected COUNT:SIZE)");
  file.compressed = true;
  file.decompressedFileCount =
      static_cast<std::uint32_t>(parseNumber(spec.substr(0, colon), 0xFFFFFFFFu));
  file.decompressedSize =
      static_cast<std::uint32_t>(parseNumber(spec.substr(colon + 1), 0xFFFFFFFFu));
}

CreateCommand parseCreate(const std::vector<std::string> &args) {
  // An OUTPUT that starts with "--" is refused, so an option typed first is not taken as the file
  // name.
  if (args.size() < 2 || args[1].empty() || args[1].compare(0, 2, "--") == 0)
    usageError("create needs an OUTPUT file name");
  CreateCommand command;
  command.output = args[1];
  std::string stub;
  std::optional<std::string> architecture;
  std::vector<EmbeddedFile> files;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string &option = args[i];
    if (option == "--no-integrity") {
      command.writer.setIntegrityRecord(false);
      continue;
    }
    if (option == "--no-check") {
      command.check = false;
      continue;
    }
    // Every option not handled above takes a value. A last argument with none is called a missing
    // value when it starts with "--" and a stray argument otherwise.
    if (i + 1 >= args.size())
      usageError(option.compare(0, 2, "--") == 0 ? "missing value after " + option
                                                 : "unexpected argument: " + option);
    const std::string &value = args[++i];
    // The default id is the number of entries so far, so the third entry gets 2 even when an
    // earlier --entry gave its own id.
    const auto nextId = static_cast<std::uint32_t>(files.size());
    if (option == "--stub") {
      stub = value;
    } else if (option == "--arch") {
      architecture = value;
    } else if (option == "--type") {
      // parseNumber caps the value at 255, so the cast to a byte keeps it whole.
      command.writer.setLauncherType(static_cast<std::uint8_t>(parseNumber(value, 255)));
    } else if (option == "--entry") {
      files.push_back(parseEntrySpec(value, nextId));
    } else if (option == "--compressed") {
      // Changes the latest entry, whether a typed option or --entry added it.
      if (files.empty())
        usageError("--compressed must follow an entry");
      parseCompressed(value, files.back());
    } else if (const auto type = typeOfOption(option)) {
      EmbeddedFile file;
      file.type = *type;
      file.id = nextId;
      file.sourcePath = SString(value);
      file.name = SString(baseName(value));
      files.push_back(std::move(file));
    } else {
      usageError("unknown option: " + option);
    }
  }
  // Order of choice: --stub, then --arch, then the native architecture, then plain qglaunch in the
  // stub directory when the build has no name. Only this last choice is not checked for existence
  // here.
  if (stub.empty())
    stub = architecture            ? stubForArchitecture(*architecture)
           : *nativeArchitecture() ? stubForArchitecture(nativeArchitecture())
                                   : stubDirectory() + "/qglaunch";
  command.writer.setStubFile(SString(stub));
  // Page-aligned entries are copied out faster.
  command.writer.setAlignment(4096);
  for (EmbeddedFile &file : files) {
    // The path is copied before the file is moved into the writer. Texts are read later, in
    // passesChecks.
    command.checked.push_back({file.type, file.sourcePath.str(), std::string()});
    command.writer.addFile(std::move(file));
  }
  try {
    // Writer validation failures become usage errors, so they exit 2 before any file is made.
    command.writer.validate();
  } catch (const LauncherException &e) {
    usageError(e.getMessage().str());
  }
  return command;
}

[[noreturn]] void systemFailure(const std::string &what, int error) {
  // errno is set back to the saved code just before the message is made, so calls made since the
  // failure cannot change what it reports.
  errno = error;
  throw LauncherException(systemErrorMessage((what + ": ").c_str()));
}

// The half-written output while it is being written; a signal that ends qgpack removes it.
char pendingOutput[4096];

// Runs as a signal handler, so it uses only unlink, signal and raise on the static buffer; an
// empty buffer means nothing is pending.
void removePendingOutput(int signalNumber) {
  if (pendingOutput[0] != '\0')
    ::unlink(pendingOutput);
  // Die of the same signal, so that the caller sees how qgpack ended.
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

// Records path as the file to remove on a signal; with create, the file is made while
// signals wait, so that none can leave it behind unrecorded.
int recordPendingOutput(const SString &path, ReplacementFile *create = nullptr) {
  // All signals wait while the buffer changes, so a handler never sees half a path.
  sigset_t all, previous;
  ::sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  const int error = create ? create->create(path, 0755) : 0;
  // For create, the temporary path is recorded, since that file is the one that exists until
  // commit.
  const SString &pending = create ? create->getTemporaryPath() : path;
  // Paths longer than 4095 bytes are cut; the buffer always keeps its ending zero byte.
  const std::size_t n = std::min<std::size_t>(pending.length(), sizeof pendingOutput - 1);
  std::memcpy(pendingOutput, pending.cStr(), n);
  pendingOutput[n] = '\0';
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

// Handles SIGINT, SIGTERM and SIGHUP. The full sa_mask keeps other signals out while the handler
// runs.
void removeOutputOnSignals() {
  struct sigaction action {};
  action.sa_handler = removePendingOutput;
  ::sigfillset(&action.sa_mask);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    ::sigaction(signalNumber, &action, nullptr);
}

// The pack-time checks of create; true when the launcher may be written.
bool passesChecks(CreateCommand &command) {
  // Types up to FILE_LAUNCH_SCRIPT are read from their source paths; the others reach the checks
  // with empty texts.
  for (PackEntry &entry : command.checked)
    if (entry.type <= FILE_LAUNCH_SCRIPT)
      readWholeFile(entry.name, entry.text);
  const std::vector<PackFinding> findings = checkPackEntries(command.checked);
  for (const PackFinding &finding : findings)
    std::fprintf(stderr, "%s\n", escapeControlBytes(SString(finding.format())).cStr());
  // Warnings alone still let the launcher be written.
  return !anyRefused(findings);
}

int runCreate(const std::vector<std::string> &args) {
  CreateCommand command = parseCreate(args);
  // The checks run before any handler or file is set up, so a refusal leaves nothing on disk.
  if (command.check && !passesChecks(command))
    return 2;
  // The output is written under a new name beside it and renamed into place, so that the
  // rename cannot cross file systems and readers never see a partial launcher.
  removeOutputOnSignals();
  ReplacementFile output;
  // The temporary file is created and recorded in the same window, with signals waiting.
  if (const int error = recordPendingOutput(SString(command.output), &output); error != 0)
    systemFailure("cannot create " + command.output, error);
  const std::string temporary = output.getTemporaryPath().str();
  command.writer.write(output.fd());
  // fchmod is not affected by umask, so the mode ends up 0755. fsync puts the bytes on disk before
  // commit.
  if (::fchmod(output.fd(), 0755) != 0 || ::fsync(output.fd()) != 0)
    systemFailure("cannot write " + temporary, errno);
  if (const int error = output.commit(); error != 0)
    systemFailure("cannot write " + command.output, error);
  // After commit the temporary name is gone; clearing the record keeps a later signal from
  // unlinking anything.
  recordPendingOutput(SString());
  return 0;
}

// Compares only the last four bytes, read as big-endian, with kIdentification. A file that cannot
// be opened or stat'ed is a usage error, not a false.
bool hasIdentification(const std::string &path) {
  const UniqueFd fd = openForReading(SString(path.c_str()));
  struct stat status {};
  if (!fd || ::fstat(fd.get(), &status) != 0)
    usageError("cannot read " + path + ": " + std::strerror(errno));
  if (status.st_size < launcherformat::kTrailerSize)
    return false;
  char trailer[4];
  // A short or failed read counts as not a launcher.
  if (::pread(fd.get(), trailer, 4, status.st_size - 4) != 4)
    return false;
  return launcherformat::decodeBigEndian(std::string_view(trailer, 4)) ==
         launcherformat::kIdentification;
}

int runList(const std::vector<std::string> &args) {
  if (args.size() != 2)
    usageError("list needs exactly one LAUNCHER file");
  const std::string &path = args[1];
  // Checked first, so a plain file gets this message and exit 1 instead of a failure from
  // readIndex.
  if (!hasIdentification(path)) {
    std::fprintf(stderr, "qgpack: %s is not a launcher file (no identification value)\n",
                 path.c_str());
    return 1;
  }
  LauncherFile launcherFile;
  launcherFile.setLauncherPath(SString(path));
  // Listing needs only the index, so tag entries are left unparsed.
  launcherFile.readIndex(/*parseTagEntries=*/false);
  for (int i = 0; i < launcherFile.getEntryCount(); ++i) {
    const FileIndexEntry &entry = *launcherFile.getEntry(i);
    // Names come from the file itself and are escaped before they reach the terminal.
    std::printf("%d: type %d (%s) id %u length %u offset %u name %s", i, entry.getType(),
                launcherformat::fileTypeName(entry.getType()), entry.getId(), entry.getLength(),
                entry.getOffset(), escapeControlBytes(entry.getName()).cStr());
    if (entry.isCompressed())
      std::printf(" compressed %u files %u bytes", entry.getDecompressedFileCount(),
                  entry.getDecompressedSize());
    std::printf("\n");
  }
  std::printf("launcher type: %d\n", readLauncherType(SString(path)));
  std::printf("integrity record: %s\n", launcherFile.hasIntegrityRecord() ? "present" : "none");
  // The launcher type and stub architecture are read from the path, apart from launcherFile.
  std::printf("stub architecture: %s\n", readStubArchitecture(SString(path)).c_str());
  return 0;
}

int runVerify(const std::vector<std::string> &args) {
  if (args.size() != 2)
    usageError("verify needs exactly one LAUNCHER file");
  LauncherFile launcherFile;
  launcherFile.setLauncherPath(SString(args[1]));
  const LauncherFile::IntegrityReport report = launcherFile.checkIntegrity();
  // The lines name entries of the file, whose names may hold control bytes.
  for (const SString &line : report.lines)
    std::printf("%s\n", escapeControlBytes(line).cStr());
  // The exit status is report.status as returned; kUsage documents 0, 1 and 2.
  return report.status;
}

int runCheck(const std::vector<std::string> &args) {
  if (args.size() != 2)
    usageError("check needs exactly one LAUNCHER file");
  const std::string &path = args[1];
  LauncherFile launcherFile;
  launcherFile.setLauncherPath(SString(path));
  // Failures while opening the file or reading its index are caught here, so they exit 2 as "not a
  // launcher file" rather than 1 from main.
  try {
    if (!hasIdentification(path))
      throw LauncherException("no identification value");
    launcherFile.readIndex(/*parseTagEntries=*/false);
  } catch (const LauncherException &e) {
    std::fprintf(stderr, "qgpack: %s is not a launcher file (%s)\n", path.c_str(),
                 e.getMessage().cStr());
    return 2;
  } catch (const UsageError &e) {
    std::fprintf(stderr, "qgpack: %s\n", e.message.c_str());
    return 2;
  }
  // Only the text entries are read: a launcher may carry a whole JVM besides them.
  const UniqueFd fd = openForReading(SString(path));
  std::vector<PackEntry> entries;
  for (const FileIndexEntry &entry : launcherFile.getEntries()) {
    PackEntry checked{entry.getType(), entry.getName().str(), std::string()};
    // When the second open fails, every entry is checked with an empty text.
    if (entry.isTagFile() && fd) {
      // The buffer is sized from the index length. A short read shrinks it to what came back and
      // an error (-1) empties it, so a cut-off file gives shorter texts, not an exception.
      checked.text.resize(entry.getLength());
      const ssize_t n = ::pread(fd.get(), checked.text.data(), checked.text.size(),
                                static_cast<off_t>(entry.getOffset()));
      checked.text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    entries.push_back(std::move(checked));
  }
  // These are the same checks create runs, but they name entries, print to stdout and exit 1 even
  // for warnings alone.
  const std::vector<PackFinding> findings = checkPackEntries(entries);
  for (const PackFinding &finding : findings)
    std::printf("%s\n", escapeControlBytes(SString(finding.format())).cStr());
  return findings.empty() ? 0 : 1;
}

// args has no program name, and each command gets the whole list, so args[1] is its first operand.
int run(const std::vector<std::string> &args) {
  if (args.empty())
    usageError("no command (try qgpack --help)");
  if (args[0] == "--help") {
    printHelp();
    return 0;
  }
  if (args[0] == "--version") {
    // QG_VERSION comes from the build as a string.
    std::printf("qgpack %s\n", QG_VERSION);
    return 0;
  }
  if (args[0] == "create")
    return runCreate(args);
  if (args[0] == "list")
    return runList(args);
  if (args[0] == "verify")
    return runVerify(args);
  if (args[0] == "check")
    return runCheck(args);
  usageError("unknown command: " + args[0]);
}
} // namespace

int main(int argc, char **argv) {
  // argv[0] is skipped.
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return run(args);
  } catch (const UsageError &e) {
    std::fprintf(stderr, "qgpack: %s\n", e.message.c_str());
    return 2;
  } catch (const LauncherException &e) {
    std::fprintf(stderr, "qgpack: %s\n", e.getMessage().cStr());
    return 1;
  }
}
