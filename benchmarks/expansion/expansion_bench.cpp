// Expands launch commands of 1 000 and 9 000 function calls, checks that each expansion
// gives the right command, and prints the time of each and their ratio.
//
//   expansion_bench [MAX_RATIO]
//
// Exits 0 when the 9 000 calls take at most MAX_RATIO (default 10) times as long as the
// 1 000, 1 when they take longer or an expansion is wrong.
#include "launchscript/LaunchScript.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
class BenchHost final : public LaunchScriptHost {
public:
  SString getLauncherPath() const override { return "/opt/app/setup.bin"; }
  SString getOriginalLauncherName() const override { return "/opt/app/setup.bin"; }
  SString getOriginalLauncherDir() const override { return "/opt/app dir"; }
  SString getClasspathPrepend() const override { return SString(); }
  SString getClasspathAppend() const override { return SString(); }
  int getLauncherType(const SString &) override { return -1; }
  SString getApplicationArchive() override { return SString(); }
  SString getApplicationArchive(const SString &) override { return SString(); }
  void extractClasspathArchives(StringDeque &) override {}
  SString getTempRoot() override { return "/tmp"; }
};

// One call of each kind that takes no side file: a JVM value, a literal, a replacement.
constexpr const char *kCall = "%SYSTEMPROP%(\"k\", \"@JVM_HOME@\") %LAUNCHER_DIR%() "
                              "%REPLACE%(\"a\", \"b\", \"aa\") ";
constexpr const char *kResult = "-Dk=/opt/java /opt/app dir bb ";
constexpr int kCallsPerPiece = 3;

// Function calls in one command, and the command they expand to.
struct Command {
  explicit Command(int calls) {
    for (int i = 0; i < calls / kCallsPerPiece; ++i) {
      text += kCall;
      expected += kResult;
    }
  }
  std::string text;
  std::string expected;
};

// The seconds of one expansion of command; negative when it is wrong.
double timeExpansion(const Command &command, const TagFile &jvm) {
  BenchHost host;
  LaunchScript script(SString(command.text), /*captureOutput=*/false, /*fromTagFile=*/false);
  const auto start = std::chrono::steady_clock::now();
  const SString result =
      script.resolveLiterals(script.expandCommand(host, jvm), /*forShell=*/false);
  const auto end = std::chrono::steady_clock::now();
  if (result.str() != command.expected)
    return -1;
  return std::chrono::duration<double>(end - start).count();
}
} // namespace

int main(int argc, char **argv) {
  const double maxRatio = argc > 1 ? std::atof(argv[1]) : 10.0;
  TagFile jvm;
  jvm.setValue("JVM_HOME", "/opt/java");
  jvm.setValue("SYSTEM", "-D");
  jvm.setValue("SYSTEM_SEPARATOR", "=");
  const Command small(1000);
  const Command large(9000);
  // The fastest of a few rounds, the two sizes alternating: the machine's noise only ever
  // adds time.
  double smallTime = 1e9;
  double largeTime = 1e9;
  for (int round = 0; round < 41; ++round) {
    const double s = timeExpansion(small, jvm);
    const double l = timeExpansion(large, jvm);
    if (s < 0 || l < 0) {
      std::fprintf(stderr, "expansion_bench: wrong expansion\n");
      return 1;
    }
    smallTime = std::min(smallTime, s);
    largeTime = std::min(largeTime, l);
  }
  const double ratio = largeTime / smallTime;
  std::printf("1000 calls: %.2f ms\n9000 calls: %.2f ms\nratio: %.2f (at most %.2f)\n",
              smallTime * 1e3, largeTime * 1e3, ratio, maxRatio);
  return ratio <= maxRatio ? 0 : 1;
}
