// Tests of the launcher file: index reading and logging, roles of embedded and named files,
// extraction of single entries and of the whole payload.
#include "payload/LauncherFile.h"

#include "base/LauncherException.h"
#include "native/launcher/linux/MessageCatalog.h"
#include "tests/payload/PayloadTestSupport.h"
#include "tests/support/LauncherFileBuilder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {
using launcherformat::IndexRecord;

// Expected text of ERR_DISK_SPACE. Every write failure checked below ends with it, after "Error
// writing file = " and the error number, if there is one.
const std::string kNoSpaceText = " There may not be enough temporary disk space. Try using "
                                 "-qg:tempdir to use a temporary directory on a partition with "
                                 "more disk space.";

// The same seed always gives the same bytes, so a failing size can be repeated. Only the low eight
// bits of each generator output are kept.
std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char &c : bytes)
    c = static_cast<char>(generator() & 0xFFu);
  return bytes;
}

// The names are sorted so that comparisons do not depend on the order the directory returns them
// in. directory_iterator never yields "." or "..", so an empty result means the directory holds
// nothing.
std::vector<std::string> directoryNames(const std::string &path) {
  std::vector<std::string> names;
  for (const auto &item : std::filesystem::directory_iterator(path))
    names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Limits the size of files this process writes, for the time it lives; a write past the
// limit fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
  // The current limits are saved before anything changes so the destructor can put them back.
  // SIGXFSZ is ignored before the new soft limit takes effect, so no write in between can end the
  // process. The hard maximum is kept as it was, which lets the destructor raise the soft limit
  // again.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;
  // The limit is restored before the handler, so no write can reach SIGXFSZ while it is still
  // ignored under the lowered limit.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previousHandler_);
  }

private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

// Returns the permission bits, including setuid, setgid and sticky, with the file type bits masked
// off. This lets the result be compared directly with 0755 or 0644.
unsigned modeOf(const std::string &path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777u;
}

// Fixture with one LauncherFile. Every helper points it at a file in the test directory. Tests
// that need several independent files, or a clean unread state per case, make local LauncherFile
// objects instead.
class LauncherFileTest : public PayloadTest {
protected:
  // A launcher file in the test directory, and a LauncherFile reading it.
  LauncherFile &open(const LauncherFileBuilder &builder) {
    // builder.write returns the path it wrote, so the member reads exactly what the builder
    // produced.
    return openPath(builder.write(dir.file("setup.bin")));
  }
  // Writes bytes exactly as given, for layouts the builder cannot produce, such as broken trailers
  // or refused names.
  LauncherFile &openRaw(const std::string &bytes) {
    writeFile(dir.file("setup.bin"), bytes);
    return openPath(dir.file("setup.bin"));
  }
  // Only sets the path. Nothing is read until readIndex is called, so a test can still change the
  // file or apply an input file first.
  LauncherFile &openPath(const std::string &path) {
    launcherFile.setLauncherPath(SString(path));
    return launcherFile;
  }
  // Turns a LauncherException into its message so tests can compare texts. Returns "no error" when
  // nothing is thrown. Exceptions of any other type pass through and fail the test.
  std::string readIndexError(bool parseTagEntries = true) {
    try {
      launcherFile.readIndex(parseTagEntries);
    } catch (const LauncherException &e) {
      return e.getMessage().str();
    }
    return "no error";
  }
  // Same pattern as readIndexError, for a single extractEntry call into the given directory.
  std::string extractError(const FileIndexEntry &entry, const std::string &directory) {
    try {
      launcherFile.extractEntry(entry, SString(directory));
    } catch (const LauncherException &e) {
      return e.getMessage().str();
    }
    return "no error";
  }

  LauncherFile launcherFile;
};
} // namespace

// --- The file index ---------------------------------------------------------------------

TEST_F(LauncherFileTest, FileWithoutIdentificationHasAnEmptyIndexAndLogsNothing) {
  // The text is longer than the nine bytes a type byte and trailer take, yet carries no launcher
  // identification. readIndex must treat it as an empty index, not a broken one.
  openRaw("just an ordinary executable, long enough for a trailer");
  EXPECT_EQ(readIndexError(), "no error");
  EXPECT_TRUE(launcherFile.isIndexRead());
  EXPECT_EQ(launcherFile.getEntryCount(), 0);
  // With no entries there is nothing to log, so no "file type: " line appears.
  EXPECT_EQ(logText().find("file type: "), std::string::npos);

  // The index is read once: a second call does not look at the file again.
  LauncherFileBuilder()
      .add(FILE_INSTRUCTIONS, "inst.txt", "INSTRUCTIONS: x\n")
      .write(dir.file("setup.bin"));
  // The file now holds an instructions entry, but the count stays zero. This shows readIndex
  // returns at once once isIndexRead is true.
  launcherFile.readIndex(true);
  EXPECT_EQ(launcherFile.getEntryCount(), 0);
}

