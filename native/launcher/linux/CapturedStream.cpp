// CapturedStream: chunked, non-blocking reads into a CaptureBuffer.
#include "native/launcher/linux/CapturedStream.h"

#include "base/Log.h"
#include "base/TextFunctions.h"
#include "native/launcher/linux/ChildProcess.h"
#include "native/launcher/linux/PlatformTexts.h"

#include <fcntl.h>

CapturedStream::CapturedStream(UniqueFd fd, SString *sink, std::size_t limit)
    : fd_(std::move(fd)), sink_(sink), limit_(limit) {
  ::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) | O_NONBLOCK);
}

// Whether to keep is decided before each read. Once the buffer reaches limit, chunks are read and
// dropped, so the kept size can pass limit by up to one chunk. A result of -1 (nothing ready)
// leaves the stream open, and only 0 closes it.
void CapturedStream::readAvailable() {
  const bool keep = sink_ && (limit_ == 0 || buffer_.size() < limit_);
  const int got = keep ? readChunk(fd_.get(), buffer_) : readChunk(fd_.get(), nullptr);
  if (got == 0)
    close();
}

void CapturedStream::deliver() {
  if (!sink_)
    return;
  // The buffer is empty afterwards. lostBytes still counts both what memory refused and what the
  // sink could not take.
  buffer_.moveTo(*sink_);
  if (buffer_.lostBytes() > 0)
    log(platformtext::kCaptureLost + formatLong(static_cast<long>(buffer_.lostBytes())) +
            platformtext::kCaptureLostEnd,
        LOG_WARNING);
}
