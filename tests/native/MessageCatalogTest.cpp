// Tests of the message catalogue: language choice, texts, formatting and error codes.
#include "native/launcher/linux/MessageCatalog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <iconv.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Sets an environment variable (or unsets it) for one test and puts the old value back.
class VariableGuard {
public:
  // The old value is copied into a string before set() runs, because the pointer from getenv may
  // not stay valid after setenv.
  VariableGuard(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name))
      old_ = old;
    set(value);
  }
  // The destructor puts back the saved value, or unsets the variable when it had none.
  ~VariableGuard() { set(old_ ? old_->c_str() : nullptr); }
  // Copying is deleted so that no two guards restore the same variable.
  VariableGuard(const VariableGuard &) = delete;
  VariableGuard &operator=(const VariableGuard &) = delete;

  void set(const char *value) {
    if (value)
      ::setenv(name_.c_str(), value, 1);
    else
      ::unsetenv(name_.c_str());
  }

private:
  std::string name_;
  // An empty optional means the variable was unset when the guard was made.
  std::optional<std::string> old_;
};

class LangGuard : public VariableGuard {
public:
  explicit LangGuard(const char *value) : VariableGuard("LANG", value) {}
};

// The locale variables that decide the output encoding, for one test, in the C locale: the
// process's own locale must not decide for them.
class EncodingGuard {
public:
  // Members are built in their declared order. The current LC_CTYPE name is saved first, then the
  // three variables are set, and only then is the C locale forced. On destruction the locale is
  // restored first, in the body, and then the variables in reverse order.
  EncodingGuard(const char *lcAll, const char *lcCtype, const char *lang)
      : saved_(std::setlocale(LC_CTYPE, nullptr)), lcAll_("LC_ALL", lcAll),
        lcCtype_("LC_CTYPE", lcCtype), lang_(lang) {
    std::setlocale(LC_CTYPE, "C");
  }
  ~EncodingGuard() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  EncodingGuard(const EncodingGuard &) = delete;
  EncodingGuard &operator=(const EncodingGuard &) = delete;

private:
  // The name from setlocale(LC_CTYPE, nullptr) can be overwritten by the next setlocale call, so
  // it is kept as a copy.
  std::string saved_;
  VariableGuard lcAll_;
  VariableGuard lcCtype_;
  LangGuard lang_;
};

// This is the deleter for a unique_ptr holding an iconv_t. A failed iconv_open gives (iconv_t)-1,
// which is not null, so unique_ptr would still call the deleter and the check must be made here.
struct ConverterCloser {
  void operator()(iconv_t converter) const {
    if (converter != reinterpret_cast<iconv_t>(-1))
      iconv_close(converter);
  }
};

// Counts occurrences that do not overlap, because the search goes on past the end of each match.
// For example, "aaaa" holds "aa" twice.
std::size_t countOf(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t pos = text.find(part); pos != std::string_view::npos;
       pos = text.find(part, pos + part.size()))
    ++count;
  return count;
}

} // namespace

// A language index is its position in this list. Indices below 0 or at kLanguageCount give
// nullptr.
TEST(MessageCatalog, TableOrder) {
  const char *codes[] = {"en",    "bg", "cs", "da", "de", "el", "es", "fi", "fr",
                         "hr",    "hu", "it", "ja", "ko", "nl", "no", "pl", "pt",
                         "pt_BR", "ro", "ru", "sk", "sl", "sv", "tr", "zh", "zh_TW"};
  // The static_assert ties the length of the list to kLanguageCount at compile time.
  static_assert(std::size(codes) == kLanguageCount);
  for (int i = 0; i < kLanguageCount; ++i)
    EXPECT_STREQ(codes[i], getLanguageCode(i)) << i;
  EXPECT_EQ(nullptr, getLanguageCode(-1));
  EXPECT_EQ(nullptr, getLanguageCode(kLanguageCount));
}

