// Tests of the tag-file reader, queries, changes and writer.
#include "tagfile/TagFile.h"

#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every tag as NAME=[v1|v2]; in order, so one string shows names, values and order.
std::string dump(const TagFile &tags) {
  std::string out;
  // Ends each tag with ';' and separates values with '|', so a tag with no values would show as
  // NAME=[]; and the order of tags is visible.
  for (const TagFileEntry &entry : tags.getEntries()) {
    out += entry.getName().str() + "=[";
    bool first = true;
    for (const SString &value : entry.getValues()) {
      out += (first ? "" : "|") + value.str();
      first = false;
    }
    out += "];";
  }
  return out;
}

// Returns only LauncherException messages; any other exception escapes and fails the test.
std::string parseError(TagFile &tags, std::string_view text) {
  try {
    tags.parse(text, "setup.tag");
  } catch (const LauncherException &e) {
    return e.getMessage().str();
  }
  return "no error";
}

// A stream over the given bytes that closes itself.
UniqueFile streamOf(const std::string &bytes) {
  // tmpfile gives a real seekable FILE*. The rewind makes reading start at byte 0, where read's
  // offsets count from.
  UniqueFile file(std::tmpfile());
  std::fwrite(bytes.data(), 1, bytes.size(), file.get());
  std::rewind(file.get());
  return file;
}

class TagFileTest : public ::testing::Test {
protected:
  // Points the log at a file in the test's own directory so a test can assert exactly what was
  // logged. TearDown resets it for the next test.
  void SetUp() override {
    resetLogForTesting();
    setLogFile(SString(logPath().c_str()));
  }
  void TearDown() override { resetLogForTesting(); }
  std::string logPath() const { return dir.file("launch.log"); }
  std::string logText() const { return readFile(logPath()); }

  TempDir dir;
};

