// Tests of qgmessagetables, which turns the message files into the catalogue's tables at
// build time: a text that its code page cannot hold stops the build instead of losing a
// character.
#include "tests/support/RunProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

// Path of the built tool, under the directory that QG_BIN_DIR names at compile time. Every test
// runs it as a separate process.
const std::string kTool = std::string(QG_BIN_DIR) + "/qgmessagetables";

// A message file of 40 entries in the code page given, with entry 1 as given.
std::string messageFile(const std::string &code, const std::string &codePage,
                        const std::string &entry1) {
  std::string text =
      "# a test file\ncodepage " + codePage + "\n0 \"" + code + "\"\n1 \"" + entry1 + "\"\n";
  // Ids 2 to 39 get filler texts in plain ASCII, which any code page can hold, so only entry 1
  // decides whether a case is refused.
  for (int id = 2; id < 40; ++id)
    text += std::to_string(id) + " \"text " + std::to_string(id) + "\"\n";
  return text;
}

// Only whether stat succeeds counts, so a leftover of any file type is caught.
bool exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(MessageTables, TextsThatTheCodePageCannotHoldStopTheBuild) {
  struct Case {
    const char *code;
    const char *codePage;
    std::string entry1;
    std::string error; // after "qgmessagetables: FILE:"
  };
  const Case cases[] = {
      {"de", "CP850", "\xe2\x80\x9e%s\xe2\x80\x9c wird initialisiert...",
       "4: \"\xe2\x80\x9e\" (U+201E) cannot be written in CP850; choose a wording without it"},
      {"fr", "CP850", "Initialisation de %s\xe2\x80\xa6",
       "4: \"\xe2\x80\xa6\" (U+2026) cannot be written in CP850; choose a wording without it"},
      {"ro", "ISO-8859-2", "Se ini\xc8\x9bializeaz\xc4\x83 %s\xe2\x80\xa6",
       "4: \"\xe2\x80\xa6\" (U+2026) cannot be written in ISO-8859-2; choose a wording without it"},
      {"zh_TW", "Big5", "\xe6\xad\xa3\xe5\x9c\xa8\xe9\xaa\x8c\xe8\xaf\x81 %s",
       "4: \"\xe9\xaa\x8c\" (U+9A8C) cannot be written in Big5; choose a wording without it"},
      {"de", "CP9999", "%s wird initialisiert...", "2: unknown code page \"CP9999\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry1);
    // A fresh directory for each case keeps one case's output from satisfying or spoiling the next
    // case's existence checks.
    TempDir temp;
    const std::string input = temp.file(std::string(c.code) + ".txt");
    const std::string output = temp.file("MessageTexts.inc");
    writeFile(input, messageFile(c.code, c.codePage, c.entry1));
    // The tool takes the output path first, then the message file.
    const ProcessResult result = runProcess(kTool, {output, input});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("qgmessagetables: " + input + ":" + c.error + "\n", result.err);
    // A refused build must leave behind neither the tables nor a file at the output path plus
    // .tmp.
    EXPECT_FALSE(exists(output));
    EXPECT_FALSE(exists(output + ".tmp"));
  }
}

TEST(MessageTables, WritesEachTextInUtf8AndInItsCodePage) {
  TempDir temp;
  const std::string input = temp.file("de.txt");
  const std::string output = temp.file("MessageTexts.inc");
  writeFile(input, messageFile("de", "CP850",
                               "%s wird \xc3\xbc"
                               "berpr\xc3\xbc"
                               "ft"));
  const ProcessResult result = runProcess(kTool, {output, input});
  // ASSERT stops the test here on failure, because the searches below would only repeat it. The
  // tool's error text is shown with the failure.
  ASSERT_EQ(0, result.status) << result.err;
  const std::string tables = readFile(output);
  // The tables for a language are a constexpr MessageTexts named by its language code.
  EXPECT_NE(std::string::npos, tables.find("constexpr MessageTexts de = {")) << tables;
  // Bytes outside printable ASCII are octal escapes: UTF-8 first, then CP850.
  EXPECT_NE(std::string::npos, tables.find("\"%s wird \\303\\274berpr\\303\\274ft\"")) << tables;
  // The same entry again, as its CP850 bytes; both forms must appear in the one output file.
  EXPECT_NE(std::string::npos, tables.find("\"%s wird \\201berpr\\201ft\"")) << tables;
}

// Romanian's s and t with a comma below have a cedilla in code pages that lack the comma.
TEST(MessageTables, RomanianCommaLettersTakeACedillaInACodePageWithoutThem) {
  TempDir temp;
  const std::string input = temp.file("ro.txt");
  const std::string output = temp.file("MessageTexts.inc");
  writeFile(input, messageFile("ro", "ISO-8859-2", "\xc8\x98i \xc8\x99i \xc8\x9ai \xc8\x9b"));
  const ProcessResult result = runProcess(kTool, {output, input});
  ASSERT_EQ(0, result.status) << result.err;
  const std::string tables = readFile(output);
  // UTF-8 keeps the comma; ISO-8859-2 has the cedilla forms.
  EXPECT_NE(std::string::npos, tables.find("\"\\310\\230i \\310\\231i \\310\\232i \\310\\233\""))
      << tables;
  // The ISO-8859-2 bytes replace each of the four letters one for one, while the spaces and the
  // letter i stay as they are.
  EXPECT_NE(std::string::npos, tables.find("\"\\252i \\272i \\336i \\376\"")) << tables;
}

TEST(MessageTables, MalformedFilesAreRefused) {
  struct Case {
    const char *name;
    std::string content;
    std::string error; // after "qgmessagetables: FILE"
  };
  // Cutting from the first "39 " to the end drops the last entry's line and leaves ids 0 to 38.
  std::string missingLast = messageFile("de", "CP850", "x");
  missingLast.erase(missingLast.find("39 "));
  std::string unquoted = messageFile("de", "CP850", "x");
  unquoted.replace(unquoted.find("5 \"text 5\""), 10, "5 text 5");
  // Errors about the whole file follow the file name with ": " and no line number; errors about
  // one line follow it with ":N:".
  const Case cases[] = {
      {"de.txt", missingLast, ": 39 entries; ids 0 to 39 are needed"},
      {"de.txt", unquoted,
       ":8: the text must stand in double quotes, the closing one ending the line"},
      {"de.txt", messageFile("fr", "CP850", "x"),
       ":3: entry 0 must be the language code \"de\", as in the file name"},
      {"de.txt", messageFile("de", "CP850", "tab\there"),
       ":4: control character U+0009 in the text"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    TempDir temp;
    const std::string input = temp.file(c.name);
    const std::string output = temp.file("MessageTexts.inc");
    writeFile(input, c.content);
    const ProcessResult result = runProcess(kTool, {output, input});
    EXPECT_EQ(1, result.status);
    // The error carries the input path as it was given, so the expected text is built from the
    // same temporary path.
    EXPECT_EQ("qgmessagetables: " + input + c.error + "\n", result.err);
    EXPECT_FALSE(exists(output));
  }
}