// The codeset after '.' is ignored, and only pt_BR and zh_TW count as their own territories. Other
// territories fall back to the bare language, so pt_PT gives pt and zh_HK gives zh. Unset, empty,
// C, POSIX and unknown names give en. "Cx" shows that C must match the whole name.
TEST(MessageCatalog, LanguageSelection) {
  struct Case {
    const char *lang; // null: unset
    const char *code;
  };
  const Case cases[] = {
      {nullptr, "en"},
      {"", "en"},
      {"C", "en"},
      {"POSIX", "en"},
      {"C.UTF-8", "en"},
      {"de", "de"},
      {"de_AT.ISO8859-1", "de"},
      {"pt_BR", "pt_BR"},
      {"pt_BR.UTF-8", "pt_BR"},
      {"pt_PT", "pt"},
      {"pt", "pt"},
      {"zh_TW.Big5", "zh_TW"},
      {"zh_HK", "zh"},
      {"zh_CN.GB2312", "zh"},
      {"nb_NO", "en"},
      {"english", "en"},
      {"fr_FR.UTF-8", "fr"},
      {"Cx", "en"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lang ? c.lang : "(unset)");
    // The guard is made inside the loop, so LANG is restored after each case.
    LangGuard lang(c.lang);
    EXPECT_STREQ(c.code, getLanguageCode(getLanguageIndex()));
    // Message 0 is the code of the chosen table.
    EXPECT_EQ(SString(c.code), getMessage(0));
  }
}

// The "\\n" in the source is a backslash followed by n, so entry 35 carries those two characters
// literally and no line break.
TEST(MessageCatalog, EnglishTexts) {
  LangGuard lang("en_US.UTF-8");
  EXPECT_EQ(SString("Initializing Setup..."), getMessage(MSG_INITIALIZING, "Setup"));
  EXPECT_EQ(SString("."), getMessage(MSG_PROGRESS_DOT));
  EXPECT_EQ(SString("Quillgate(R) is preparing the Quillgate Wizard, which\\nwill guide you "
                    "through the rest of the setup process.\\nPlease wait..."),
            getMessage(35));
  EXPECT_EQ(SString(" There may not be enough temporary disk space. Try using -qg:tempdir to "
                    "use a temporary directory on a partition with more disk space."),
            getMessage(37));
  EXPECT_EQ(SString("Cannot use /x as the temp directory because it does not exist. Please run "
                    "the program again using the option -qg:tempdir <temp dir> to specify a "
                    "different directory to use."),
            getMessage(MSG_BAD_TEMP_ROOT, "/x"));
}

