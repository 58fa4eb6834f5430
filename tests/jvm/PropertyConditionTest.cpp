// The entries of JVM_PROPERTIES: exact values, prefixes and version comparisons.
#include "jvm/PropertyCondition.h"

#include <gtest/gtest.h>

TEST(PropertyCondition, EntriesReadAsNameRelationAndValue) {
  struct Case {
    const char *entry;
    EntryParse result;
    const char *name;
    const char *relation;
    const char *value;
  };
  // Blanks and tabs around the name, relation and value are trimmed. An entry without a relation
  // is NoRelation, and an ordering relation whose value is empty or not a version is NotAVersion.
  // In "a>b=c" the "=" decides, so "a>b" stays the name.
  const Case cases[] = {
      {"java.specification.version=17", EntryParse::Ok, "java.specification.version", "=", "17"},
      {" java.version = 17... ", EntryParse::Ok, "java.version", "=", "17..."},
      {"java.specification.version>=17", EntryParse::Ok, "java.specification.version", ">=", "17"},
      {"java.specification.version < 22", EntryParse::Ok, "java.specification.version", "<", "22"},
      {"java.version>17.0.9", EntryParse::Ok, "java.version", ">", "17.0.9"},
      {"\tjava.version <= 17.1", EntryParse::Ok, "java.version", "<=", "17.1"},
      {"java.vendor", EntryParse::NoRelation, "", "", ""},
      {"java.version>=abc", EntryParse::NotAVersion, "", "", ""},
      {"java.version>=", EntryParse::NotAVersion, "", "", ""},
      {"java.version<", EntryParse::NotAVersion, "", "", ""},
      // A name with an operator inside kept its old meaning: an exact value.
      {"a>b=c", EntryParse::Ok, "a>b", "=", "c"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    StringPair pair;
    ASSERT_EQ(parsePropertyEntry(c.entry, pair), c.result);
    // Only an Ok entry fills pair; the other results leave nothing to compare.
    if (c.result != EntryParse::Ok)
      continue;
    EXPECT_EQ(pair.name, c.name);
    EXPECT_STREQ(relationText(pair.relation), c.relation);
    EXPECT_EQ(pair.value, c.value);
  }
}

TEST(PropertyCondition, ReportedValuesAnswerByTheirRelation) {
  struct Case {
    const char *entry;
    const char *reported;
    bool answers;
  };
  // Ordering relations use the Java version order, so "17-ea" is below 17 and "17.0.9+7" equals
  // 17.0.9, while "null" and an empty report never satisfy them. "=" compares text, so "17.0" does
  // not equal 17, unless the value ends in "...".
  const Case cases[] = {
      {"v=17", "17", true},          {"v=17", "17.0", false},         {"v=17...", "17.0.2", true},
      {"v>=17", "17", true},         {"v>=17", "26", true},           {"v>=17", "11", false},
      {"v>=17", "1.8", false},       {"v>=17", "null", false},        {"v>=17", "", false},
      {"v>=17", "17-ea", false},     {"v<22", "21.0.9", true},        {"v<22", "22", false},
      {"v>17.0.9", "17.0.10", true}, {"v>17.0.9", "17.0.9+7", false}, {"v<=17.1", "17.1.0", true},
      {"v<=17.1", "17.1.1", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " with " + c.reported);
    StringPair pair;
    ASSERT_EQ(parsePropertyEntry(c.entry, pair), EntryParse::Ok);
    EXPECT_EQ(answersProperty(pair, c.reported), c.answers);
  }
}

TEST(PropertyCondition, AFeatureReleaseRulesOutOnlyWhatNoneOfItsJVMsCouldAnswer) {
  struct Case {
    const char *entry;
    long feature;
    bool possible;
  };
  // featureCanAnswer tells whether any JVM of that feature release could meet the entry. "1.8"
  // stands for feature 8, and java.version>17.0.9 is still possible for 17. An exact java.version
  // of another feature is not possible, java.vendor is not ruled out, and a feature of -1 rules
  // nothing out.
  const Case cases[] = {
      {"java.specification.version>=17", 11, false},
      {"java.specification.version>=17", 17, true},
      {"java.specification.version>=17", 26, true},
      {"java.specification.version=1.8", 8, true},
      {"java.specification.version=1.8", 11, false},
      {"java.specification.version=1...", 8, true},
      {"java.specification.version<22", 22, false},
      {"java.version>17.0.9", 17, true},
      {"java.version>17.0.9", 16, false},
      {"java.version<=17.1", 17, true},
      {"java.version<=17.1", 18, false},
      {"java.version=17.0.2", 21, false},
      {"java.version=1.8...", 11, true},
      {"java.vendor=Acme", 11, true},
      {"java.specification.version>=17", -1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " for " + std::to_string(c.feature));
    StringPair pair;
    ASSERT_EQ(parsePropertyEntry(c.entry, pair), EntryParse::Ok);
    EXPECT_EQ(featureCanAnswer(pair, c.feature), c.possible);
  }
}
