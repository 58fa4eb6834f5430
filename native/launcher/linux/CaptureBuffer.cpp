// CaptureBuffer: one anonymous mapping, advised for huge pages as a whole and grown with
// mremap. Advising only part of it would split the mapping in two, and a split mapping
// cannot grow (mremap fails with EFAULT): everything read afterwards would be lost.
#include "native/launcher/linux/CaptureBuffer.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace {
constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;
// moveTo copies this much at a time and gives the copied pages back before the next slice.
constexpr std::size_t kMoveSlice = std::size_t{8} << 20;
} // namespace

CaptureBuffer::CaptureBuffer(CaptureBuffer &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)), lost_(std::exchange(other.lost_, 0)),
      exhausted_(std::exchange(other.exhausted_, false)) {}

CaptureBuffer &CaptureBuffer::operator=(CaptureBuffer &&other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    lost_ = std::exchange(other.lost_, 0);
    exhausted_ = std::exchange(other.exhausted_, false);
  }
  return *this;
}

CaptureBuffer::~CaptureBuffer() {
  release();
}

void CaptureBuffer::release() {
  if (data_)
    ::munmap(data_, capacity_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

char *CaptureBuffer::reserveTail(std::size_t n) {
  if (capacity_ - size_ >= n)
    return data_ + size_;
  // A growth that failed once is not tried again for every later read.
  if (exhausted_)
    return nullptr;
  const std::size_t wanted = std::max({kFirstCapacity, capacity_ * 2, size_ + n});
  void *grown = nullptr;
  if (data_) {
    grown = ::mremap(data_, capacity_, wanted, MREMAP_MAYMOVE);
  } else {
    grown = ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The whole mapping or nothing: the kernel may refuse, which only costs speed. A grown
    // mapping keeps the advice.
    if (grown != MAP_FAILED)
      ::madvise(grown, wanted, MADV_HUGEPAGE);
  }
  if (grown == MAP_FAILED) {
    exhausted_ = true;
    return nullptr;
  }
  data_ = static_cast<char *>(grown);
  capacity_ = wanted;
  return data_ + size_;
}

void CaptureBuffer::moveTo(SString &text) {
  const std::size_t room = SString::maxLength - text.length();
  const std::size_t kept = std::min(size_, room);
  lost_ += size_ - kept;
  try {
    text.reserve(static_cast<SString::size_type>(text.length() + kept));
    for (std::size_t done = 0; done < kept; done += kMoveSlice) {
      const std::size_t slice = std::min(kMoveSlice, kept - done);
      text.append(std::string_view(data_ + done, slice));
      ::madvise(data_ + done, slice, MADV_DONTNEED);
    }
  } catch (const std::bad_alloc &) {
    lost_ += kept;
  }
  release();
}