// Whatever a translator writes, the launcher relies on each text's "%s", the blanks at its
// edges that join it to other text, the two backslash-n pairs of entry 35 and the fixed
// entries 0, 13 and 18, in UTF-8 and in the code page alike.
TEST(MessageCatalog, EveryLanguageKeepsWhatTheLauncherReliesOn) {
  // English is collected once for each codeset with LANG=en. Each other language is then compared
  // with it entry by entry under the same codeset. LC_ALL=C.UTF-8 gives UTF-8 output, and LC_ALL=C
  // gives the language's code page.
  const char *argument = "<ARG>";
  for (const char *codeset : {"C.UTF-8", "C"}) {
    std::vector<std::string> english;
    {
      // The block ends this guard before the guards for the other languages are made.
      EncodingGuard encoding(codeset, nullptr, "en");
      for (int id = 0; id <= kLastMessageId; ++id)
        english.push_back(getMessage(id, argument).str());
    }
    // The loop starts at 1 because index 0 is "en", the table that serves as the reference.
    for (int language = 1; language < kLanguageCount; ++language) {
      const std::string code = getLanguageCode(language);
      SCOPED_TRACE(code + " in " + codeset);
      EncodingGuard encoding(codeset, nullptr, code.c_str());
      for (int id = 0; id <= kLastMessageId; ++id) {
        SCOPED_TRACE(id);
        const std::string &original = english[static_cast<std::size_t>(id)];
        const std::string text = getMessage(id, argument).str();
        ASSERT_FALSE(text.empty());
        // The marker must appear as often as in English, which shows that each "%s" was replaced
        // exactly once per occurrence.
        EXPECT_EQ(countOf(original, argument), countOf(text, argument));
        EXPECT_EQ(std::string::npos, text.find('%'));
        // The index of the first non-blank is the count of leading blanks.
        EXPECT_EQ(original.find_first_not_of(' '), text.find_first_not_of(' '));
        // The count of trailing blanks is the size minus one minus the index of the last
        // non-blank. For example, "abc  " gives 5 - 1 - 2 = 2.
        EXPECT_EQ(original.size() - 1 - original.find_last_not_of(' '),
                  text.size() - 1 - text.find_last_not_of(' '));
        EXPECT_EQ(countOf(original, "\\n"), countOf(text, "\\n"));
      }
      EXPECT_EQ(code, getMessage(0).str());
      EXPECT_EQ(SString("."), getMessage(MSG_PROGRESS_DOT));
      // Entry 13 is "LauncherMain" in every table except bg and fr.
      const bool translatesEntry13 = code == "bg" || code == "fr";
      EXPECT_EQ(!translatesEntry13, getMessage(13) == SString("LauncherMain"));
      // A language wired to the English table would pass everything above.
      EXPECT_NE(english[MSG_NO_JVM_FOUND], getMessage(MSG_NO_JVM_FOUND).str());
    }
  }
}

// Each language's second form is its UTF-8 text in the code page that its terminals had,
// converted whole: a file naming another code page, or a character lost on the way, shows.
// Only Romanian's s and t with a comma below turn into their cedilla forms on the way.
TEST(MessageCatalog, CodePageFormsAreTheUtf8TextsConverted) {
  struct Language {
    const char *code;
    const char *codePage;
  };
  const Language languages[] = {
      {"en", "ASCII"},      {"bg", "CP866"},        {"cs", "ISO-8859-2"},   {"da", "CP850"},
      {"de", "CP850"},      {"el", "ISO-8859-7"},   {"es", "CP850"},        {"fi", "CP850"},
      {"fr", "CP850"},      {"hr", "WINDOWS-1250"}, {"hu", "ISO-8859-2"},   {"it", "CP850"},
      {"ja", "EUC-JP"},     {"ko", "EUC-KR"},       {"nl", "ASCII"},        {"no", "CP850"},
      {"pl", "ISO-8859-2"}, {"pt", "CP850"},        {"pt_BR", "CP850"},     {"ro", "ISO-8859-2"},
      {"ru", "ISO-8859-5"}, {"sk", "WINDOWS-1250"}, {"sl", "WINDOWS-1250"}, {"sv", "CP850"},
      {"tr", "CP857"},      {"zh", "GB2312"},       {"zh_TW", "BIG5"},
  };
  static_assert(std::size(languages) == kLanguageCount);
  for (int language = 0; language < kLanguageCount; ++language) {
    const std::string code = languages[language].code;
    const char *codePage = languages[language].codePage;
    SCOPED_TRACE(code + " in " + codePage);
    ASSERT_STREQ(code.c_str(), getLanguageCode(language));
    // iconv_t is a pointer type, which lets unique_ptr<void> hold it with the closer above.
    const std::unique_ptr<void, ConverterCloser> converter(iconv_open(codePage, "UTF-8"));
    ASSERT_NE(reinterpret_cast<iconv_t>(-1), converter.get());
    for (int id = 0; id <= kLastMessageId; ++id) {
      SCOPED_TRACE(id);
      std::string utf8;
      std::string inCodePage;
      {
        // Each encoding is set up in its own block, so the locale returns to its saved state
        // before the other form is fetched.
        EncodingGuard encoding("C.UTF-8", nullptr, code.c_str());
        utf8 = getMessage(id).str();
      }
      {
        EncodingGuard encoding("C", nullptr, code.c_str());
        inCodePage = getMessage(id).str();
      }
      // Each matched two-byte sequence is replaced by its two-byte partner. The search restarts
      // from the front each time and ends because the partner never matches the sequence being
      // searched for.
      if (code == "ro")
        for (const auto &[comma, cedilla] :
             {std::pair{"\xc8\x98", "\xc5\x9e"}, std::pair{"\xc8\x99", "\xc5\x9f"},
              std::pair{"\xc8\x9a", "\xc5\xa2"}, std::pair{"\xc8\x9b", "\xc5\xa3"}})
          for (std::size_t pos = utf8.find(comma); pos != std::string::npos; pos = utf8.find(comma))
            utf8.replace(pos, 2, cedilla);
      // Four output bytes per input byte leave room for a single iconv call to convert the whole
      // text. iconv returns (size_t)-1 on a character it cannot convert or when the output runs
      // out. Shrinking by outLeft keeps only the bytes written: for example, 10 input bytes give
      // 40 bytes of room, and if 32 are left unused, 8 remain.
      std::string converted(utf8.size() * 4, '\0');
      char *in = utf8.data();
      std::size_t inLeft = utf8.size();
      char *out = converted.data();
      std::size_t outLeft = converted.size();
      ASSERT_NE(static_cast<std::size_t>(-1), iconv(converter.get(), &in, &inLeft, &out, &outLeft));
      converted.resize(converted.size() - outLeft);
      EXPECT_EQ(converted, inCodePage);
    }
  }
}

