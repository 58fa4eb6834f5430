// The launcher as a command-line tool: CONSOLE_OUTPUT keeps standard output for the program,
// EXIT ends a script with a status and a message, and -qg:help lists the launcher's options.
#include "tests/process/LauncherProcessFixture.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace {

class CommandLineModeTest : public LauncherProcessTest {
protected:
  // A launcher that searches (finding nothing: it has no JVM files), then launches a shell
  // command through a JVM file on disk, showing the "Running" line.
  std::string packTool(const std::string &consoleOutput, const std::string &command,
                       bool displayConsole) {
    writeFile(temp_.file("tool.jvm"), "DESC: Any\nJVM_HOME: /\n");
    writeFile(
        temp_.file("launch.txt"),
        "DESC: Tool\n" +
            (consoleOutput.empty() ? std::string() : "CONSOLE_OUTPUT: " + consoleOutput + "\n") +
            "DISPLAY_CONSOLE: " + (displayConsole ? "1" : "0") + "\nCOMMAND: " + command + "\n");
    return packScript("  INITIALIZE_UI\n  FIND_JVM 1 1\n  LAUNCH \"" + temp_.file("tool.jvm") +
                          "\" 5\n",
                      {"--launch-script", temp_.file("launch.txt")});
  }
};

const std::string kNotFound = "A suitable JVM could not be found. Please run the program again "
                              "using the option -qg:javahome <JAVA HOME DIR>\n";

