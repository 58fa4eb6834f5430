// The order of Java version texts ("1.8.0_392", "17.0.9+9", "21-ea", "22.0.1.0.1") and of
// directory names that carry versions ("jdk-9", "jdk-11").
#pragma once

#include <string_view>

// True when text begins with a digit: only such a text takes part in a version comparison.
bool isJavaVersion(std::string_view text);

// Compares two versions: below 0 when a is lower, 0 when equal, above 0 when higher. The
// leading numbers separated by "." or "_" compare numerically one by one, a missing number
// counting as 0 (17 = 17.0, 17.0.10 > 17.0.9, 1.8.0_392 < 9); a pre-release tag after "-"
// (21-ea) is lower than the same numbers without one, two tags compare as text; a build
// suffix after "+" is ignored. A text that does not begin with a digit is lower than every
// version and equal to another such text.
int compareJavaVersions(std::string_view a, std::string_view b);

// The feature release of a version: its first number, or N for 1.N.x (8 for 1.8.0_392);
// -1 when text does not begin with a digit.
long javaFeatureNumber(std::string_view text);

// Compares directory names so that runs of digits count as numbers (jdk-9 < jdk-11); other
// characters compare byte by byte. Below 0, 0 or above 0 as for compareJavaVersions.
int compareVersionedNames(std::string_view a, std::string_view b);