// With ".UTF-8" in LANG the text comes in UTF-8. Without a codeset it comes in the code page named
// in each case's trailing comment.
TEST(MessageCatalog, TextsInUtf8AndInTheirCodePages) {
  struct Case {
    const char *lang;
    int id;
    const char *argument;
    std::string_view utf8;
    std::string_view codePage;
  };
  const Case cases[] = {
      {"de_DE", 11, "/tmp/x", "Fehler beim Erstellen des tempor\xc3\xa4ren Verzeichnisses /tmp/x",
       "Fehler beim Erstellen des tempor\x84ren Verzeichnisses /tmp/x"}, // CP850
      {"ja_JP", 11, "/tmp/x",
       "\xe4\xb8\x80\xe6\x99\x82\xe3\x83\x87\xe3\x82\xa3\xe3\x83\xac\xe3\x82\xaf\xe3\x83"
       "\x88\xe3\x83\xaa /tmp/x \xe3\x81\xae\xe4\xbd\x9c\xe6\x88\x90\xe4\xb8\xad\xe3\x81\xab"
       "\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc\xe3\x81\x8c\xe7\x99\xba\xe7\x94\x9f\xe3\x81\x97"
       "\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f",
       "\xb0\xec\xbb\xfe\xa5\xc7\xa5\xa3\xa5\xec\xa5\xaf\xa5\xc8\xa5\xea /tmp/x \xa4\xce\xba\xee"
       "\xc0\xae\xc3\xe6\xa4\xcb\xa5\xa8\xa5\xe9\xa1\xbc\xa4\xac\xc8\xaf\xc0\xb8\xa4\xb7\xa4"
       "\xde\xa4\xb7\xa4\xbf"}, // EUC-JP
      {"ja_JP", MSG_NO_JVM_FOUND, nullptr,
       "Java(tm) Virtual Machine \xe3\x81\x8c\xe8\xa6\x8b\xe3\x81\xa4\xe3\x81\x8b\xe3\x82\x8a"
       "\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\xe3\x81\xa7\xe3\x81\x97\xe3\x81\x9f\xe3\x80\x82",
       "Java(tm) Virtual Machine \xa4\xac\xb8\xab\xa4\xc4\xa4\xab\xa4\xea\xa4\xde\xa4\xbb\xa4\xf3"
       "\xa4\xc7\xa4\xb7\xa4\xbf\xa1\xa3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.id));
    {
      // LC_ALL and LC_CTYPE are unset, so LANG alone chooses both the language and the encoding.
      EncodingGuard encoding(nullptr, nullptr, (std::string(c.lang) + ".UTF-8").c_str());
      // The string_view is copied into a std::string to get the terminated c_str that SString
      // takes.
      EXPECT_EQ(SString(std::string(c.utf8).c_str()), getMessage(c.id, c.argument));
    }
    EncodingGuard encoding(nullptr, nullptr, c.lang);
    EXPECT_EQ(SString(std::string(c.codePage).c_str()), getMessage(c.id, c.argument));
  }
}

// Without the locale installed the process stays in the C locale; the variable that would
// have chosen it still tells whether the terminal is UTF-8. LANG alone chooses the language.
TEST(MessageCatalog, OutputEncodingFollowsTheLocaleVariables) {
  // The literal is split after each escape because "berpr" starts with b, a hex digit. Unsplit,
  // the escape would swallow it as part of a longer \x sequence.
  const std::string utf8 = "/opt/jdk wird \xc3\xbc"
                           "berpr\xc3\xbc"
                           "ft";
  const std::string cp850 = "/opt/jdk wird \x81"
                            "berpr\x81"
                            "ft";
  struct Case {
    const char *lcAll; // null: unset
    const char *lcCtype;
    const char *lang;
    // The reference points at utf8 or cp850 above, both of which outlive the cases.
    const std::string &expected;
  };
  // LC_ALL takes precedence over LC_CTYPE, which takes precedence over LANG, and empty values are
  // skipped. "UTF-8" and "utf8" are both recognised, also before an "@" modifier, while C and
  // POSIX give the code page. The language still comes from LANG, so German comes out under
  // LC_ALL=en_US.UTF-8.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", utf8},
      {nullptr, nullptr, "de_DE.utf8", utf8},
      {nullptr, nullptr, "de_DE.UTF-8@euro", utf8},
      {nullptr, nullptr, "de_DE", cp850},
      {nullptr, nullptr, "de_DE.ISO-8859-1", cp850},
      {"C", nullptr, "de_DE.UTF-8", cp850},
      {nullptr, "POSIX", "de_DE.UTF-8", cp850},
      {nullptr, "C.UTF-8", "de", utf8},
      {"en_US.UTF-8", "C", "de", utf8},
      {"", "", "de_DE.UTF-8", utf8}, // empty variables do not count
      {"", "de_DE", "de_DE.UTF-8", cp850},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") +
                 " LC_CTYPE=" + (c.lcCtype ? c.lcCtype : "(unset)") + " LANG=" + c.lang);
    EncodingGuard encoding(c.lcAll, c.lcCtype, c.lang);
    EXPECT_EQ(SString(c.expected.c_str()), getMessage(MSG_VERIFYING, "/opt/jdk"));
  }
}

