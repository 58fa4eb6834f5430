// The argument list of a launch-script function call, (, quoted arguments separated by ","
// and ), and the report of errors in the text being expanded.
#pragma once

#include "base/Deque.h"
#include "base/SString.h"

#include <optional>

// An argument list that could not be read: the text of what was expected (nullptr for an
// argument without its closing double quote) and the position the error names.
struct ArgumentListError {
  const char *expected;
  SString::size_type position;
};

// Reads the argument list that begins at position (just after the closing delimiter of the
// function name): white space may stand around every token, each argument is written in
// double quotes with a doubled quote standing for one, a comma directly before ")" is
// accepted. On success position is just after ")" and arguments holds the values in order.
// A malformed list gives its error, the position being the one after the last good token
// (for an unterminated argument, the one the quoted-string reader names); nothing is raised
// or logged, and position and arguments are then unspecified.
std::optional<ArgumentListError>
readFunctionArguments(const SString &text, SString::size_type &position, StringDeque &arguments);

// Raises error for a text shown in the log as shownText: "Expected left parenthesis.", "Expected
// string arg." or "Expected right parenthesis." followed by " (near character N)" through
// raiseLaunchScriptError; an unterminated argument as the quoted-string reader raises it ("Expected
// double quote to end argument near N").
[[noreturn]] void raiseArgumentListError(const ArgumentListError &error, const SString &shownText);

// readFunctionArguments that raises the error it finds, with text shown in the log.
void parseFunctionArguments(const SString &text, SString::size_type &position,
                            StringDeque &arguments);

// Writes "Launch command:" and text to the log as plain lines, then raises
// LauncherException "Launch script error: " + message.
[[noreturn]] void raiseLaunchScriptError(const SString &text, const SString &message);