TEST_F(CommandLineModeTest, ConsoleOutputDecidesWhereTheLaunchersTextsGo) {
  const std::string status = "Tool\n\nInitializing Tool...\n\nSearching for Java(tm) Virtual "
                             "Machine...\n" +
                             kNotFound + "\nRunning Tool...\n";
  struct Case {
    std::string consoleOutput;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"", status + "program output\n", "program error\n"},
      {"stdout", status + "program output\n", "program error\n"},
      {"stderr", "program output\n", status + "program error\n"},
      {"errors", "program output\n", kNotFound + "program error\n"},
      // Unknown values keep the default.
      {"STDERR", status + "program output\n", "program error\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.consoleOutput);
    const std::string launcher =
        packTool(c.consoleOutput, "echo program output; echo program error >&2", true);
    const ProcessResult result = runWithErrors(launcher, {});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(CommandLineModeTest, ReplayedErrorOutputOfAFailedProgramGoesWithTheErrorTexts) {
  const std::string launcher =
      packTool("errors", "echo result; echo captured complaint >&2; exit 4", false);
  const ProcessResult result = runWithErrors(launcher, {});
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.out, "");
  // The captured text keeps its own line feed, as in every mode.
  EXPECT_EQ(result.err, kNotFound + "captured complaint\n\n");
}

TEST_F(CommandLineModeTest, VersionAndResultLinesStayOnStandardOutput) {
  writeFile(temp_.file("launch.txt"), "DESC: Tool\nCONSOLE_OUTPUT: stderr\n");
  writeFile(temp_.file("search.tag"),
            "ACTION: SEARCH\nLAUNCHSCRIPT: " + temp_.file("launch.txt") + "\n");
  const ProcessResult result =
      runWithErrors(launcherStubPath(), {"-qg:in", temp_.file("search.tag"), "-qg:version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "0\n2.51\n");
  EXPECT_EQ(result.err, "Tool\n");
}

TEST_F(CommandLineModeTest, ExitEndsTheRunWithItsStatusAndMessage) {
  struct Case {
    std::string consoleOutput;
    std::vector<std::string> options;
    std::string out;
    std::string err;
  };
  const std::string message = "tool needs Java 17 or newer\n";
  const Case cases[] = {
      // The closing line of the progress count follows on standard output.
      {"", {}, "Tool\n" + message + "\n", ""},
      {"errors", {}, "", message},
      {"errors", {"-qg:silent"}, "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.consoleOutput);
    writeFile(temp_.file("launch.txt"),
              "DESC: Tool\n" +
                  (c.consoleOutput.empty() ? "" : "CONSOLE_OUTPUT: " + c.consoleOutput + "\n"));
    const std::string launcher =
        packScript("  SET N2 = 3\n  EXIT @N2@ \"tool needs Java 17 or newer\"\n  EXIT 9\n",
                   {"--launch-script", temp_.file("launch.txt")});
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-qg:log", temp_.file("exit.log")});
    const ProcessResult result = runWithErrors(launcher, arguments);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
  std::ifstream log(temp_.file("exit.log"));
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("The instructions ended with EXIT 3\nERROR: tool needs Java 17 or newer\n"),
            std::string::npos)
      << logged;
}

TEST_F(CommandLineModeTest, ABadExitStatusIsAnInstructionError) {
  const ProcessResult result = run(packScript("  EXIT 256\n"), {});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "Error in instructions. The first argument to EXIT should be an exit "
                        "status from 0 to 255. Invalid exit status (256) Line number (1)\n");
}

// The option names in the help, one per line after the heading.
std::vector<std::string> helpOptions(const std::string &help) {
  std::vector<std::string> names;
  std::istringstream lines(help);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    names.push_back(name);
  }
  return names;
}

TEST_F(CommandLineModeTest, HelpWorksOnABareStubAndReadsNothingAfterIt) {
  const ProcessResult help = run(launcherStubPath(), {"-qg:help", "-qg:in", "/nonexistent"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, help.out.find('\n')),
            "Options of the launcher (every other argument goes to the program it launches):");
  const std::vector<std::string> names = helpOptions(help.out);
  EXPECT_EQ(names.size(), 15u);
  EXPECT_NE(help.out.find("\n  -qg:log FILE       append the diagnostic log to FILE\n"),
            std::string::npos)
      << help.out;
  // Silent mode silences it, as it does the version.
  EXPECT_EQ(run(launcherStubPath(), {"-qg:silent", "-qg:help"}).out, "");
}

// Every option the launcher recognises is in the help: each "-qg:" or "-cp:" word compiled
// into the launcher names an option of the help, and each option of the help is taken by the
// launcher (a program launched after it never sees it, except the two passed on on purpose).
TEST_F(CommandLineModeTest, EveryOptionTheLauncherParsesIsInTheHelp) {
  const std::vector<std::string> names = helpOptions(run(launcherStubPath(), {"-qg:help"}).out);
  const std::set<std::string> help(names.begin(), names.end());

  std::ifstream binary(launcherStubPath(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(binary)),
                          std::istreambuf_iterator<char>());
  const std::regex optionWord("-(qg|cp):[a-z]+");
  std::set<std::string> compiledIn;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), optionWord);
       it != std::sregex_iterator(); ++it)
    compiledIn.insert(it->str());
  ASSERT_FALSE(compiledIn.empty());
  for (const std::string &word : compiledIn)
    EXPECT_TRUE(help.count(word)) << word << " is in the launcher but not in -qg:help";

  // Options with a value get one; -qg:help and the options that end the default run are
  // left out, since a launched program shows what reached it.
  writeFile(temp_.file("args.jvm"), "DESC: Any\nJVM_HOME: /\n");
  writeFile(temp_.file("launch.txt"), "DESC: Args\nDISPLAY_CONSOLE: 1\nCOMMAND: printf '[%s]'\n");
  const std::string launcher = packScript("  LAUNCH \"" + temp_.file("args.jvm") + "\" 0\n",
                                          {"--launch-script", temp_.file("launch.txt")});
  const std::set<std::string> notForADefaultRun = {"-qg:help",   "-qg:version", "-qg:extract",
                                                   "-qg:in",     "-qg:check",   "-qg:orig",
                                                   "-qg:silent", "-silent"};
  const std::set<std::string> passedOn = {"-console"};
  const std::set<std::string> withValue = {"-qg:log", "-qg:tempdir", "-qg:javahome", "-cp:p",
                                           "-cp:a"};
  for (const std::string &name : names) {
    if (notForADefaultRun.count(name))
      continue;
    SCOPED_TRACE(name);
    std::vector<std::string> arguments = {name};
    if (withValue.count(name))
      arguments.push_back(name == "-qg:tempdir" ? temp_.path() : temp_.file("value"));
    arguments.push_back("last");
    const ProcessResult result = run(launcher, arguments);
    EXPECT_EQ(result.out,
              "Args\n" + std::string(passedOn.count(name) ? "[" + name + "]" : "") + "[last]");
  }
}

} // namespace
