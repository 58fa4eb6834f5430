// The version order of Java version texts and of versioned directory names.
#include "jvm/JavaVersion.h"

#include <algorithm>
#include <vector>

namespace {
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The run of digits at pos as a number without its leading zeros; pos ends after it. Kept as
// text so that no number is too long to compare.
std::string_view digitRun(std::string_view text, std::size_t &pos) {
  const std::size_t start = pos;
  while (pos < text.size() && isDigit(text[pos]))
    ++pos;
  std::string_view run = text.substr(start, pos - start);
  while (run.size() > 1 && run.front() == '0')
    run.remove_prefix(1);
  return run;
}

int compareNumbers(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// The parts of a version: its numbers and its pre-release tag (after "-"), without the
// build suffix (after "+").
struct VersionParts {
  std::vector<std::string_view> numbers;
  std::string_view preRelease;
  bool hasPreRelease = false;
};

VersionParts splitVersion(std::string_view text) {
  VersionParts parts;
  std::size_t pos = 0;
  while (pos < text.size() && isDigit(text[pos])) {
    parts.numbers.push_back(digitRun(text, pos));
    if (pos + 1 < text.size() && (text[pos] == '.' || text[pos] == '_') && isDigit(text[pos + 1]))
      ++pos;
    else
      break;
  }
  // What follows the numbers: a pre-release tag up to a build suffix, or the build suffix.
  const std::string_view rest = text.substr(pos);
  if (!rest.empty() && rest.front() == '-') {
    parts.hasPreRelease = true;
    parts.preRelease = rest.substr(
        1, rest.find('+') == std::string_view::npos ? std::string_view::npos : rest.find('+') - 1);
  }
  return parts;
}
} // namespace

bool isJavaVersion(std::string_view text) {
  return !text.empty() && isDigit(text.front());
}

int compareJavaVersions(std::string_view a, std::string_view b) {
  if (!isJavaVersion(a) || !isJavaVersion(b))
    return isJavaVersion(a) ? 1 : (isJavaVersion(b) ? -1 : 0);
  const VersionParts left = splitVersion(a);
  const VersionParts right = splitVersion(b);
  const std::size_t count = std::max(left.numbers.size(), right.numbers.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view x = i < left.numbers.size() ? left.numbers[i] : "0";
    const std::string_view y = i < right.numbers.size() ? right.numbers[i] : "0";
    if (const int order = compareNumbers(x, y); order != 0)
      return order;
  }
  if (left.hasPreRelease != right.hasPreRelease)
    return left.hasPreRelease ? -1 : 1;
  const int tags = left.preRelease.compare(right.preRelease);
  return tags < 0 ? -1 : (tags == 0 ? 0 : 1);
}

long javaFeatureNumber(std::string_view text) {
  if (!isJavaVersion(text))
    return -1;
  const VersionParts parts = splitVersion(text);
  std::string_view feature = parts.numbers.front();
  // Up to Java 8 the feature release is the second number of 1.N.
  if (feature == "1" && parts.numbers.size() > 1)
    feature = parts.numbers[1];
  if (feature.size() > 9)
    return 999999999;
  long value = 0;
  for (const char c : feature)
    value = value * 10 + (c - '0');
  return value;
}

int compareVersionedNames(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      if (const int order = compareNumbers(digitRun(a, i), digitRun(b, j)); order != 0)
        return order;
      continue;
    }
    if (a[i] != b[j])
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size())
    return i < a.size() ? 1 : -1;
  // Equal as versions ("jdk-09" and "jdk-9"): the bytes decide, so that the order is total.
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}