// Where the locale is installed and in force, its codeset decides, whatever the variables.
TEST(MessageCatalog, AUtf8LocaleInForceGivesUtf8) {
  // The guard sets LANG=de and the C locale first. Installing C.UTF-8 afterwards is undone by the
  // guard's destructor.
  EncodingGuard encoding(nullptr, nullptr, "de");
  if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
    GTEST_SKIP() << "the locale C.UTF-8 is not installed";
  EXPECT_EQ(SString("/opt/jdk wird \xc3\xbc"
                    "berpr\xc3\xbc"
                    "ft"),
            getMessage(MSG_VERIFYING, "/opt/jdk"));
}

// The launcher loads the user's locale only where its name leaves the answer open; the
// texts are the same as with the locale loaded, and a UTF-8 or C name loads nothing.
TEST(MessageCatalog, TheUserLocaleIsLoadedOnlyWhereItsNameLeavesTheTextsOpen) {
  // loadsNothing marks the cases where LC_CTYPE must still be "C" after useUserCharacterLocale,
  // meaning the name settled the encoding without loading a locale.
  struct Case {
    const char *lcAll;
    const char *lcCtype;
    const char *lang;
    bool loadsNothing;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "de_DE.utf8", true},
      {nullptr, "C.utf8", "de", true},
      {"C", nullptr, "de_DE.UTF-8", true},
      {nullptr, nullptr, "POSIX", true},
      {"", "", "", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "de", false},
      {nullptr, nullptr, "de_DE.ISO-8859-1", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") +
                 " LC_CTYPE=" + (c.lcCtype ? c.lcCtype : "(unset)") + " LANG=" + c.lang);
    EncodingGuard encoding(c.lcAll, c.lcCtype, c.lang);
    // The user's locale is loaded to get the reference text. If that locale is not installed,
    // setlocale fails and the process stays in C.
    std::setlocale(LC_CTYPE, "");
    const SString loaded = getMessage(MSG_VERIFYING, "/opt/jdk");
    // LC_CTYPE goes back to C so that useUserCharacterLocale starts from the same state in every
    // case.
    std::setlocale(LC_CTYPE, "C");
    useUserCharacterLocale();
    EXPECT_EQ(getMessage(MSG_VERIFYING, "/opt/jdk"), loaded);
    if (c.loadsNothing) {
      EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    }
  }
}

