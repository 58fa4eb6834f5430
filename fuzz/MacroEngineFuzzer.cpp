// Expands arbitrary text with the macro engine: "%" references as launch-script function
// calls with their argument lists, "@" and "#" references as names, each answered from a
// fixed map.
#include "base/Deque.h"
#include "base/LauncherException.h"
#include "fuzz/FuzzInput.h"
#include "launchscript/FunctionArguments.h"
#include "launchscript/MacroHandler.h"

#include <map>
#include <string>

namespace {

class MapHandler final : public MacroHandler {
public:
  SString expandMacro(const MacroReference &reference, char delimiter,
                      SString::size_type &after) override {
    const std::string name = reference.name().str();
    SString value(kValues.count(name) ? kValues.at(name) : std::string());
    if (delimiter == '%') {
      StringDeque arguments;
      parseFunctionArguments(reference.text(), after, arguments);
      for (const SString &argument : arguments)
        value.append(argument);
    }
    return value;
  }

private:
  // Values that hold further references, but none that leads back to itself: a value that
  // refers to itself only grows the text to the engine's size bound, slowly.
  inline static const std::map<std::string, std::string> kValues = {
      {"A", "value"},      {"B", "@A@ and #A#"}, {"EMPTY", ""},
      {"P", "%A%(\"x\")"}, {"Q", "100%%"},       {"R", "@B@@B@"},
  };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1)
    return 0;
  static const char kDelimiters[] = {'%', '@', '#'};
  const char delimiter = kDelimiters[data[0] % 3];
  const SString input(asText(data + 1, size - 1));
  MapHandler handler;
  SString output;
  try {
    expandMacros(output, handler, input, delimiter);
  } catch (const LauncherException &) {
  }
  return 0;
}
