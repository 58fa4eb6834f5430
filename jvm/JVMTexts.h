// Fixed English texts and key names of the JVM files, their verification and the searches.
#pragma once

namespace jvmtext {
// Keys of a JVM file.
inline constexpr const char *kDescKey = "DESC";
inline constexpr const char *kJvmHomeKey = "JVM_HOME";
inline constexpr const char *kJvmExeKey = "JVM_EXE";
inline constexpr const char *kJvmPropertiesKey = "JVM_PROPERTIES";
// Each PATH_HINT value is read by searchPathHints: a pattern or a "~/" hint is expanded, a hint
// not starting with "/" is taken relative to the launcher's directory, and any other is appended
// to each search root in turn.
inline constexpr const char *kPathHintKey = "PATH_HINT";
// Each PLATFORM_HINT value is split into parts by getEnvironmentList; every non-empty part is
// verified as a home until one matches.
inline constexpr const char *kPlatformHintKey = "PLATFORM_HINT";
inline constexpr const char *kSearchAllKey = "SEARCH_ALL";
inline constexpr const char *kSetEnvForWizardKey = "SET_ENV_FOR_WIZARD";

// The properties whose values a release file foretells.
inline constexpr const char *kSpecificationVersionProperty = "java.specification.version";
inline constexpr const char *kJavaVersionProperty = "java.version";

// The verification class.
inline constexpr const char *kMagicLine = "1739021872";
// The name carries its own double quotes, as prepareVerifyClass also quotes the extracted archive
// path; both are set only when no verification class was given.
inline constexpr const char *kVerifyClassName = "\"Verify\"";

// Verification.
inline constexpr const char *kVerifyingAt = "Verifying JVM at ";
// Begins a new, indented line within the same log message.
inline constexpr const char *kForJVM = "\n   for JVM: ";
inline constexpr const char *kDoesNotExist = " does not exist";
inline constexpr const char *kFoundMatching = "Found matching JVM at ";
inline constexpr const char *kInvalidProperty = "Invalid JVM_PROPERTIES setting (";
inline constexpr const char *kInvalidPropertyIn = ") in JVM File ";
inline constexpr const char *kInvalidMagic = "Invalid magic value: ";
inline constexpr const char *kUnableToVerify = "Unable to verify ";
inline constexpr const char *kNoProperties = " because the JVM_PROPERTIES tag was not specified.";
inline constexpr const char *kUnsafeCandidate =
    "Skipping JVM candidate with unsafe characters in its path: ";
inline constexpr const char *kUntrustedCandidate =
    "Skipping JVM candidate not owned by a trusted user: ";
inline constexpr const char *kTimedOut = "The verification of the JVM at ";
inline constexpr const char *kTimedOutAfter = " did not end within ";
inline constexpr const char *kTimedOutEnd = " seconds; it was stopped.";
inline constexpr const char *kRemembered =
    "This java answered the same verification earlier in this run; its answer is used again: ";

// The search by hints.
inline constexpr const char *kCheckingUserHome = "Checking user specified Java home directory => ";
inline constexpr const char *kInitiatingHints = "Initiating JVM search based on hints...";
inline constexpr const char *kSearchingFor = "Searching for ";
inline constexpr const char *kUsingPlatformHints = " using platform hints";
inline constexpr const char *kUsingPathHints = " using path hints";
inline constexpr const char *kUsingPlatformPath = " using platform specific JVM Path hints";
// This is the shared opening of the per-candidate log lines; each source ends it its own way:
// kFromPlatformHint with the hint, kMatchedBy with the pattern hint, or kFromPlatformPath with the
// PATH entry.
inline constexpr const char *kCheckingJVMAt = "Checking JVM at ";
inline constexpr const char *kFromPlatformHint = " which was resolved from platform hint ";
inline constexpr const char *kCheckingPathHint = "Checking path hint ";
inline constexpr const char *kFromPlatformPath = " which was resolved from the platform JVM path ";
// Appended only when realHome resolved the PATH entry to a home other than the entry itself.
inline constexpr const char *kThroughLinks = " through its links";
// Opens three messages about one hint: the hint follows, then either kNoUserHome, or kExpandsTo
// and the expansion, or kMatchedNothing.
inline constexpr const char *kPathHintExpands = "Path hint ";
inline constexpr const char *kExpandsTo = " stands for ";
inline constexpr const char *kMatchedNothing = " matched no directory";
inline constexpr const char *kNoUserHome = " names the user's home directory, which is not known";
inline constexpr const char *kMatchedBy = " which was matched by path hint ";
// Logged with the path, kReleaseSays, the release's version, kCannotAnswer and the failing
// condition; the same condition also goes into the refusal that starts with kRefusedRelease.
inline constexpr const char *kSkippingByRelease = "Not starting the JVM at ";
inline constexpr const char *kReleaseSays = ": its release file names JAVA_VERSION ";
inline constexpr const char *kCannotAnswer = ", which cannot answer ";

// The exhaustive search.
inline constexpr const char *kBeginningExhaustive = "Beginning exhaustive search";
// The text ends with a newline of its own.
inline constexpr const char *kProcessingUnverified = "Processing unverified matches.\n";

// The log block of a search without a match: the sources and the reasons of the refusals.
inline constexpr const char *kReportHeading = "No JVM matched. Examined:";
inline constexpr const char *kReportNothing = "  no candidate at all";
inline constexpr const char *kReportFor = ", for ";
// The message is joined from the escaped home, kUserHomeNotAcceptedBecause and the refusals
// recorded since the user's home check began. It is logged as a warning, and printed too when
// console output is on.
inline constexpr const char *kUserHomeNotAccepted = "The Java home given with -qg:javahome, ";
inline constexpr const char *kUserHomeNotAcceptedBecause = ", was not accepted: ";
inline constexpr const char *kReasonFor = "for ";
// Used in place of the reasons when the user's home check recorded no refusal at all.
inline constexpr const char *kUserHomeNoJVMFile = "no JVM file could verify it";
// Report sources: findJVM sets this one for the user's home, the hint sources are followed by the
// hint itself, and kSourceDiskSearch covers every candidate of the walk.
inline constexpr const char *kSourceUserHome = "the user's Java home of -qg:javahome";
inline constexpr const char *kSourcePlatformHint = "platform hint ";
inline constexpr const char *kSourcePathHint = "path hint ";
inline constexpr const char *kSourcePath = "PATH";
inline constexpr const char *kSourceDiskSearch = "the disk search";
inline constexpr const char *kRefusedNoExecutable = "no executable ";
inline constexpr const char *kRefusedUnsafe = "unsafe characters in its path";
// The candidate's untrustedReason follows this text.
inline constexpr const char *kRefusedUntrusted = "not owned by a trusted user: ";
inline constexpr const char *kRefusedNoMagic =
    "the verification did not print the magic line; its first line was: ";
inline constexpr const char *kRefusedNoOutput = "the verification printed nothing";
inline constexpr const char *kRefusedIs = " is ";
inline constexpr const char *kRefusedWanted = ", wanted ";
inline constexpr const char *kRefusedTimedOut = "the verification did not end within ";
inline constexpr const char *kRefusedSeconds = " seconds";
// The version, kCannotAnswer and the condition the release file cannot meet follow this text.
inline constexpr const char *kRefusedRelease = "its release file names JAVA_VERSION ";
} // namespace jvmtext