// The argument is copied in as it stands. Format directives such as "%n" in it are not
// interpreted, 3000 characters are not cut, and a null argument adds nothing.
TEST(MessageCatalog, ArgumentIsNeverAFormatAndNeverCut) {
  LangGuard lang("en");
  EXPECT_EQ(SString("Searching for %s%n%d"), getMessage(MSG_SEARCHING_FOR, "%s%n%d"));
  const std::string longName(3000, 'x');
  EXPECT_EQ(SString(("Searching for " + longName).c_str()),
            getMessage(MSG_SEARCHING_FOR, longName.c_str()));
  EXPECT_EQ(SString("Searching for "), getMessage(MSG_SEARCHING_FOR, nullptr));
}

// An unknown id gives a fixed error text with the id in decimal, negative ids included. Any
// argument is ignored.
TEST(MessageCatalog, UnknownIds) {
  EXPECT_EQ(SString("Error displaying message: id(40)"), getMessage(40));
  EXPECT_EQ(SString("Error displaying message: id(-1)"), getMessage(-1, "x"));
}

// ERR_TEMP_DIRECTORY has no argument to fill in, which leaves the two blanks in "use  as". Codes
// without a text, here 19 and -1, give an empty text.
TEST(MessageCatalog, ErrorCodes) {
  LangGuard lang("en");
  struct Case {
    int code;
    const char *text;
  };
  const Case cases[] = {
      {ERR_INPUT_FILE, "Could not load the input file."},
      {ERR_INVALID_ACTION, "Invalid action in input file: "},
      {ERR_OPEN_INPUT_FILE,
       "Unable to open input file specified on the command line after the -in option."},
      {ERR_WRITING_FILE, "Error writing file = "},
      {ERR_CANCELED, "Canceled by the user."},
      {ERR_TEMP_DIRECTORY,
       "Cannot use  as the temp directory because it does not exist. Please run the program "
       "again using the option -qg:tempdir <temp dir> to specify a different directory to use."},
      {19, ""},
      {-1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SString(c.text), getErrorText(c.code));
  }
  // A write that failed names its error number; no room found beforehand names none.
  const SString noSpace = getErrorText(ERR_DISK_SPACE);
  // A nonzero error number is written in decimal right after "= ", and the disk-space text follows
  // directly. With 0 the number is left out.
  EXPECT_EQ(writingErrorText(28), "Error writing file = 28" + noSpace);
  EXPECT_EQ(writingErrorText(0), "Error writing file = " + noSpace);
}
