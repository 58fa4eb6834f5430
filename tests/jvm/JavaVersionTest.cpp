// The version order of Java version texts and of versioned directory names.
#include "jvm/JavaVersion.h"

#include <gtest/gtest.h>

namespace {
// Reduces a comparison result to -1, 0 or 1, because only the sign of compareJavaVersions is
// checked.
int sign(int value) {
  return (value > 0) - (value < 0);
}
} // namespace

TEST(JavaVersion, OrdersVersionsAsTheTableSays) {
  struct Case {
    const char *lower;
    const char *relation; // "<" or "="
    const char *higher;
  };
  // Each case is checked in both directions, so a "<" case must also give a positive result when
  // swapped. Trailing zero components and a "+" build suffix are ignored, "-ea" ranks below the
  // release, "null" and non-numeric texts rank lowest and equal each other, leading zeros are
  // ignored, and numbers too long for 64 bits still compare by value.
  const Case cases[] = {
      {"17", "=", "17.0"},
      {"17.0.0", "=", "17"},
      {"17.0.9", "<", "17.0.10"},
      {"1.8.0_392", "<", "9"},
      {"9", "<", "11"},
      {"1.8.0_391", "<", "1.8.0_392"},
      {"22", "<", "22.0.1.0.1"},
      {"21-ea", "<", "21"},
      {"17.0.9-ea", "<", "17.0.9"},
      {"17.0.9-ea", ">", "17.0.8"},
      {"17.0.9+9", "=", "17.0.9"},
      {"21.0.1+12-LTS", "=", "21.0.1"},
      {"21.0.1-ea+3", "=", "21.0.1-ea"},
      {"null", "<", "1"},
      {"null", "=", "abc"},
      {"017", "=", "17"},
      {"99999999999999999999", ">", "9999999999999999999"},
      {"26", ">", "25.0.3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.lower) + " " + c.relation + " " + c.higher);
    const int expected = c.relation[0] == '<' ? -1 : (c.relation[0] == '>' ? 1 : 0);
    EXPECT_EQ(sign(compareJavaVersions(c.lower, c.higher)), expected);
    EXPECT_EQ(sign(compareJavaVersions(c.higher, c.lower)), -expected);
  }
}

TEST(JavaVersion, TheFeatureReleaseIsTheFirstNumberOrTheSecondOfOneDotN) {
  // The 1.N form yields N, so "1.8.0_392" gives 8, and suffixes such as "-ea" or "+35" are
  // dropped. A lone "1" gives 1, while a quoted or empty text gives -1.
  const std::pair<const char *, long> cases[] = {
      {"17.0.15", 17}, {"1.8.0_392", 8}, {"21-ea", 21}, {"9", 9},
      {"1", 1},        {"\"17\"", -1},   {"", -1},      {"26+35", 26},
  };
  for (const auto &[text, feature] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(javaFeatureNumber(text), feature);
  }
}

TEST(JavaVersion, NamesCompareTheirNumbersAsNumbers) {
  const std::pair<const char *, const char *> ascending[] = {
      {"jdk-9", "jdk-11"},
      {"jdk-11.0.2", "jdk-11.0.10"},
      {"java-1.8.0-openjdk", "java-17-openjdk"},
      {"default-java", "java-17-openjdk-amd64"},
      {"java-1.17.0-openjdk-amd64", "java-17-openjdk-amd64"},
      {"zulu17", "zulu21"},
      {"jdk", "jdk-17"},
  };
  for (const auto &[low, high] : ascending) {
    SCOPED_TRACE(std::string(low) + " < " + high);
    EXPECT_LT(compareVersionedNames(low, high), 0);
    EXPECT_GT(compareVersionedNames(high, low), 0);
  }
  EXPECT_EQ(compareVersionedNames("jdk-17", "jdk-17"), 0);
  // Unlike "017" and "17" in compareJavaVersions, "jdk-017" and "jdk-17" must differ, so distinct
  // names never compare equal.
  EXPECT_NE(compareVersionedNames("jdk-017", "jdk-17"), 0) << "a total order";
}