// Each case must fail with the reader's own text and leave the index unread. A missing file gets
// the open error plus the system's text.
TEST_F(LauncherFileTest, UnreadableOrBrokenFilesRaiseTheReadersText) {
  IndexRecord record;
  record.name = "x";
  IndexRecord badType = record;
  badType.type = 8;
  const std::string stub = "STUB";
  std::string beyond = stub;
  // The trailer's arguments place the index, as the case label says, far past the end of the
  // four-byte stub.
  launcherformat::appendTrailer(beyond, 1, 0x00FFFFFFu);
  struct Case {
    const char *label;
    std::string bytes;
    const char *message;
  };
  // "1234567" is seven bytes, two short of the nine-byte type byte and trailer shown in
  // ReadsTheLauncherTypeByteInFrontOfTheTrailer.
  const Case cases[] = {
      {"shorter than the trailer", "1234567", "Invalid launcher format."},
      {"index offset beyond the end", beyond, "Unable to read the file count."},
      {"type byte 8", rawLauncherFile(stub, rawIndex(1, rawRecord(badType))),
       "Invalid file type in file index."},
      // The second entry runs into the trailer: its type is the launcher type byte, its id
      // and length come from the trailer, and its offset from beyond the end.
      {"entry cut by the end of the file", rawLauncherFile(stub, rawIndex(2, rawRecord(record))),
       "Unable to load offset to file bytes."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh reader per case, because a reader reads its index only once and this one must start
    // unread for every layout.
    LauncherFile fresh;
    writeFile(dir.file("broken.bin"), c.bytes);
    fresh.setLauncherPath(SString(dir.file("broken.bin")));
    try {
      fresh.readIndex(true);
      ADD_FAILURE() << "no error";
    } catch (const LauncherException &e) {
      EXPECT_EQ(e.getMessage(), c.message);
    }
    // After any of these failures the index counts as unread.
    EXPECT_FALSE(fresh.isIndexRead());
  }

  openPath(dir.file("missing.bin"));
  EXPECT_EQ(readIndexError(), "Cannot open launcher file. No such file or directory");
  EXPECT_FALSE(launcherFile.isIndexRead());
}

// The first record is valid and the second has type 9. Reading stops with an error, but the entry
// read before it is kept and can be found.
TEST_F(LauncherFileTest, EntriesBeforeAFailedEntryStay) {
  IndexRecord first;
  first.type = FILE_VERIFY_ARCHIVE;
  first.id = 7;
  first.name = "Verify.jar";
  IndexRecord bad;
  bad.type = 9;
  openRaw(rawLauncherFile("STUB", rawIndex(2, rawRecord(first) + rawRecord(bad))));
  EXPECT_EQ(readIndexError(), "Invalid file type in file index.");
  ASSERT_EQ(launcherFile.getEntryCount(), 1);
  EXPECT_EQ(launcherFile.getEntry(0)->getId(), 7u);
}

// Counts of 0, 2^31 and 2^32-1 all read without error and give no entries. The log afterwards has
// no entry lines for any of them.
TEST_F(LauncherFileTest, CountsOfTwoToTheThirtyFirstAndAboveGiveNoEntries) {
  for (std::uint32_t count : {0u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    LauncherFile fresh;
    writeFile(dir.file("count.bin"), rawLauncherFile("STUB", rawIndex(count)));
    fresh.setLauncherPath(SString(dir.file("count.bin")));
    fresh.readIndex(true);
    EXPECT_TRUE(fresh.isIndexRead());
    EXPECT_EQ(fresh.getEntryCount(), 0);
  }
  EXPECT_EQ(logText().find("file type: "), std::string::npos);
}

// Each entry is logged as five lines: type, then id, length, offset and name indented by two
// spaces. An empty name leaves "file name: " with nothing after it. The 4747-byte stub keeps both
// entries inside the file: 4096+650 = 4746, and 4746+1 = 4747.
TEST_F(LauncherFileTest, LogsEveryEntryAsOnePlainFiveLineEntry) {
  IndexRecord verify;
  verify.type = FILE_VERIFY_ARCHIVE;
  verify.id = 1;
  verify.length = 650;
  verify.offset = 4096;
  verify.name = "Verify.jar";
  // A name the packager refuses, but an index may still hold it.
  IndexRecord unnamed;
  unnamed.type = FILE_APPLICATION_ARCHIVE;
  unnamed.id = 9;
  unnamed.length = 1;
  unnamed.offset = 4746;
  openRaw(
      rawLauncherFile(std::string(4747, 'S'), rawIndex(2, rawRecord(verify) + rawRecord(unnamed))));
  // Logging happens even when tag entries are not parsed.
  launcherFile.readIndex(false);
  const std::string log = logText();
  const std::string expected = "file type: 5\n"
                               "  file id: 1\n"
                               "  length: 650\n"
                               "  offset: 4096\n"
                               "  file name: Verify.jar\n"
                               "file type: 6\n"
                               "  file id: 9\n"
                               "  length: 1\n"
                               "  offset: 4746\n"
                               "  file name: \n";
  // Only the tail is compared, since earlier steps may already have written lines to the log.
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
  // An empty name is logged like any other, with no warning.
  EXPECT_EQ(log.find("WARNING"), std::string::npos);
}

// Two entries share id 4. findEntryById returns the first in index order, and an id no entry has
// gives null. getEntry returns null for positions below zero and at or past the count.
TEST_F(LauncherFileTest, LooksUpEntriesByPositionAndById) {
  open(LauncherFileBuilder()
           .launcherType(0)
           .add(FILE_CLASSPATH_ARCHIVE, 4, "first.jar", "1")
           .add(FILE_CLASSPATH_ARCHIVE, 4, "second.jar", "2")
           .add(FILE_LAUNCHER, 5, "qglaunch", "3"));
  launcherFile.readIndex(false);
  ASSERT_EQ(launcherFile.getEntryCount(), 3);
  EXPECT_EQ(launcherFile.getEntry(-1), nullptr);
  EXPECT_EQ(launcherFile.getEntry(3), nullptr);
  EXPECT_EQ(launcherFile.getEntry(2)->getName(), "qglaunch");
  EXPECT_EQ(launcherFile.findEntryById(4)->getName(), "first.jar");
  EXPECT_EQ(launcherFile.findEntryById(6), nullptr);
}

// readLauncherType reads the byte in front of the eight trailer bytes. It gives -1 when the file
// cannot be opened or holds fewer than nine bytes.
TEST_F(LauncherFileTest, ReadsTheLauncherTypeByteInFrontOfTheTrailer) {
  struct Case {
    const char *label;
    std::string bytes;
    int type;
  };
  // One type byte plus two u32 fields makes exactly nine bytes, so the type read is 'T'.
  std::string typeOnly = "T";
  launcherformat::appendU32(typeOnly, 0);
  launcherformat::appendU32(typeOnly, 0);
  const Case cases[] = {
      {"type 0", rawLauncherFile("STUB", rawIndex(0), 0), 0},
      {"type 2", rawLauncherFile("STUB", rawIndex(0), 2), 2},
      {"type 255", rawLauncherFile("STUB", rawIndex(0), 255), 255},
      {"exactly 9 bytes", typeOnly, 'T'},
      {"8 bytes", std::string(8, '\1'), -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(dir.file("typed.bin"), c.bytes);
    EXPECT_EQ(readLauncherType(SString(dir.file("typed.bin"))), c.type);
  }
  EXPECT_EQ(readLauncherType(SString(dir.file("missing.bin"))), -1);
}

// --- Roles of embedded and named files ----------------------------------------------------

TEST_F(LauncherFileTest, EmbeddedTagFilesTakeTheirRoles) {
  // With parsing on, each tag entry fills its role. JVM files are kept in index order, even when
  // other entries stand between them.
  open(LauncherFileBuilder()
           .add(FILE_INSTRUCTIONS, "inst.txt", "INSTRUCTIONS:\n  INITIALIZE_UI\n/:\n")
           .add(FILE_JVM, "a.jvm", "DESC: first\n")
           .add(FILE_LAUNCH_SCRIPT, "launch.txt", "DESC: My Product\n")
           .add(FILE_APPLICATION_ARCHIVE, "app.jar", "no tag file: at all")
           .add(FILE_JVM, "b.jvm", "DESC: second\n"));
  launcherFile.readIndex(true);
  EXPECT_NE(launcherFile.getInstructions(), nullptr);
  const JVMFilePtrDeque &jvms = launcherFile.getJVMFiles().getJVMFiles();
  // The archive's bytes are not parsed, so both JVM descriptions come from their own entries.
  ASSERT_EQ(jvms.count(), 2);
  EXPECT_EQ(jvms.get(0)->getDescription(), "first");
  EXPECT_EQ(jvms.get(1)->getDescription(), "second");
  ASSERT_NE(launcherFile.getLaunchScript(), nullptr);
  EXPECT_EQ(launcherFile.getLaunchScript()->getDescription(), "My Product");
  // The title comes from the launch script's DESC value.
  EXPECT_EQ(getTitle(), "My Product");
  // A non-tag entry gets no TagFile, even with parsing on.
  EXPECT_EQ(launcherFile.getEntry(3)->getTagFile(), nullptr);
  EXPECT_TRUE(launcherFile.areJVMFilesGiven());
}

// With parseTagEntries false, even content that is not valid tag syntax reads without error. No
// role is filled and no entry gets a TagFile.
TEST_F(LauncherFileTest, ExtractOptionReadsTheIndexWithoutParsing) {
  open(LauncherFileBuilder().add(FILE_INSTRUCTIONS, "inst.txt", "no colon here\n"));
  EXPECT_EQ(readIndexError(/*parseTagEntries=*/false), "no error");
  EXPECT_EQ(launcherFile.getEntry(0)->getTagFile(), nullptr);
  EXPECT_EQ(launcherFile.getInstructions(), nullptr);
}

// The syntax error names the entry by its embedded name and line number. It gets no "Error loading
// ..." prefix, unlike named files in NamedFilesThatFailCarryTheRolesText. A failed parse leaves
// the index unread.
TEST_F(LauncherFileTest, SyntaxErrorsOfEmbeddedFilesAreNotWrapped) {
  open(LauncherFileBuilder().add(FILE_INSTRUCTIONS, "inst.txt", "INSTRUCTIONS: x\nno colon\n"));
  EXPECT_EQ(readIndexError(),
            "Syntax error in inst.txt at line 2 ==> Missing colon at the end of the tag name.");
  EXPECT_FALSE(launcherFile.isIndexRead());
}

TEST_F(LauncherFileTest, InputFileRolesComeFirstAndThePayloadFillsTheRest) {
  writeFile(dir.file("disk.jvm"), "DESC: from disk\n");
  writeFile(dir.file("disk-launch.txt"), "DESC: Disk Product\n");
  open(LauncherFileBuilder()
           .add(FILE_INSTRUCTIONS, "inst.txt", "INSTRUCTIONS: x\n")
           .add(FILE_JVM, "a.jvm", "DESC: embedded\n")
           .add(FILE_LAUNCH_SCRIPT, "launch.txt", "DESC: Embedded Product\n"));
  // applyInputFile runs before readIndex, so the roles it names are already taken when the payload
  // is read.
  TagFile input;
  input.setValue("LAUNCHSCRIPT", SString(dir.file("disk-launch.txt")));
  input.setValue("JVM", SString(dir.file("disk.jvm")));
  input.setValue("VERIFY_CLASSPATH", "verify.jar");
  input.setValue("VERIFY_CLASS_NAME", "Verify");
  input.setValue("UI_TITLE", "Input Title");
  // JVM and LAUNCHSCRIPT name files on disk. Those win over the payload's embedded ones, while the
  // unnamed instructions role is still filled from the payload.
  launcherFile.applyInputFile(input);
  launcherFile.readIndex(true);

  const JVMFilePtrDeque &jvms = launcherFile.getJVMFiles().getJVMFiles();
  ASSERT_EQ(jvms.count(), 1);
  EXPECT_EQ(jvms.get(0)->getDescription(), "from disk");
  EXPECT_EQ(launcherFile.getLaunchScript()->getDescription(), "Disk Product");
  // The input file's title came after its launch script, and the payload's was not used.
  EXPECT_EQ(getTitle(), "Input Title");
  // A plain path is made absolute and quoted.
  EXPECT_EQ(launcherFile.getJVMFiles().getVerifyClasspath().str(),
            "\"" + std::filesystem::current_path().string() + "/verify.jar\"");
  // The class name is taken as it is.
  EXPECT_EQ(launcherFile.getJVMFiles().getVerifyClassName(), "Verify");
  // The open role was filled from the payload, and every embedded tag file was parsed.
  EXPECT_NE(launcherFile.getInstructions(), nullptr);
  EXPECT_NE(launcherFile.getEntry(1)->getTagFile(), nullptr);
  EXPECT_NE(launcherFile.getEntry(2)->getTagFile(), nullptr);
}

// Without a LAUNCHSCRIPT in the input file, the payload's launch script DESC replaces UI_TITLE
// once the index is read. A VERIFY_CLASSPATH with no VERIFY_CLASS_NAME leaves the verify classpath
// empty.
TEST_F(LauncherFileTest, PayloadTitleReplacesUiTitleWithoutANamedLaunchScript) {
  open(LauncherFileBuilder().add(FILE_LAUNCH_SCRIPT, "launch.txt", "DESC: Embedded Product\n"));
  TagFile input;
  input.setValue("UI_TITLE", "Input Title");
  input.setValue("VERIFY_CLASSPATH", "verify.jar"); // without a class name: not used
  launcherFile.applyInputFile(input);
  EXPECT_EQ(getTitle(), "Input Title");
  launcherFile.readIndex(true);
  EXPECT_EQ(getTitle(), "Embedded Product");
  EXPECT_TRUE(launcherFile.getJVMFiles().getVerifyClasspath().isEmpty());
}

// A plain path is resolved against the current directory and wrapped in double quotes, with spaces
// kept inside. An absolute path is only quoted. A value that arrives already quoted is kept
// unchanged.
TEST_F(LauncherFileTest, AVerifyClasspathMayBeAPlainPathOrAQuotedClassPath) {
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    const char *value;
    std::string classpath;
  };
  const Case cases[] = {
      {"verify.jar", "\"" + here + "/verify.jar\""},
      {"lib/my verify.jar", "\"" + here + "/lib/my verify.jar\""},
      {"/opt/q/Verify.jar", "\"/opt/q/Verify.jar\""},
      // Written in doubled quotes it arrives quoted, and stays as it is.
      {"\"/opt/q/a.jar:/opt/q/b.jar\"", "\"/opt/q/a.jar:/opt/q/b.jar\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    // No launcher path is set: applyInputFile works from the input file alone.
    LauncherFile fresh;
    TagFile input;
    input.setValue("VERIFY_CLASSPATH", c.value);
    input.setValue("VERIFY_CLASS_NAME", "Verify");
    fresh.applyInputFile(input);
    EXPECT_EQ(fresh.getJVMFiles().getVerifyClasspath().str(), c.classpath);
  }
}

// An empty JVM value still counts as given. It keeps the payload's JVM files out of the JVM list,
// though the embedded JVM entry is still parsed.
TEST_F(LauncherFileTest, AnEmptyJvmValueSettlesTheJvmFiles) {
  open(LauncherFileBuilder().add(FILE_JVM, "a.jvm", "DESC: embedded\n"));
  TagFile input;
  input.setValue("JVM", "");
  launcherFile.applyInputFile(input);
  EXPECT_TRUE(launcherFile.areJVMFilesGiven());
  launcherFile.readIndex(true);
  EXPECT_EQ(launcherFile.getJVMFiles().getJVMFiles().count(), 0);
  EXPECT_NE(launcherFile.getEntry(0)->getTagFile(), nullptr);
}

// A named file that cannot be loaded or parsed raises the role's text with the reader's text
// joined directly after it, with no space. For example: "Error loading JVM file." followed by
// "Syntax error in ...".
TEST_F(LauncherFileTest, NamedFilesThatFailCarryTheRolesText) {
  writeFile(dir.file("bad.txt"), "no colon\n");
  const std::string missing = dir.file("missing.txt");
  const std::string bad = dir.file("bad.txt");
  const std::string syntax =
      "Syntax error in " + bad + " at line 1 ==> Missing colon at the end of the tag name.";
  struct Case {
    const char *tag;
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {"INSTRUCTIONS", missing,
       "Error loading instructions file.Unable to load input file: " + missing},
      {"INSTRUCTIONS", bad, "Error loading instructions file." + syntax},
      {"LAUNCHSCRIPT", missing,
       "Error loading launch script.Unable to load input file: " + missing},
      {"JVM", bad, "Error loading JVM file." + syntax},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.path);
    LauncherFile fresh;
    TagFile input;
    input.setValue(c.tag, SString(c.path));
    try {
      fresh.applyInputFile(input);
      ADD_FAILURE() << "no error";
    } catch (const LauncherException &e) {
      EXPECT_EQ(e.getMessage().str(), c.message);
    }
  }
}

// The returned TagFile is used and not freed here. A file that cannot be loaded raises a
// LauncherException.
TEST_F(LauncherFileTest, LoadTagFileOwnsWhatItReadsAndKeepsNothingOnFailure) {
  writeFile(dir.file("a.txt"), "KEY: value\n");
  TagFile *tagFile = launcherFile.loadTagFile(SString(dir.file("a.txt")));
  ASSERT_NE(tagFile, nullptr);
  EXPECT_EQ(tagFile->getValue("KEY"), "value");
  EXPECT_THROW(launcherFile.loadTagFile(SString(dir.file("none.txt"))), LauncherException);
}

// --- Extraction ---------------------------------------------------------------------------

TEST_F(LauncherFileTest, ExtractsIntoTheNamedDirectoryWithOneSeparator) {
  // Extraction joins directory and name with exactly one '/'. A trailing slash is not doubled, and
  // an empty directory gives the bare name, relative to the current directory.
  open(LauncherFileBuilder().add(FILE_APPLICATION_ARCHIVE, "app.jar", "archive bytes"));
  launcherFile.readIndex(false);
  const FileIndexEntry &entry = *launcherFile.getEntry(0);
  ::mkdir(dir.file("out").c_str(), 0755);
  struct Case {
    std::string directory;
    std::string path;
  };
  const Case cases[] = {
      {dir.file("out"), dir.file("out") + "/app.jar"},
      {dir.file("out") + "/", dir.file("out") + "/app.jar"},
      {"", "app.jar"},
  };
  // The working directory is out, so the bare "app.jar" of the empty-directory case lands in out
  // as well.
  WorkingDirectory inside(dir.file("out"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.directory);
    ::unlink(dir.file("out/app.jar").c_str());
    EXPECT_EQ(launcherFile.extractEntry(entry, SString(c.directory)).str(), c.path);
    EXPECT_EQ(readFile(dir.file("out/app.jar")), "archive bytes");
  }
}

// The copy goes in large ranges, but the console shows what copying block by block shows:
// one step of 1 per block of 61439 bytes, the last one short, rows broken where they were.
// Sizes around the block, the page and the copy range, at an entry offset on a page
// boundary and at one off it; and writes that fail, whose block still counts.
TEST_F(LauncherFileTest, ExtractionShowsOneProgressStepPerBlockWhateverTheRanges) {
  // kBlock is the progress block size. kRange is 16 MiB, the copy range the header comment refers
  // to.
  constexpr std::size_t kBlock = 61439;
  constexpr std::size_t kRange = std::size_t{16} << 20;
  // Flushes and rewinds the stream so everything written to it so far is read back as one string.
  const auto textOf = [](std::FILE *file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
      text += static_cast<char>(c);
    return text;
  };
  // What a fresh console shows after that many steps of 1.
  const auto dotsOfBlocks = [&](std::size_t blocks) {
    // The reference output comes from the same console code, reset on its own temporary file, with
    // one stepProgress(1) per block.
    const UniqueFile reference(std::tmpfile());
    resetConsoleForTesting(reference.get(), stdin);
    for (std::size_t i = 0; i < blocks; ++i)
      stepProgress(1);
    return textOf(reference.get());
  };
  // Extracts the only entry of the launcher file at path into directory on a fresh console;
  // what the console showed and the error text, if any.
  const auto extract = [&](const std::string &path, const std::string &directory,
                           std::string *extracted) {
    // Each call uses a new LauncherFile and a new console file, so neither the index nor progress
    // output carries over between sizes.
    LauncherFile file;
    file.setLauncherPath(SString(path));
    file.readIndex(false);
    const UniqueFile shown(std::tmpfile());
    resetConsoleForTesting(shown.get(), stdin);
    std::string message;
    try {
      const SString out = file.extractEntry(*file.getEntry(0), SString(directory));
      if (extracted)
        *extracted = readFile(out.str());
    } catch (const LauncherException &e) {
      message = e.getMessage().str();
    }
    return std::make_pair(textOf(shown.get()), message);
  };
  ::mkdir(dir.file("out").c_str(), 0755);

  // Sizes around a page (4096), a block and a copy range. For example, 35*kBlock+1 needs 36 steps
  // and kRange needs 274, since 273*61439 = 16772847 falls 4369 bytes short of 16777216. Size 0
  // needs none.
  const std::size_t sizes[] = {0,          1,      4095,       4096,           4097,
                               kBlock - 1, kBlock, kBlock + 1, 2 * kBlock,     35 * kBlock + 1,
                               kRange - 1, kRange, kRange + 1, kRange + kBlock};
  // One buffer serves every size. Each entry takes a prefix of it, up to the largest size,
  // kRange+kBlock.
  const std::string bytes = randomBytes(kRange + kBlock, 1);
  for (const std::size_t stubSize : {std::size_t{4096}, std::size_t{4099}}) {
    for (const std::size_t size : sizes) {
      SCOPED_TRACE("stub " + std::to_string(stubSize) + ", entry " + std::to_string(size));
      const std::string content = bytes.substr(0, size);
      const std::string path = LauncherFileBuilder()
                                   .stub(std::string(stubSize, 's'))
                                   .add(FILE_APPLICATION_ARCHIVE, "app.jar", content)
                                   .write(dir.file("setup.bin"));
      std::string extracted;
      const auto [shown, message] = extract(path, dir.file("out"), &extracted);
      EXPECT_EQ(message, "");
      EXPECT_TRUE(extracted == content);
      // Rounds up: one step per started block, so a last partial block still counts as one step.
      EXPECT_EQ(shown, dotsOfBlocks((size + kBlock - 1) / kBlock));
    }
  }

  // A write that fails counts the block it failed in, as the copy of that block did; also
  // where the kernel cannot copy between the file systems and the bytes go through memory.
  struct Failure {
    rlim_t limit;
    std::size_t blocks;
  };
  // A limit of 4096 stops the write inside the first block. 100000 falls between 61439 and 122878,
  // in the second block. 2*kBlock allows exactly two blocks, so the failing byte is the first of
  // the third.
  const Failure failures[] = {{4096, 1}, {100000, 2}, {2 * kBlock, 3}};
  const std::string path = LauncherFileBuilder()
                               .add(FILE_APPLICATION_ARCHIVE, "app.jar", randomBytes(4 * kBlock, 3))
                               .write(dir.file("setup.bin"));
  ::mkdir(dir.file("failed").c_str(), 0755);
  std::vector<std::string> directories = {dir.file("failed")};
  // /dev/shm is added only when it lies on a different device from the test directory. Only then
  // does the copy have to cross file systems.
  struct stat here {
  }, memory{};
  std::optional<TempDir> inMemory;
  if (::stat(dir.path().c_str(), &here) == 0 && ::stat("/dev/shm", &memory) == 0 &&
      here.st_dev != memory.st_dev) {
    inMemory.emplace(TempDir::in("/dev/shm"));
    directories.push_back(inMemory->path());
  }
  for (const std::string &directory : directories) {
    for (const Failure &failure : failures) {
      SCOPED_TRACE(directory + ", limit " + std::to_string(failure.limit));
      std::pair<std::string, std::string> result;
      {
        FileSizeLimit limit(failure.limit);
        result = extract(path, directory, nullptr);
      }
      // 27 is EFBIG on Linux, the errno of a write past RLIMIT_FSIZE.
      EXPECT_EQ(result.second, "Error writing file = 27" + kNoSpaceText);
      EXPECT_EQ(result.first, dotsOfBlocks(failure.blocks));
      // A failed extraction leaves neither the file nor a temporary file in the directory.
      EXPECT_TRUE(directoryNames(directory).empty());
    }
  }
  // Points the console back at the fixture's stream so later output goes where the fixture
  // expects.
  resetConsoleForTesting(console.get(), stdin);
}

// A launcher cut short (an interrupted download) must not pass for a good one: an entry
// whose bytes are missing is refused when it is used, and nothing is written for it.
TEST_F(LauncherFileTest, EntriesBeyondTheEndOfTheFileAreRefusedWhenUsed) {
  IndexRecord archive;
  archive.type = FILE_APPLICATION_ARCHIVE;
  archive.name = "app.jar";
  archive.length = 100000;
  // The entry starts two bytes before the end of the eight-byte stub and claims 100000 bytes, so
  // most of its bytes lie past the end of the file.
  archive.offset = 6; // inside the stub "STUBSTUB"
  IndexRecord script = archive;
  script.type = FILE_INSTRUCTIONS;
  script.name = "inst.txt";
  openRaw(rawLauncherFile("STUBSTUB", rawIndex(2, rawRecord(archive) + rawRecord(script))));
  // Listing the index is no use of the entries.
  EXPECT_EQ(readIndexError(/*parseTagEntries=*/false), "no error");
  // Extraction checks the entry's range against the file and refuses, naming the entry, before
  // anything is created.
  EXPECT_EQ(extractError(*launcherFile.getEntry(0), dir.path()),
            "The launcher file is damaged or incomplete: the embedded file app.jar lies beyond "
            "its end.");
  EXPECT_FALSE(std::filesystem::exists(dir.file("app.jar")));

  // With parsing on, reading the index itself must read the instructions entry's bytes, so
  // readIndex fails with the same damage text.
  LauncherFile parsed;
  parsed.setLauncherPath(SString(dir.file("setup.bin")));
  try {
    parsed.readIndex(/*parseTagEntries=*/true);
    ADD_FAILURE() << "no error";
  } catch (const LauncherException &e) {
    EXPECT_EQ(e.getMessage(), "The launcher file is damaged or incomplete: the embedded file "
                              "inst.txt lies beyond its end.");
  }
  // The refused entry fills no role.
  EXPECT_EQ(parsed.getInstructions(), nullptr);
}

TEST_F(LauncherFileTest, InstallersAndLaunchersAreMadeExecutable) {
  // Sets umask 022 so the expected modes are exactly 0755 and 0644. The mask in force before is
  // put back at the end.
  const mode_t savedMask = ::umask(022);
  LauncherFileBuilder builder;
  // Adds one entry of every type from FILE_CLASSPATH_ARCHIVE through FILE_LAUNCHER, each named
  // after its type number.
  for (int type = FILE_CLASSPATH_ARCHIVE; type <= FILE_LAUNCHER; ++type)
    builder.add(static_cast<FileType>(type), "file" + std::to_string(type), "#!/bin/sh\n");
  open(builder);
  launcherFile.readIndex(false);
  for (const FileIndexEntry &entry : launcherFile.getEntries()) {
    SCOPED_TRACE(entry.getType());
    const SString path = launcherFile.extractEntry(entry, SString(dir.path()));
    // Only JVM installers and launchers get execute bits.
    const bool program = entry.getType() == FILE_JVM_INSTALLER || entry.getType() == FILE_LAUNCHER;
    EXPECT_EQ(modeOf(path.str()), program ? 0755u : 0644u);
  }
  ::umask(savedMask);
}

TEST_F(LauncherFileTest, RefusesNamesThatLeaveTheDirectoryOrTheInputFile) {
  // A NUL byte would cut the name short when the file is created; a line feed would break
  // the input.tag that names the file.
  // The line feed comes last: the index reader ends a name after it, and the byte after
  // it is then read as the compressed byte.
  const std::string names[] = {
      "", ".", "..", "a/b", "../escape", "/etc/pw", "d/", std::string("a\0b", 3), "a\nb"};
  // Every refused name becomes its own record, so the index holds one entry per name.
  std::string records;
  for (const std::string &name : names) {
    IndexRecord record;
    record.type = FILE_APPLICATION_ARCHIVE;
    record.name = name;
    records += rawRecord(record);
  }
  // The loop below checks that the reader kept every record, even those with names extraction
  // refuses.
  openRaw(rawLauncherFile("STUB", rawIndex(std::size(names), records)));
  launcherFile.readIndex(false);
  ::mkdir(dir.file("out").c_str(), 0755);
  ASSERT_EQ(launcherFile.getEntryCount(), static_cast<int>(std::size(names)));
  for (int i = 0; i < launcherFile.getEntryCount(); ++i) {
    SCOPED_TRACE(i);
    // A name with a line feed is read only up to it, as the index reader does.
    const std::string read = names[i] == "a\nb" ? "a\n" : names[i];
    EXPECT_EQ(extractError(*launcherFile.getEntry(i), dir.file("out")),
              "Invalid embedded file name: " + read);
  }
  // No refused name created anything in out.
  EXPECT_TRUE(directoryNames(dir.file("out")).empty());
}

// The current directory is the user's: extraction writes nothing at all when a name is
// taken by anything (a file, a link, a dangling link, a FIFO, a directory), appears twice, is
// the input file's or hidden; and nothing that was there changes.
TEST_F(LauncherFileTest, ExtractAllWritesNothingWhenANameIsTakenOrNotAllowed) {
  // victim lies outside out. A write followed through a link would change its file or add a name
  // to it, which the last checks would catch.
  const std::string out = dir.file("out");
  const std::string victim = dir.file("victim");
  ::mkdir(victim.c_str(), 0755);
  writeFile(victim + "/file", "precious");
  // Puts one kind of object at a path. writeFile leaves made at 0, so only the system calls can
  // report a failure here.
  const auto makeIn = [&](const char *kind, const std::string &path) {
    const std::string what = kind;
    int made = 0;
    if (what == "file") {
      writeFile(path, "mine");
    } else if (what == "link") {
      made = ::symlink((victim + "/file").c_str(), path.c_str());
    } else if (what == "dangling link") {
      made = ::symlink((victim + "/created").c_str(), path.c_str());
    } else if (what == "fifo") {
      made = ::mkfifo(path.c_str(), 0644);
    } else if (what == "directory") {
      made = ::mkdir(path.c_str(), 0755);
    }
    EXPECT_EQ(made, 0) << path;
  };
  struct Case {
    const char *label;
    std::vector<std::string> names;
    const char *takenKind;
    std::string taken;
    std::string message;
  } cases[] = {
      {"file",
       {"a.jar", "app.jar"},
       "file",
       "app.jar",
       "Nothing was extracted: app.jar already exists"},
      {"link",
       {"app.jar", "b.jar"},
       "link",
       "app.jar",
       "Nothing was extracted: app.jar already exists"},
      {"dangling link",
       {"app.jar"},
       "dangling link",
       "app.jar",
       "Nothing was extracted: app.jar already exists"},
      {"fifo", {"app.jar"}, "fifo", "app.jar", "Nothing was extracted: app.jar already exists"},
      {"directory",
       {"first.jar", "app.jar"},
       "directory",
       "app.jar",
       "Nothing was extracted: app.jar already exists"},
      {"input file there",
       {"app.jar"},
       "file",
       "input.tag",
       "Nothing was extracted: input.tag already exists"},
      {"names of their own",
       {".bashrc", "app.jar", ".profile", "app.jar", "input.tag"},
       "",
       "",
       "Nothing was extracted: .bashrc begins with a dot; .profile begins with a dot; app.jar "
       "appears twice in the payload; input.tag is the name of the input file written beside"},
      {"a name outside", {"app.jar", "../up.jar"}, "", "", "Invalid embedded file name: ../up.jar"},
  };
  // out is rebuilt for every case, so what one case made cannot satisfy or block the next.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(out);
    ::mkdir(out.c_str(), 0755);
    std::string records;
    for (const std::string &name : c.names) {
      IndexRecord record;
      record.type = FILE_APPLICATION_ARCHIVE;
      record.name = name;
      records += rawRecord(record);
    }
    LauncherFile file;
    const std::string path = dir.file("names.bin");
    writeFile(path, rawLauncherFile("STUB",
                                    rawIndex(static_cast<std::uint32_t>(c.names.size()), records)));
    file.setLauncherPath(SString(path));
    file.readIndex(false);
    // An empty kind means nothing is placed in out. The refusal must then come from the names
    // alone.
    if (*c.takenKind)
      makeIn(c.takenKind, out + "/" + c.taken);
    // Snapshot of out after the taken name was placed. Afterwards out must hold exactly these
    // names.
    const std::vector<std::string> before = directoryNames(out);
    WorkingDirectory inside(out);
    try {
      file.extractAll();
      ADD_FAILURE() << "no error";
    } catch (const LauncherException &e) {
      // Every problem with the names is reported in one message, separated by "; ", after "Nothing
      // was extracted: ". A name outside the directory gives the invalid-name text instead.
      EXPECT_EQ(e.getMessage().str(), c.message);
    }
    EXPECT_EQ(directoryNames(out), before);
    // Neither link led to a write into victim: its file is unchanged and nothing was added to it.
    EXPECT_EQ(readFile(victim + "/file"), "precious");
    EXPECT_EQ(directoryNames(victim), std::vector<std::string>{"file"});
  }
}

// The new file is written under a name of its own first; that name must fit a directory
// entry whenever the entry's name does.
TEST_F(LauncherFileTest, TheLongestNameAFileCanHaveIsExtractedAndReplaced) {
  // 255 bytes is the longest file name most Linux file systems allow in one directory entry.
  const std::string name(255, 'n');
  open(LauncherFileBuilder().add(FILE_APPLICATION_ARCHIVE, name, "archive"));
  launcherFile.readIndex(false);
  const std::string out = dir.file("out");
  ::mkdir(out.c_str(), 0755);
  // A link already holds the name. It must be replaced, not followed: "elsewhere" would otherwise
  // appear in out or the read would fail.
  ASSERT_EQ(::symlink("elsewhere", (out + "/" + name).c_str()), 0);
  EXPECT_EQ(extractError(*launcherFile.getEntry(0), out), "no error");
  // Only the final name remains, so no temporary name is left behind.
  EXPECT_EQ(directoryNames(out), std::vector<std::string>{name});
  EXPECT_EQ(readFile(out + "/" + name), "archive");
}

TEST_F(LauncherFileTest, WritingErrorsCarryTheErrorNumberBetweenTheTwoTexts) {
  // The compressed values make the write fail with no error number. The expected text is the two
  // fixed texts joined directly.
  open(LauncherFileBuilder()
           .add(FILE_APPLICATION_ARCHIVE, "app.jar", "x")
           .compressed(0xFFFFFFFFu, 0xFFFFFFFFu));
  launcherFile.readIndex(false);
  const FileIndexEntry &entry = *launcherFile.getEntry(0);
  // getErrorText gives the fixed texts the extraction message is built from: "Error writing file =
  // " first, then the error number if there is one, then kNoSpaceText.
  EXPECT_EQ(getErrorText(ERR_WRITING_FILE), "Error writing file = ");
  EXPECT_EQ(getErrorText(ERR_DISK_SPACE).str(), kNoSpaceText);
  // No file system has room for four billion files: no number, the texts meet directly.
  EXPECT_EQ(extractError(entry, dir.path()), "Error writing file = " + kNoSpaceText);
  EXPECT_FALSE(std::filesystem::exists(dir.file("app.jar")));

  // 1000 bytes against a 100-byte limit, so the write fails within the first block.
  LauncherFile plain;
  LauncherFileBuilder()
      .add(FILE_APPLICATION_ARCHIVE, "app.jar", std::string(1000, 'x'))
      .write(dir.file("plain.bin"));
  plain.setLauncherPath(SString(dir.file("plain.bin")));
  plain.readIndex(false);
  // A file size limit stops the write (EFBIG) as a full disk would, even for root.
  ::mkdir(dir.file("out").c_str(), 0755);
  std::string message = "no error";
  {
    FileSizeLimit limit(100);
    try {
      plain.extractEntry(*plain.getEntry(0), SString(dir.file("out")));
    } catch (const LauncherException &e) {
      message = e.getMessage().str();
    }
  }
  // The errno sits between the two texts, with no space before the disk space text.
  EXPECT_EQ(message, "Error writing file = 27" + kNoSpaceText);
  // Neither the file nor a half-written one beside it stays.
  EXPECT_TRUE(directoryNames(dir.file("out")).empty());
}

TEST_F(LauncherFileTest, ExtractAllWritesEveryFileAndAMatchingInputFile) {
  // 61439+17 bytes makes the archive span two blocks, the second one short.
  const std::string archive = randomBytes(61439 + 17, 2);
  open(LauncherFileBuilder()
           .add(FILE_INSTRUCTIONS, "inst.txt", "INSTRUCTIONS: x\n")
           .add(FILE_JVM, "a.jvm", "DESC: a\n")
           .add(FILE_APPLICATION_ARCHIVE, "app.jar", archive)
           .add(FILE_JVM, "b.jvm", "DESC: b\n")
           .add(FILE_LAUNCH_SCRIPT, "launch.txt", "DESC: Product\n")
           .add(FILE_JVM_INSTALLER, "installer", "#!/bin/sh\n"));
  // Tag entries are not parsed. extractAll works from the index alone.
  launcherFile.readIndex(false);
  ::mkdir(dir.file("out").c_str(), 0755);
  {
    WorkingDirectory inside(dir.file("out"));
    launcherFile.extractAll();
  }
  // Every entry is written under its own name, and input.tag is written beside them.
  EXPECT_EQ(directoryNames(dir.file("out")),
            (std::vector<std::string>{"a.jvm", "app.jar", "b.jvm", "input.tag", "inst.txt",
                                      "installer", "launch.txt"}));
  EXPECT_EQ(readFile(dir.file("out/inst.txt")), "INSTRUCTIONS: x\n");
  EXPECT_TRUE(readFile(dir.file("out/app.jar")) == archive);
  EXPECT_EQ(readFile(dir.file("out/launch.txt")), "DESC: Product\n");
  // The installer gets execute bits for owner, group and others.
  EXPECT_EQ(modeOf(dir.file("out/installer")) & 0111u, 0111u);
  // input.tag names only tag roles, each with its entry's name after two spaces. Several JVM files
  // go on indented lines under "JVM:", ended by "/:". The archive and installer are not listed.
  EXPECT_EQ(readFile(dir.file("out/input.tag")), "ACTION:  RUN_INSTRUCTIONS\n"
                                                 "INSTRUCTIONS:  inst.txt\n"
                                                 "JVM:\n"
                                                 "  a.jvm\n"
                                                 "  b.jvm\n"
                                                 "/:\n"
                                                 "LAUNCHSCRIPT:  launch.txt\n");
}

// Without an index, extractAll writes only input.tag, holding just the action line.
TEST_F(LauncherFileTest, ExtractAllWithoutIndexWritesOnlyTheAction) {
  openRaw("no index in this file at all");
  launcherFile.readIndex(false);
  ::mkdir(dir.file("out").c_str(), 0755);
  {
    WorkingDirectory inside(dir.file("out"));
    launcherFile.extractAll();
  }
  EXPECT_EQ(directoryNames(dir.file("out")), std::vector<std::string>{"input.tag"});
  EXPECT_EQ(readFile(dir.file("out/input.tag")), "ACTION:  RUN_INSTRUCTIONS\n");
}
