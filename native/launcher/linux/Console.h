// The console: silent mode, the output switch, status lines, progress dots, the title and
// the prompt. Everything goes to standard output unless a launch script asks for standard
// error (see ConsoleOutput).
#pragma once

#include "base/SString.h"

#include <cstdio>
#include <string>

// Where the launcher's own texts go; a launch script chooses with its key CONSOLE_OUTPUT.
// Result lines and what an option prints (printOptionOutput) stay on standard output in
// every mode.
enum class ConsoleOutput {
  // Everything on standard output (the default).
  Stdout,
  // The title, status lines, dots, the prompt and error texts on standard error.
  Stderr,
  // No title, status lines or dots; error texts and the prompt on standard error.
  Errors,
};
void setConsoleOutput(ConsoleOutput mode);
ConsoleOutput getConsoleOutput();

// Silent mode: no console output at all and no prompt. Never cleared once set.
void setSilent(bool on);
bool isSilent();

// Output switch for status lines, dots, the title and the prompt text. In silent mode
// enableConsoleOutput turns it off.
void enableConsoleOutput();
void disableConsoleOutput();
bool isConsoleOutputEnabled();

// When output is on: the text and a line feed (nothing in the mode Errors).
void printLine(const SString &text);
void printText(const char *text);
// When output is on: the text as it stands, no line feed, then a flush.
void printRaw(const char *text);
// Unless silent: the text and a line feed, whatever the output switch says; preceded by a
// line break when the last thing written was a row of progress dots. An error text: on
// standard error in the modes Stderr and Errors.
void printUnlessSilent(const SString &text);
// Unless silent: the text and a line feed on standard output in every mode; for what an
// option was asked to print (the version, the help, the integrity check).
void printOptionOutput(const SString &text);

// Ends a row of progress dots with a line break, so that what comes next (a child writing
// to the console) starts a line of its own; nothing otherwise.
void endProgressLine();

// printUnlessSilent for an error text, which may hold names from the payload or the disk:
// each control byte shows as \xNN, so that none can move the cursor or clear the screen (a
// backslash shows as itself). The log keeps such texts as they are.
void printErrorUnlessSilent(const SString &text);
// text with each control byte written as \xNN.
SString escapeControlBytes(const SString &text);

// The text and a line feed, in every mode: a result line that another program reads. It
// starts a line of its own when progress dots were printed before it.
void printResultLine(const SString &text);

// One white-space delimited word from standard input, read whole; empty at end of input.
SString readWord();

// Stores the title (\uXXXX escapes decoded, then converted as toMultibyte does) and shows it
// unless silent.
void setTitle(const SString &text);
const SString &getTitle();
// The wide text in the encoding that the catalogue's texts go out in, since the status
// lines join the two: UTF-8 when they are UTF-8, else ASCII alone, as in the C locale. It
// ends before the first character that the encoding cannot hold.
SString toMultibyte(const std::wstring &wide);

// The status lines of showStatus.
enum StatusLine {
  STATUS_INITIALIZING = 0,  // MSG_INITIALIZING with the title
  STATUS_SEARCHING_JVM = 1, // MSG_SEARCHING_JVM
  STATUS_NO_JVM_FOUND = 2,  // MSG_NO_JVM_FOUND and MSG_NOT_LAUNCHED with the title
  STATUS_RUNNING = 3,       // MSG_RUNNING with the title
  STATUS_PREPARING_JVM = 4, // MSG_PREPARING_JVM
};
// The search statuses of showSearchStatus.
enum SearchStatus {
  SEARCH_NONE = 0,        // nothing shown
  SEARCH_NAMED_PLACE = 1, // searching the named place
  SEARCH_DISKS = 2,       // scanning the disks
  SEARCH_VERIFYING = 3,   // verifying the named JVM
};

// Unless silent: the status line of kind (a StatusLine; an empty line first); other kinds
// write nothing.
void showStatus(int kind);
// Unless silent: records status (a SearchStatus) and name as the current ones, and shows its
// line (after an empty one) unless that is the line shown last. SEARCH_NONE and other values
// show nothing.
void showSearchStatus(int status, const SString &name);
// The start of a JVM search's output: shown, the STATUS_SEARCHING_JVM line and console
// output on; otherwise console output off.
void beginSearchOutput(bool shown);
int getSearchStatus();

// Restores the search status and name of its creation when it ends, without showing them
// again.
class StatusScope {
public:
  StatusScope();
  StatusScope(const StatusScope &) = delete;
  StatusScope &operator=(const StatusScope &) = delete;
  ~StatusScope();

private:
  int savedStatus_;
  SString savedName_;
};

// Unless silent: adds n to the count, writes n dots when output is on, then
// setProgress(count + n), so one step of n advances the count by 2n.
void stepProgress(int n);
// Hands the dots that are held back (raw text is flushed at most every 50 ms) to the
// system, so that a task that ends with dots shows them all before whatever comes next.
void flushProgress();
// Unless silent: sets the count; writes a line break when count / 70 passes the lines
// written so far.
void setProgress(int value);
int getProgress();

// Empty in silent mode; otherwise prints MSG_JVM_DESTINATION and reads one word.
SString promptForJVMDestination();

// Restores the state of process start and sends output, input and error texts to the given
// streams.
void resetConsoleForTesting(std::FILE *out = stdout, std::FILE *in = stdin,
                            std::FILE *err = stderr);
