// The entries of JVM_PROPERTIES: "name=value", "name=prefix..." and the version comparisons
// "name>=17", "name<=17.1", "name>17.0.9", "name<22"; how a reported value answers one, and
// whether a JVM of a given feature release could answer it at all.
#pragma once

#include "base/SString.h"
#include "jvm/StringPair.h"

enum class EntryParse {
  Ok,
  // Neither "=" nor a comparison: the entry is skipped with a warning.
  NoRelation,
  // A comparison whose value does not begin with a digit: skipped with a warning.
  NotAVersion,
};

// Reads one entry into pair: the name (blanks around it dropped), the relation and the
// value (blanks dropped). A name that ends with "<" or ">" before the "=" makes "<=" or
// ">="; an entry without "=" that holds "<" or ">" compares with the text after it.
EntryParse parsePropertyEntry(const SString &entry, StringPair &pair);

// True when reported answers the expected property: equal, or beginning with the text before
// a final "..."; for a comparison, a version (it begins with a digit) in that relation.
bool answersProperty(const StringPair &expected, const SString &reported);

// "=", ">=", "<=", ">" or "<".
const char *relationText(Relation relation);

// False when no JVM of the given feature release could answer the entry: an entry on
// java.specification.version is judged by the value such a JVM reports (N, or 1.N up to 8),
// one on java.version by the feature numbers alone; every other entry could be answered.
bool featureCanAnswer(const StringPair &expected, long feature);
