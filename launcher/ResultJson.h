// The JSON form of the locator's result lines, asked for with RESULT_FORMAT: json in an input
// file: one object per JVM found, on a line of its own.
#pragma once

#include "base/SString.h"
#include "jvm/JVMMatch.h"

// bytes as a JSON string with its quotes. Valid UTF-8 is written as it stands, except that
// '"', '\' and control characters are escaped (\", \\, \n, \t, \r, \b, \f, else \u00XX).
// Each byte that is not part of valid UTF-8 is written as \udcXX, XX its value: the
// surrogate escapes that Python's os.fsencode turns back into the original bytes.
SString jsonString(const SString &bytes);

// {"home":HOME,"jvm_file":JVM_FILE,"properties":{NAME:VALUE,...}} with the properties in
// the order the JVM file asks for them.
SString jvmMatchJson(const SString &home, const SString &jvmFile,
                     const ReportedProperties &properties);
