// File and environment helpers of the platform layer.
#include "native/launcher/linux/FileSystem.h"

#include "base/LauncherException.h"
#include "base/Log.h"
#include "base/SystemError.h"
#include "base/TextFunctions.h"
#include "native/launcher/linux/FileNavigator.h"
#include "native/launcher/linux/Platform.h"
#include "native/launcher/linux/PlatformTexts.h"
#include "native/launcher/linux/Signals.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// The directory bit of a mode. Block devices and sockets share it; opening them as
// directories fails later and they are passed over.
constexpr mode_t kDirectoryBit = 0x4000;

// Enough tries that a collision can only mean something is filling the directory on
// purpose; then the last error stands.
constexpr int kMaxNameTries = 10000;

// The bytes of a target's name that the name of its replacement keeps: the longest name a
// directory entry can hold, less ".", ".qgj" and the six random characters.
constexpr SString::size_type kMaxKeptNameBytes = NAME_MAX - 11;

} // namespace

bool pathExists(const SString &path) {
  struct stat status {};
  return ::stat(path.cStr(), &status) == 0;
}

bool isDirectoryEntry(const SString &path) {
  struct stat status {};
  return ::lstat(path.cStr(), &status) == 0 && (status.st_mode & kDirectoryBit) != 0;
}

bool isDirectory(const SString &path) {
  struct stat status {};
  return ::stat(path.cStr(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool removePath(const SString &path) {
  // A link is removed as itself, whatever it points at: following it would leave the link
  // behind (and with it the tree it sits in) when it points at a directory.
  struct stat status {};
  if (::lstat(path.cStr(), &status) != 0)
    return false;
  const int result = S_ISDIR(status.st_mode) ? ::rmdir(path.cStr()) : ::unlink(path.cStr());
  if (result == 0)
    return true;
  const SString reason = systemErrorMessage(platformtext::kCouldNotDeleteSeparator);
  log(platformtext::kCouldNotDelete + path + reason, LOG_WARNING);
  return false;
}

void removeTree(const SString &path) {
  if (!isDirectoryEntry(path)) {
    removePath(path);
    return;
  }
  DeleteFullDir remover;
  remover.walk(path);
}

void makeExecutable(const SString &path) {
  struct stat status {};
  if (::stat(path.cStr(), &status) == 0)
    ::chmod(path.cStr(), (status.st_mode & 07777) | 0111);
}

bool fitsInFreeSpace(std::uint64_t fragmentSize, std::uint64_t availableFragments,
                     std::uint64_t bytes, std::uint64_t files) {
  // Floating point keeps the product of two large counts from wrapping around.
  const double fragment = static_cast<double>(fragmentSize == 0 ? 1 : fragmentSize);
  double blocks = std::trunc(static_cast<double>(bytes) / fragment);
  if (files == 1 && bytes % static_cast<std::uint64_t>(fragment) != 0)
    blocks += 1;
  else if (files > 1)
    blocks += static_cast<double>(files);
  return blocks * fragment <= fragment * static_cast<double>(availableFragments);
}

bool hasFreeSpace(const SString &directory, std::uint64_t bytes, std::uint64_t files) {
  const char *checked = !directory.isEmpty() && directory.startsWith("/") ? directory.cStr() : ".";
  struct statvfs stats {};
  if (::statvfs(checked, &stats) != 0)
    throw LauncherException(systemErrorMessage(""));
  const std::uint64_t fragment = stats.f_frsize != 0 ? stats.f_frsize : stats.f_bsize;
  return fitsInFreeSpace(fragment, stats.f_bavail, bytes, files);
}

SString randomNameSuffix() {
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  SString suffix;
  for (int i = 0; i < 6; ++i)
    suffix += letters[pick(generator)];
  return suffix;
}

CreatedFile createUniqueFile(const SString &prefix, mode_t mode) {
  CreatedFile created;
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    created.path = prefix + randomNameSuffix();
    created.fd.reset(retryOnEintr([&] {
      return ::open(created.path.cStr(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    }));
    if (created.fd || errno != EEXIST)
      break;
  }
  return created;
}

SString createUniqueDirectory(const SString &prefix) {
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    const SString name = prefix + randomNameSuffix();
    if (::mkdir(name.cStr(), 0700) == 0)
      return name;
    if (errno != EEXIST)
      break;
  }
  return SString();
}

int makeDirectories(const SString &directory) {
  for (SString::size_type slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
    const SString part = slash == SString::npos ? directory : directory.substring(0, slash);
    if (::mkdir(part.cStr(), 0777) != 0 && errno != EEXIST)
      return errno;
    if (slash == SString::npos)
      return isDirectory(directory) ? 0 : ENOTDIR;
  }
}

ReplacementFile::~ReplacementFile() {
  discard();
}

void ReplacementFile::discard() {
  fd_.reset();
  if (!temporary_.isEmpty())
    ::unlink(temporary_.cStr());
  temporary_ = SString();
}

int ReplacementFile::create(const SString &target, mode_t mode) {
  discard();
  struct stat status {};
  if (::lstat(target.cStr(), &status) == 0 && S_ISDIR(status.st_mode))
    return EISDIR;
  target_ = target;
  const SString::size_type slash = target.rfind('/');
  const SString directory = slash == SString::npos ? SString() : target.substring(0, slash + 1);
  const SString base = slash == SString::npos ? target : target.substring(slash + 1);
  // Hidden, and marked as the launcher's, so that a leftover is recognised for what it is.
  // The target's name is cut where needed, so that every name that fits a directory entry
  // also has a new file to be written under.
  const SString::size_type kept = std::min<SString::size_type>(base.length(), kMaxKeptNameBytes);
  CreatedFile created = createUniqueFile(directory + "." + base.substring(0, kept) + ".qgj", mode);
  if (!created.fd)
    return errno;
  temporary_ = created.path;
  fd_ = std::move(created.fd);
  return 0;
}

int ReplacementFile::makeExecutable() {
  struct stat status {};
  if (::fstat(fd_.get(), &status) != 0 || ::fchmod(fd_.get(), (status.st_mode & 07777) | 0111) != 0)
    return errno;
  return 0;
}

int ReplacementFile::commit() {
  int error = ::close(fd_.release()) == 0 ? 0 : errno;
  if (error == 0 && ::rename(temporary_.cStr(), target_.cStr()) != 0)
    error = errno;
  if (error == 0)
    temporary_ = SString();
  discard();
  return error;
}

SString resolveRunningExecutable(const SString &named) {
  static constexpr const char *kSelf = "/proc/self/exe";
  // Through a descriptor: under a user-mode emulator (qemu-user) /proc/self/exe stats as the
  // emulator, while opening it opens the program that the emulator runs.
  const UniqueFd selfFd = openForReading(kSelf);
  struct stat self {};
  if (!selfFd || ::fstat(selfFd.get(), &self) != 0)
    return named;
  struct stat candidate {};
  if (::stat(named.cStr(), &candidate) == 0 && candidate.st_dev == self.st_dev &&
      candidate.st_ino == self.st_ino)
    return named;
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(kSelf, buffer.data(), buffer.size());
    if (n < 0)
      return named;
    if (static_cast<std::size_t>(n) < buffer.size())
      return SString(buffer.data(), static_cast<SString::size_type>(n));
    buffer.resize(buffer.size() * 2);
  }
}

bool allowsPrograms(const SString &directory) {
  struct statvfs stats {};
  return ::statvfs(directory.cStr(), &stats) != 0 || (stats.f_flag & ST_NOEXEC) == 0;
}

UniqueFd openForReading(const SString &path) {
  return UniqueFd(retryOnEintr([&] { return ::open(path.cStr(), O_RDONLY | O_CLOEXEC); }));
}

UniqueFd openRegularFile(const SString &path) {
  UniqueFd fd(retryOnEintr([&] { return ::open(path.cStr(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
  if (!fd)
    return fd;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0)
    return UniqueFd();
  if (!S_ISREG(status.st_mode)) {
    errno = EINVAL;
    return UniqueFd();
  }
  // Reads of a regular file never wait anyway; the flag only kept the open from blocking.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

const char *describeFileKind(mode_t mode) {
  if (S_ISDIR(mode))
    return platformtext::kKindDirectory;
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return platformtext::kKindDevice;
  if (S_ISSOCK(mode))
    return platformtext::kKindSocket;
  return nullptr;
}

std::optional<SString> readNamedFile(const SString &path, std::size_t limit) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
  const UniqueFd fd(retryOnEintr(
      [&] { return ::open(path.cStr(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); }));
  if (!fd)
    return std::nullopt;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0)
    return std::nullopt;
  const auto tooLarge = [&] {
    return LauncherException(platformtext::kCannotRead + path + platformtext::kHoldsMoreThan +
                             formatLong(static_cast<long>(limit >> 20)) + platformtext::kMiB);
  };
  // A device may never end (/dev/zero), a directory reads as nothing at all.
  if (const char *kind = describeFileKind(status.st_mode))
    throw LauncherException(platformtext::kCannotRead + path + platformtext::kItIs + kind + ".");
  if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > limit)
    throw tooLarge();
  std::string content;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    throwIfTerminationRequested();
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got == 0)
      break;
    if (got > 0) {
      if (content.size() + static_cast<std::size_t>(got) > limit)
        throw tooLarge();
      content.append(buffer.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN)
      throw LauncherException(systemErrorMessage((platformtext::kCannotRead + path + ": ").cStr()));
    // A pipe with a writer that has nothing to say yet: wait for it or for a signal.
    struct pollfd waits[2] = {{fd.get(), POLLIN, 0}, {terminationNotifier(), POLLIN, 0}};
    if (::poll(waits, waits[1].fd >= 0 ? 2 : 1, -1) > 0 && (waits[1].revents & POLLIN) != 0)
      drainTerminationNotifier();
  }
  return SString(content.data(), static_cast<SString::size_type>(content.size()));
}

void removeLauncherFile(const SString &launcherPath) {
  ::unlink(launcherPath.cStr());
  const SString::size_type slash = launcherPath.rfind('/');
  if (slash != SString::npos && slash > 0)
    ::rmdir(launcherPath.substring(0, slash).cStr());
}

SString getCurrentDirectory() {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE)
      throw LauncherException(systemErrorMessage(platformtext::kCurrentDirectoryUnreadable));
    buffer.resize(buffer.size() * 2);
  }
  return SString(buffer.data());
}

SString getEnvironment(const SString &name) {
  return SString(std::getenv(name.cStr()));
}

void setEnvironment(const SString &name, const SString &value) {
  // setenv copies both texts, so nothing has to be kept alive for the environment.
  ::setenv(name.cStr(), value.cStr(), 1);
}

void getEnvironmentList(StringDeque &list, const SString &variable) {
  list.clear();
  if (variable.isEmpty())
    return;
  const SString value = getEnvironment(variable);
  if (value.isEmpty())
    return;
  SString::size_type start = 0;
  for (;;) {
    const SString::size_type colon = value.find(':', start);
    if (colon == SString::npos) {
      list.add(value.substring(start));
      return;
    }
    list.add(value.substring(start, colon - start));
    start = colon + 1;
  }
}

void getPathList(StringDeque &list) {
  getEnvironmentList(list, "PATH");
}

void getSearchRoots(StringDeque &list) {
  platform().getSearchRoots(list);
}

SString getPathSeparator() {
  return SString("/");
}

std::string readSmallRegularFile(const SString &path, std::size_t limit) {
  const UniqueFd fd = openRegularFile(path);
  if (!fd)
    return std::string();
  std::string text(limit, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t n = ::read(fd.get(), text.data() + filled, text.size() - filled);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    filled += static_cast<std::size_t>(n);
  }
  text.resize(filled);
  return text;
}
