// The three-state reader of function argument lists, and launch-script errors.
#include "launchscript/FunctionArguments.h"

#include "base/LauncherException.h"
#include "base/Log.h"
#include "base/TextFunctions.h"
#include "launchscript/LaunchScriptTexts.h"

namespace lt = launchscripttext;

namespace {
// Opening awaits "(", Argument a quoted argument or ")", and Separator "," or ")"; the ")"
// accepted in Argument is what allows "()" and a trailing comma.
enum class ReaderState { Opening, Argument, Separator };
} // namespace

std::optional<ArgumentListError>
readFunctionArguments(const SString &text, SString::size_type &position, StringDeque &arguments) {
  ReaderState state = ReaderState::Opening;
  // Errors name lastGood, the position after the last accepted token, not the offending character:
  // for "  x" read from 0 the blanks are skipped, but the error still names 0.
  SString::size_type lastGood = position;
  SString::size_type pos = position;
  for (;;) {
    while (pos < text.length() && isBlankChar(text.charAt(pos)))
      ++pos;
    // Chosen before the character is looked at, so running out of text names what the state
    // awaits: ("a" ends in Separator and gives the right-parenthesis error.
    const char *expected = state == ReaderState::Opening    ? lt::kExpectedLeftParenthesis
                           : state == ReaderState::Argument ? lt::kExpectedStringArgument
                                                            : lt::kExpectedRightParenthesis;
    if (pos >= text.length())
      return ArgumentListError{expected, lastGood};
    const char c = text.charAt(pos);
    switch (state) {
    case ReaderState::Opening:
      if (c != '(')
        return ArgumentListError{expected, lastGood};
      ++pos;
      state = ReaderState::Argument;
      break;
    case ReaderState::Argument: {
      if (c == ')') {
        position = pos + 1;
        return std::nullopt;
      }
      if (c != '"')
        return ArgumentListError{expected, lastGood};
      ++pos;
      SString argument;
      if (!readQuotedArgument(text, pos, argument))
        return ArgumentListError{nullptr, pos};
      arguments.add(argument);
      // The reader leaves npos when the argument closes the text.
      if (pos == SString::npos)
        pos = text.length();
      state = ReaderState::Separator;
      break;
    }
    case ReaderState::Separator:
      if (c == ')') {
        position = pos + 1;
        return std::nullopt;
      }
      if (c != ',')
        return ArgumentListError{expected, lastGood};
      ++pos;
      state = ReaderState::Argument;
      break;
    }
    // Moved only after a token was accepted.
    lastGood = pos;
  }
}

void raiseArgumentListError(const ArgumentListError &error, const SString &shownText) {
  if (!error.expected)
    raiseUnterminatedArgument(error.position);
  raiseLaunchScriptError(shownText, SString(error.expected) + lt::kNearCharacter +
                                        formatLong(static_cast<long>(error.position)) + ")");
}

void parseFunctionArguments(const SString &text, SString::size_type &position,
                            StringDeque &arguments) {
  if (const std::optional<ArgumentListError> error =
          readFunctionArguments(text, position, arguments))
    raiseArgumentListError(*error, text);
}

void raiseLaunchScriptError(const SString &text, const SString &message) {
  // The log gets the command text before the exception is thrown, so the text being expanded is
  // recorded next to the error.
  log(lt::kLogCommand, LOG_PLAIN);
  log(text, LOG_PLAIN);
  throw LauncherException(lt::kErrorPrefix + message);
}
