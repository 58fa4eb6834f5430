// Fixed English texts of the platform layer.
#pragma once

namespace platformtext {
inline constexpr const char *kCouldNotDelete = "Could not delete ";
// Between the path and the system's error text of a failed deletion (two blanks).
inline constexpr const char *kCouldNotDeleteSeparator = " :  ";
inline constexpr const char *kCurrentDirectoryUnreadable = "Unable to read the current directory: ";
inline constexpr const char *kErrorDisplayingMessage = "Error displaying message: id(";
inline constexpr const char *kErrorDisplayingMessageEnd = ")";

// Child processes; each is followed by the system's error text.
inline constexpr const char *kWorkingDirectoryFailed = "Error setting working directory: ";
inline constexpr const char *kPipeFailed = "Couldn't create either stdout or stderr pipe: ";
inline constexpr const char *kForkFailed = "Error forking new process: ";
inline constexpr const char *kRedirectFailed = "Error capturing stdout or stderr in new process: ";
inline constexpr const char *kWaitFailed = "Error waiting for child process: ";
inline constexpr const char *kNullInputFailed = "Error opening /dev/null for the new process: ";

// The supervision of a child, in the log.
inline constexpr const char *kGroupKilled =
    "Killed what was left of the launched program's process group: it had not ended within ";
inline constexpr const char *kGroupKilledSignal = " seconds of signal ";
inline constexpr const char *kCaptureLost =
    "Out of memory while keeping the output of a launched program: ";
inline constexpr const char *kCaptureLostEnd = " bytes of it were read and dropped.";

// The whole-disk search.
inline constexpr const char *kSkippingKernelFileSystem = "Not searching ";
inline constexpr const char *kSkippingKernelFileSystemEnd =
    ": a kernel file system holds no Java VM.";

// Files the caller names: "Cannot read PATH: it is a directory."
inline constexpr const char *kCannotRead = "Cannot read ";
inline constexpr const char *kItIs = ": it is ";
inline constexpr const char *kKindDirectory = "a directory";
inline constexpr const char *kKindDevice = "a device";
inline constexpr const char *kKindSocket = "a socket";
inline constexpr const char *kHoldsMoreThan = ": it holds more than ";
inline constexpr const char *kMiB = " MiB.";

// Why a path is not trusted; each follows the path concerned.
inline constexpr const char *kNotAbsolute = " is not an absolute path";
inline constexpr const char *kDoesNotExist = " does not exist";
inline constexpr const char *kNotADirectory = " is not a directory";
inline constexpr const char *kLeadsNowhere = " is a link that leads nowhere";
inline constexpr const char *kOwnedByOtherUser = " is owned by another user (uid ";
inline constexpr const char *kWritableByOthers = " is writable by other users";
inline constexpr const char *kWritableByGroup = " is writable by its group (gid ";
inline constexpr const char *kWritableByGroupEnd = "), which is not its owner's private group";
} // namespace platformtext
