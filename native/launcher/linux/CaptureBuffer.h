// CaptureBuffer: memory for what a child writes while the launcher captures it. It grows
// in place where it can (no copy of what it holds) and asks for huge pages, so that keeping
// hundreds of megabytes costs little more than reading them. When memory runs out it stops
// keeping and counts what it could not keep.
#pragma once

#include "base/SString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class CaptureBuffer {
public:
  CaptureBuffer() = default;
  CaptureBuffer(const CaptureBuffer &) = delete;
  CaptureBuffer &operator=(const CaptureBuffer &) = delete;
  CaptureBuffer(CaptureBuffer &&other) noexcept;
  CaptureBuffer &operator=(CaptureBuffer &&other) noexcept;
  ~CaptureBuffer();

  // Room for at least n more bytes at the end; null once no memory is left (and from then
  // on: what follows is not kept, so that the kept bytes stay a beginning of the stream).
  char *reserveTail(std::size_t n);
  // Counts n bytes written into the room reserveTail gave.
  void commitTail(std::size_t n) { size_ += n; }
  // Counts n bytes read that could not be kept.
  void noteLost(std::size_t n) { lost_ += n; }
  std::string_view view() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  // Bytes read but not kept for lack of memory, including any appendTo could not take.
  std::uint64_t lostBytes() const { return lost_; }

  // Moves everything into text (appended) and empties the buffer, returning its memory as
  // it goes, so that the bytes are held about once. What text cannot take (no memory, or
  // beyond the longest string) is counted as lost.
  void moveTo(SString &text);

private:
  void release();

  char *data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::uint64_t lost_ = 0;
  bool exhausted_ = false;
};