TEST_F(TagFileTest, ParsesTheFormat) {
  struct Case {
    const char *text;
    const char *expected;
  };
  // Names and values are trimmed, including a trailing \r. Only the first colon ends a name, so
  // the URL keeps its own colons. A name may be empty. A list with no values leaves no tag at all.
  // Inside a list, blank lines are skipped and "/:" with trailing blanks ends it, while "/:x" is
  // an ordinary value.
  const Case cases[] = {
      {"", ""},
      {"\n   \n\t\r\n", ""},
      {"DESC: My product\n", "DESC=[My product];"},
      {"  URL : http://host:80/x  \r\n", "URL=[http://host:80/x];"},
      {"MY TAG:v", "MY TAG=[v];"},
      {": nameless", "=[nameless];"},
      {"EMPTY:\n/:\n", ""},
      {"L:\n  one\n\n  two words\n   /:  \r\nNEXT: 1", "L=[one|two words];NEXT=[1];"},
      {"L:\n/:x\n/:", "L=[/:x];"},
      // A tag defined again replaces the first one and moves behind the tags between them.
      {"A: 1\nB: 2\nA:\n 3\n 4\n/:\n", "B=[2];A=[3|4];"},
      {"A: 1\nB: 2\nA:\n/:\n", "B=[2];"},
      // Quoted values keep blanks and quotes, and drop what follows the closing quote.
      {"ARCHIVE: \"\"\"%APPLICATION_ARCHIVE%()\"\"\"", "ARCHIVE=[\"%APPLICATION_ARCHIVE%()\"];"},
      {"A: \"word\" and more", "A=[word];"},
      {"A: \"  padded \"", "A=[  padded ];"},
      {"A: \"\"", "A=[];"},
      // Only a bare terminator ends a list; a quoted one is a value.
      {"L:\n \"\"\n \" x \"\n \"/:\"\n/:\nB: 2", "L=[ x |/:];B=[2];"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    TagFile tags;
    tags.parse(c.text, "setup.tag");
    EXPECT_EQ(dump(tags), c.expected);
  }
  // Successful parses write nothing to the log.
  EXPECT_EQ(logText(), "");
}

TEST_F(TagFileTest, ParseKeepsTagsThatTheTextDoesNotReplace) {
  // A second parse merges into the same object: B is replaced, A stays, and the file name and line
  // number come from the second text.
  TagFile tags;
  tags.parse("A: 1\nB: 2\n", "first.tag");
  tags.parse("B: 3\nC: 4\n", "second.tag");
  EXPECT_EQ(dump(tags), "A=[1];B=[3];C=[4];");
  EXPECT_EQ(tags.getFileName(), "second.tag");
  EXPECT_EQ(tags.getLineNumber(), 2);
}

TEST_F(TagFileTest, SyntaxErrorsNameTheFileAndLineAndAreLogged) {
  struct Case {
    const char *text;
    const char *message;
    const char *keptTags;
  };
  // A line without a colon, such as the "#" line, is a syntax error. Tags read before the error
  // stay in the object, and an unterminated list keeps its values.
  const Case cases[] = {
      {"A: 1\n\n# a comment\nB: 2\n",
       "Syntax error in setup.tag at line 3 ==> Missing colon at the end of the tag name.",
       "A=[1];"},
      // The line of the list's name, not the last line read.
      {"A: 1\nL:\n  x\n\n  y\n",
       "Syntax error in setup.tag at line 2 ==> Missing /: tag completer.", "A=[1];L=[x|y];"},
      {"L:", "Syntax error in setup.tag at line 1 ==> Missing /: tag completer.", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Each case resets logging and deletes the log, so logText holds only this case's separator
    // line and "ERROR: " message.
    resetLogForTesting();
    std::remove(logPath().c_str());
    setLogFile(SString(logPath().c_str()));
    TagFile tags;
    EXPECT_EQ(parseError(tags, c.text), c.message);
    EXPECT_EQ(dump(tags), c.keptTags);
    EXPECT_EQ(logText(), std::string("------------------\nERROR: ") + c.message + "\n");
  }
}

TEST_F(TagFileTest, UnterminatedQuotePassesTheArgumentErrorUnlogged) {
  // Unlike syntax errors, an unterminated quote gives the same message for a single value and for
  // a list value, and nothing is logged.
  const char *texts[] = {"A: \"abc", "L:\n  \"abc\n/:\n"};
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    TagFile tags;
    EXPECT_EQ(parseError(tags, text), "Expected double quote to end argument near 1");
  }
  EXPECT_EQ(logText(), "");
}

TEST_F(TagFileTest, ReadsFromAStreamAsFromMemory) {
  const std::string text = "A: 1\nL:\n  \"x \"\n/:\n\n";
  UniqueFile stream = streamOf(text);
  TagFile fromStream;
  // Start 0 with length -1 reads to the end, which must match parsing the same bytes from memory,
  // including the line count.
  fromStream.read(stream.get(), "in.tag", 0, -1);
  TagFile fromMemory;
  fromMemory.parse(text, "in.tag");
  EXPECT_EQ(dump(fromStream), "A=[1];L=[x ];");
  EXPECT_EQ(dump(fromStream), dump(fromMemory));
  EXPECT_EQ(fromStream.getLineNumber(), fromMemory.getLineNumber());
  EXPECT_EQ(fromStream.getFileName(), "in.tag");
}

// The range limits only where a tag line may begin. "A: 1\n" is 5 bytes, so with length 5, B's
// line starts exactly at the range end and is not read. Length 6 covers B's first byte, so B is
// read whole.
TEST_F(TagFileTest, ByteRangeBoundsOnlyTheStartOfTagLines) {
  const std::string before = "JUNK";
  const std::string inside = "A: 1\nB: 2\nL:\n  x\n";
  const std::string after = "  y\n/:\nC: 3\n";
  UniqueFile stream = streamOf(before + inside + after);
  // Skips the 4 bytes of "JUNK".
  const long start = static_cast<long>(before.size());
  struct Case {
    long length;
    const char *expected;
  };
  const Case cases[] = {
      {5, "A=[1];"},       // B's line begins exactly at the end of the range
      {6, "A=[1];B=[2];"}, // B's line begins inside the range
      // The unterminated list runs on into the bytes behind the range.
      {static_cast<long>(inside.size()), "A=[1];B=[2];L=[x|y];"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    TagFile tags;
    tags.read(stream.get(), "embedded.tag", start, c.length);
    EXPECT_EQ(dump(tags), c.expected);
  }
}

TEST_F(TagFileTest, FailedSeekAndMissingFileAreReported) {
  UniqueFile stream = streamOf("A: 1\n");
  TagFile tags;
  try {
    // A negative start makes the seek fail, reported as an unreadable tag file.
    tags.read(stream.get(), "in.tag", -1, -1);
    ADD_FAILURE() << "no error";
  } catch (const LauncherException &e) {
    EXPECT_EQ(e.getMessage(), "Unable to read tag file.");
  }
  const SString missing(dir.file("missing.tag").c_str());
  try {
    // The path constructor reads at once, so a missing file throws during construction, with the
    // path appended to the message.
    TagFile fromPath(missing);
    ADD_FAILURE() << "no error";
  } catch (const LauncherException &e) {
    EXPECT_EQ(e.getMessage(), SString("Unable to load input file: ") + missing);
  }
}

TEST_F(TagFileTest, PathConstructorReadsTheWholeFile) {
  writeFile(dir.file("jvm.tag"), "JVM_HOME: /opt/java\nJVM_EXE:\n bin/java\n/:\n");
  const SString path(dir.file("jvm.tag").c_str());
  TagFile tags(path);
  EXPECT_EQ(dump(tags), "JVM_HOME=[/opt/java];JVM_EXE=[bin/java];");
  EXPECT_EQ(tags.getFileName(), path);
}

TEST_F(TagFileTest, Queries) {
  TagFile tags;
  tags.parse("L:\n a\n b\n/:\nS: one\n", "q.tag");
  // Value indexes count from 0, and an index past the end gives an empty value. Names are
  // case-sensitive, so "s" is not found. findValues tells a missing tag (nullptr) apart from one
  // with values.
  EXPECT_EQ(tags.getValue("L", 1), "b");
  EXPECT_EQ(tags.getValue("L", 2), "");
  EXPECT_EQ(tags.getValue("S"), "one");
  EXPECT_EQ(tags.getValue("s"), "");
  EXPECT_EQ(tags.getValueCount("L"), 2);
  EXPECT_EQ(tags.getValueCount("missing"), 0);
  ASSERT_NE(tags.findValues("S"), nullptr);
  EXPECT_EQ(tags.findValues("S")->count(), 1);
  EXPECT_EQ(tags.findValues("missing"), nullptr);
}

TEST_F(TagFileTest, GetBooleanReadsAShortNumber) {
  struct Case {
    const char *line;
    bool defaultValue;
    bool expected;
  };
  // A leading number decides: "12abc" and "-1" are true and 0 is false. 65536 is false, as it
  // would be once truncated to 16 bits. A value that is not a number, an empty value and a missing
  // tag all give the default.
  const Case cases[] = {
      {"F: 1", false, true},      {"F: 12abc", false, true}, {"F: -1", false, true},
      {"F: 0", true, false},      {"F: 65536", true, false}, {"F: yes", true, true},
      {"F: yes", false, false},   {"F: \"\"", true, true},   {"OTHER: 1", true, true},
      {"OTHER: 1", false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    TagFile tags;
    tags.parse(c.line, "b.tag");
    EXPECT_EQ(tags.getBoolean("F", c.defaultValue), c.expected);
  }
}

TEST_F(TagFileTest, ChangesKeepNamesUniqueAndOrdered) {
  TagFile tags;
  tags.parse("L:\n a\n b\n/:\nS: one\n", "c.tag");
  // setValue replaces every value in place. addValue appends to an existing tag or creates one at
  // the end. setBoolean stores "1" or "0", and removing an absent tag does nothing.
  tags.setValue("L", "only");
  tags.addValue("S", "two");
  tags.addValue("NEW", "first");
  tags.setBoolean("FLAG", true);
  EXPECT_EQ(dump(tags), "L=[only];S=[one|two];NEW=[first];FLAG=[1];");
  tags.setBoolean("FLAG", false);
  tags.removeTag("L");
  tags.removeTag("absent");
  EXPECT_EQ(dump(tags), "S=[one|two];NEW=[first];FLAG=[0];");
}

// A file of very many tags reads in time that grows with its size, not its square (that
// took minutes for these); a redefined tag is found by its new value at its new place.
TEST_F(TagFileTest, AFileOfManyTagsReadsQuickly) {
  // The redefinition of T7 replaces the first one, so the count stays at kTags, and T7 moves to
  // the end, where last() finds it.
  constexpr int kTags = 100000;
  std::string text;
  for (int i = 0; i < kTags; ++i)
    text += "T" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  text += "T7: again\n";
  const auto start = std::chrono::steady_clock::now();
  TagFile tags;
  tags.parse(text, "many.tag");
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10.0);
  EXPECT_EQ(tags.getEntries().count(), kTags);
  EXPECT_EQ(tags.getValue("T99999"), "99999");
  EXPECT_EQ(tags.getValue("T7"), "again");
  EXPECT_EQ(tags.getEntries().last()->getName(), "T7");
  // Removing and re-adding after a redefinition checks that lookups still find the right entry.
  tags.removeTag("T7");
  EXPECT_EQ(tags.getValueCount("T7"), 0);
  tags.addValue("T7", "back");
  EXPECT_EQ(tags.getValue("T7"), "back");
}

TEST_F(TagFileTest, SetJVMSettingsFillsTheThreeTagsInOrder) {
  TagFile tags;
  tags.parse("JVM_FILE: old\nJVM_EXE: bin/java\n", "j.tag");
  // JVM_FILE is replaced where it stands and JVM_EXE is left alone. JVM_HOME and JVM_TEMP are
  // appended, and JVM_TEMP holds "1" or "0".
  tags.setJVMSettings("/opt/jdk", "/tmp/j.jvm", true);
  EXPECT_EQ(dump(tags),
            "JVM_FILE=[/tmp/j.jvm];JVM_EXE=[bin/java];JVM_HOME=[/opt/jdk];JVM_TEMP=[1];");
  tags.setJVMSettings("/opt/jdk", "/tmp/j.jvm", false);
  EXPECT_EQ(tags.getValue("JVM_TEMP"), "0");
}

TEST_F(TagFileTest, WriteFormat) {
  TagFile tags;
  // A name is followed by a colon and two blanks. Values with edge blanks, quotes or a tab are
  // quoted with inner quotes doubled; an empty value becomes "". A list has one two-blank-indented
  // value per line and ends with "/:". A list value "/:" is quoted, but a single "/:" is not.
  tags.setValue("CLASSPATH", "-cp ");
  tags.setValue("ARGS", "say \"hi\"");
  tags.setValue("PLAIN", "a:b c");
  tags.setValue("EMPTY", "");
  tags.setValue("GONE", "x");
  tags.addValue("LIST", "one");
  tags.addValue("LIST", "\ttab");
  tags.addValue("LIST", "/:");
  tags.setValue("SINGLE", "/:");
  // Index 4 is GONE. Once cleared of its values, it is left out of the text.
  tags.getEntries().get(4)->getValues().clear();
  const std::string expected = "CLASSPATH:  \"-cp \"\n"
                               "ARGS:  \"say \"\"hi\"\"\"\n"
                               "PLAIN:  a:b c\n"
                               "EMPTY:  \"\"\n"
                               "LIST:\n"
                               "  one\n"
                               "  \"\ttab\"\n"
                               "  \"/:\"\n"
                               "/:\n"
                               "SINGLE:  /:\n";
  EXPECT_EQ(tags.toText().str(), expected);

  const std::string path = dir.file("out.tag");
  // Longer old content shows that write truncates the file rather than overwriting just its start.
  writeFile(path, "old content that is longer than the new one ................................");
  tags.write(SString(path.c_str()));
  EXPECT_EQ(readFile(path), expected);
  // The test fails if this throws, so an unopenable path must return without an exception.
  tags.write(SString(dir.file("no/such/dir/out.tag").c_str()));
}

TEST_F(TagFileTest, WrittenTextReadsBackTheSameTags) {
  TagFile tags;
  // Covers leading quotes, edge blanks, colons, an empty value, and list values that look like the
  // terminator or hold quotes.
  tags.setValue("Q", "\"quoted\" start");
  tags.setValue("BLANKS", "  both ends  ");
  tags.setValue("COLONS", "c:\\x: y");
  tags.setValue("EMPTY", "");
  tags.addValue("LIST", "/:");
  tags.addValue("LIST", " \"\" ");
  tags.addValue("LIST", "last");
  TagFile readBack;
  readBack.parse(tags.toText().view(), "round.tag");
  EXPECT_EQ(dump(readBack), dump(tags));
}

// What would not read back exactly is refused with the tag's name, never written changed:
// the format has no escape for a line break, and the reader trims names and drops empty list
// values.
TEST_F(TagFileTest, TheWriterRefusesWhatWouldNotReadBack) {
  const std::string badValue = ": its value holds a line feed, a carriage return or a NUL byte.";
  const std::string badName = ": a tag name must be non-empty, without a colon, a line break, "
                              "a NUL byte or blanks at its ends.";
  struct Case {
    const char *label;
    std::string name;
    std::vector<std::string> values;
    std::string error;
  } cases[] = {
      {"line feed", "JVM_FILE", {"/tmp/a\nb/qgjX"}, "Cannot write the tag JVM_FILE" + badValue},
      {"carriage return", "JVM_HOME", {"/opt/a\rb"}, "Cannot write the tag JVM_HOME" + badValue},
      {"NUL", "X", {std::string("a\0b", 3)}, "Cannot write the tag X" + badValue},
      {"empty list value",
       "JVM",
       {"a.jvm", ""},
       "Cannot write the tag JVM: an empty value in a list would be lost."},
      {"colon in the name", "A:B", {"x"}, "Cannot write the tag A:B" + badName},
      {"blank at the end of the name", "A ", {"x"}, "Cannot write the tag A " + badName},
      {"line feed in the name", "A\nB", {"x"}, "Cannot write the tag A\\x0AB" + badName},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    TagFile tags;
    tags.setValue("FIRST", "fine");
    for (const std::string &value : c.values)
      tags.addValue(SString(c.name), SString(value));
    try {
      tags.toText();
      ADD_FAILURE() << "no error";
    } catch (const LauncherException &e) {
      EXPECT_EQ(e.getMessage().str(), c.error);
    }
    const std::string path = dir.file("written.tag");
    // The refusal comes before the file is opened, so no file is left behind at path.
    EXPECT_THROW(tags.write(SString(path)), LauncherException);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

} // namespace
