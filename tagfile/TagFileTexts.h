// Fixed English texts and tag names of the tag-file reader and writer.
#pragma once

namespace tagfiletext {
inline constexpr const char *kSyntaxErrorIn = "Syntax error in ";
inline constexpr const char *kAtLine = " at line ";
inline constexpr const char *kReasonSeparator = " ==> ";
inline constexpr const char *kMissingColon = "Missing colon at the end of the tag name.";
inline constexpr const char *kMissingCompleter = "Missing /: tag completer.";
inline constexpr const char *kUnableToRead = "Unable to read tag file.";
inline constexpr const char *kUnableToLoad = "Unable to load input file: ";

// The line that ends a list of values.
inline constexpr const char *kListTerminator = "/:";

// What the writer refuses, so that every file it writes reads back exactly:
// "Cannot write the tag NAME: its value holds a line feed, a carriage return or a NUL byte."
inline constexpr const char *kCannotWriteTag = "Cannot write the tag ";
inline constexpr const char *kBadName =
    ": a tag name must be non-empty, without a colon, a line break, a NUL byte or blanks at "
    "its ends.";
inline constexpr const char *kBadValue =
    ": its value holds a line feed, a carriage return or a NUL byte.";
inline constexpr const char *kEmptyListValue = ": an empty value in a list would be lost.";

inline constexpr const char *kJvmHomeTag = "JVM_HOME";
inline constexpr const char *kJvmFileTag = "JVM_FILE";
inline constexpr const char *kJvmTempTag = "JVM_TEMP";
} // namespace tagfiletext
