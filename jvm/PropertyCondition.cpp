// The entries of JVM_PROPERTIES and how reported values answer them.
#include "jvm/PropertyCondition.h"

#include "base/TextFunctions.h"
#include "jvm/JVMTexts.h"
#include "jvm/JavaVersion.h"

namespace jt = jvmtext;

namespace {
// Takes its argument by value, so the caller's text is left as it was.
SString trimmed(SString text) {
  text.trim(BLANK_CHARS);
  return text;
}

// The order is compareJavaVersions(reported, wanted), so the relation names the signs that answer
// it. With reported 17.0.10 and AtLeast 17, order is 1 and the entry is met. Equal falls through
// to order == 0.
bool inRelation(int order, Relation relation) {
  switch (relation) {
  case Relation::AtLeast:
    return order >= 0;
  case Relation::AtMost:
    return order <= 0;
  case Relation::Above:
    return order > 0;
  case Relation::Below:
    return order < 0;
  case Relation::Equal:
    break;
  }
  return order == 0;
}
} // namespace

EntryParse parsePropertyEntry(const SString &entry, StringPair &pair) {
  // The first "=" splits the entry. "java.version >= 17" gives the name "java.version >" and the
  // value "17", and the trailing ">" is then turned into AtLeast.
  const SString::size_type equals = entry.find('=');
  if (equals != SString::npos) {
    pair.name = trimmed(entry.substring(0, equals));
    pair.value = trimmed(entry.substring(equals + 1));
    pair.relation = Relation::Equal;
    // "name>=17": a name that ends with an operator. No property is named so, so such an
    // entry never matched anything before.
    if (pair.name.endsWith(">") || pair.name.endsWith("<")) {
      pair.relation = pair.name.endsWith(">") ? Relation::AtLeast : Relation::AtMost;
      pair.name = trimmed(pair.name.substring(0, pair.name.length() - 1));
    }
  } else {
    // Only entries without "=" get here. "java.version<22" gives the name "java.version", the
    // value "22" and Below.
    const SString::size_type operatorAt = entry.findFirstOf("<>");
    if (operatorAt == SString::npos)
      return EntryParse::NoRelation;
    pair.name = trimmed(entry.substring(0, operatorAt));
    pair.value = trimmed(entry.substring(operatorAt + 1));
    pair.relation = entry.charAt(operatorAt) == '>' ? Relation::Above : Relation::Below;
  }
  // Only comparisons need a version value; an Equal value may be any text.
  if (pair.relation != Relation::Equal && !isJavaVersion(pair.value.view()))
    return EntryParse::NotAVersion;
  return EntryParse::Ok;
}

bool answersProperty(const StringPair &expected, const SString &reported) {
  // A reported value that does not begin with a digit never answers a comparison, even one such as
  // "<17".
  if (expected.relation != Relation::Equal)
    return isJavaVersion(reported.view()) &&
           inRelation(compareJavaVersions(reported.view(), expected.value.view()),
                      expected.relation);
  if (!expected.value.endsWith("..."))
    return reported == expected.value;
  // "17..." keeps the first 17 characters' worth of prefix, "17", so any reported value beginning
  // with 17 answers it, 170 included.
  return reported.startsWith(expected.value.view().substr(0, expected.value.length() - 3));
}

const char *relationText(Relation relation) {
  switch (relation) {
  case Relation::AtLeast:
    return ">=";
  case Relation::AtMost:
    return "<=";
  case Relation::Above:
    return ">";
  case Relation::Below:
    return "<";
  case Relation::Equal:
    break;
  }
  return "=";
}

bool featureCanAnswer(const StringPair &expected, long feature) {
  // A negative feature means the release is unknown, so nothing can be ruled out.
  if (feature < 0)
    return true;
  if (expected.name == jt::kSpecificationVersionProperty) {
    // What every JVM of that feature release reports.
    const SString reported = (feature <= 8 ? SString("1.") : SString()) + formatLong(feature);
    return answersProperty(expected, reported);
  }
  if (expected.name != jt::kJavaVersionProperty || expected.value.endsWith("..."))
    return true;
  // For example "1.8.0_392" gives 8.
  const long wanted = javaFeatureNumber(expected.value.view());
  if (wanted < 0)
    return true;
  // Within one feature release java.version may take any value: only the feature numbers
  // can rule it out (17.0.10 > 17.0.9, so 17 can answer ">17.0.9").
  switch (expected.relation) {
  case Relation::AtLeast:
  case Relation::Above:
    return feature >= wanted;
  case Relation::AtMost:
  case Relation::Below:
    return feature <= wanted;
  case Relation::Equal:
    break;
  }
  // For Equal the feature numbers must match: "17.0.9" wants feature 17.
  return feature == wanted;
}
