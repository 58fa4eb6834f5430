// Runs arbitrary text as an instruction script, each line of the input one script line,
// against a host that keeps the variables and answers the work commands.
#include "base/LauncherException.h"
#include "base/TextFunctions.h"
#include "fuzz/FuzzInput.h"
#include "instructions/InstructionHost.h"
#include "instructions/Instructions.h"
#include "instructions/InstructionsException.h"
#include "tagfile/TagFile.h"

#include <array>

namespace {

// An endless GOTO loop is a legal script; two thousand lines are enough to reach every
// command and error path, and keep a looping input cheap.
constexpr long kExecutedLineLimit = 2000;
// The same holds for the length of an expansion: 64 KiB fail as 16 MiB would, many times
// faster.
constexpr std::uint64_t kExpandedLengthLimit = 64 * 1024;

class RecordingHost final : public InstructionHost {
public:
  SString getStringVariable(int n) const override { return strings_[index(n, 10)]; }
  void setStringVariable(int n, const SString &value) override { strings_[index(n, 10)] = value; }
  int getNumericVariable(int n) const override { return numbers_[index(n, 5)]; }
  void setNumericVariable(int n, int value) override { numbers_[index(n, 5)] = value; }

  void doFindJVM(bool, bool) override {
    // What a search leaves: alternately found and not found.
    found_ = !found_;
    setNumericVariable(1, found_ ? 1 : 0);
    setStringVariable(2, found_ ? "/tmp/found.jvm" : "");
  }
  void doVerify(bool, bool, int) override { ++calls_; }
  void doInstallJVM(int) override { ++calls_; }
  int doLaunch(const SString &, short seconds) override { return seconds; }
  int doLaunchById(int fileId, short) override { return fileId; }
  void doInitializeUI() override { ++calls_; }
  void doExecuteLauncher(int position) override {
    if (position < 0)
      throw LauncherException("Invalid launcher position");
    ++calls_;
  }
  void reportExit(int, const SString &) override { ++calls_; }

private:
  static std::size_t index(int n, int count) {
    if (n < 1 || n > count)
      throw LauncherException("Invalid variable number: " + formatLong(n));
    return static_cast<std::size_t>(n - 1);
  }
  std::array<SString, 10> strings_;
  std::array<int, 5> numbers_{};
  bool found_ = false;
  long calls_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view text = asText(data, size);
  TagFile script;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    script.addValue("INSTRUCTIONS", SString(text.substr(0, end)));
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  Instructions instructions(script);
  instructions.setExecutedLineLimit(kExecutedLineLimit);
  instructions.setExpandedLengthLimit(kExpandedLengthLimit);
  RecordingHost host;
  try {
    instructions.run(host);
  } catch (const InstructionsException &error) {
    if (error.getLineNumber() < 1)
      __builtin_trap(); // the report names a line of the script
  } catch (const LauncherException &) {
  }
  return 0;
}
