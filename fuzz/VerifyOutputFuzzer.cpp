// Judges arbitrary text as the output of the verification class, against expected
// properties that the input also gives.
#include "fuzz/FuzzInput.h"
#include "jvm/JVMFile.h"
#include "jvm/StringPair.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // The expected properties, a "name=value" line each, then a NUL and the output.
  const auto parts = splitAtNul(asText(data, size), 2);
  StringPairPtrDeque expected;
  std::string_view properties = parts[0];
  while (!properties.empty()) {
    const std::size_t end = properties.find('\n');
    const std::string_view line = properties.substr(0, end);
    const std::size_t equals = line.find('=');
    auto pair = std::make_unique<StringPair>();
    pair->name = SString(line.substr(0, equals));
    if (equals != std::string_view::npos)
      pair->value = SString(line.substr(equals + 1));
    expected.add(std::move(pair));
    if (end == std::string_view::npos)
      break;
    properties.remove_prefix(end + 1);
  }
  const SString output(parts.size() > 1 ? parts[1] : std::string_view());
  SString refusal;
  const bool matched = JVMFile::checkVerifyOutput(output, expected, &refusal);
  if (matched != JVMFile::checkVerifyOutput(output, expected))
    __builtin_trap(); // asking why must not change the answer
  if (!matched && refusal.length() == 0)
    __builtin_trap(); // a refusal always says why
  return 0;
}
