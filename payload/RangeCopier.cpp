// RangeCopier: kernel-side copying of file ranges; falls back to pread/write once the kernel
// refuses.
#include "payload/RangeCopier.h"

#include "base/Handles.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {
// Large enough that the calls cost nothing beside the copy.
constexpr std::size_t kWholeFileBlock = std::size_t{1} << 20;

// Errors by which copy_file_range says "not between these files", not "the copy failed".
bool kernelCopyUnsupported(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF || error == EPERM || error == ETXTBSY;
}
} // namespace

ssize_t RangeCopier::copyBlock(int in, off_t &inPos, int out, std::size_t n) {
  if (kernelCopy_) {
    const ssize_t copied =
        retryOnEintr([&] { return ::copy_file_range(in, &inPos, out, nullptr, n, 0); });
    if (copied >= 0 || !kernelCopyUnsupported(errno))
      return copied;
    kernelCopy_ = false;
  }
  return copyWithBuffer(in, inPos, out, n);
}

int RangeCopier::copyToEnd(int in, off_t &inPos, int out) {
  return copyUpTo(in, inPos, out, UINT64_MAX);
}

int RangeCopier::copyUpTo(int in, off_t &inPos, int out, std::uint64_t n) {
  while (n > 0) {
    // At most kWholeFileBlock, which a size_t holds on every CPU.
    const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(n, kWholeFileBlock));
    const ssize_t copied = copyBlock(in, inPos, out, block);
    if (copied == 0)
      return 0;
    if (copied < 0)
      return errno;
    n -= static_cast<std::uint64_t>(copied);
  }
  return 0;
}

ssize_t RangeCopier::copyWithBuffer(int in, off_t &inPos, int out, std::size_t n) {
  if (buffer_.size() < n)
    buffer_.resize(n);
  const ssize_t got = retryOnEintr([&] { return ::pread(in, buffer_.data(), n, inPos); });
  if (got <= 0)
    return got;
  // Like a write, a copy that fails part way reports what it wrote; the next call reports
  // the error.
  ssize_t written = 0;
  while (written < got) {
    const ssize_t put = retryOnEintr([&] {
      return ::write(out, buffer_.data() + written, static_cast<std::size_t>(got - written));
    });
    if (put <= 0) {
      if (put == 0)
        errno = ENOSPC;
      if (written == 0)
        return -1;
      break;
    }
    written += put;
  }
  inPos += written;
  return written;
}
