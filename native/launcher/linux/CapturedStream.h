// CapturedStream: one output stream of a child that the launcher reads while the child runs:
// the read end of its pipe, the memory that keeps what arrives, and the string it goes to.
#pragma once

#include "base/Handles.h"
#include "base/SString.h"
#include "native/launcher/linux/CaptureBuffer.h"

#include <cstddef>

class CapturedStream {
public:
  // Reads fd (made non-blocking here). sink null: what is read is dropped. limit: the bytes
  // kept (0: all); what comes after is read and dropped.
  CapturedStream(UniqueFd fd, SString *sink, std::size_t limit);

  bool isOpen() const { return bool(fd_); }
  // The descriptor to poll; -1 once closed.
  int fd() const { return fd_.get(); }
  // Reads one chunk of what the pipe holds; closes the stream at its end of file.
  void readAvailable();
  // Stops reading. A writer left behind gets SIGPIPE (or EPIPE) at its next write.
  void close() { fd_.reset(); }
  // Appends what was kept to the sink. Bytes that could not be kept for lack of memory are
  // logged with their number; the child's run went on all the same.
  void deliver();

private:
  UniqueFd fd_;
  SString *sink_;
  std::size_t limit_;
  CaptureBuffer buffer_;
};
