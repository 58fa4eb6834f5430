// StringPair: a name and a value, such as an expected Java system property, with the
// relation in which a reported value must stand to the value.
#pragma once

#include "base/Deque.h"
#include "base/SString.h"

// Equal: the reported value equals the value, or begins with the text before a final "...".
// The others compare versions (see compareJavaVersions).
enum class Relation { Equal, AtLeast, AtMost, Above, Below };

struct StringPair {
  SString name;
  SString value;
  Relation relation = Relation::Equal;
};

using StringPairPtrDeque = PtrDeque<StringPair>;
