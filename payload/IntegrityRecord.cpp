// IntegrityRecord: its encoding, and XXH3 digests of memory and of file ranges.
#include "payload/IntegrityRecord.h"

#include "payload/DigestKernel.h"
#include "payload/LauncherFileFormat.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#if defined(QG_DIGEST_AVX2)
#include <cpuid.h>
#endif

namespace {
constexpr std::string_view kMagic = "QGIR";
constexpr unsigned char kVersion = 1;
constexpr std::size_t kHeaderSize = kMagic.size() + 1 + 16 + 4;

#if defined(QG_DIGEST_AVX2)
// Below this length the generic loop is used without asking the CPU: the question costs
// more than AVX2 saves on the small ranges a launcher hashes at every start.
constexpr std::uint64_t kAvx2MinLength = std::uint64_t{1} << 20;

// Whether the CPU has AVX2 and the system saves its registers. Asked here, when the first
// large range is hashed, and not through the compiler's CPU-model support, whose
// constructor would ask at every start of the launcher.
bool askCpuForAvx2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_OSXSAVE) || !(ecx & bit_AVX))
    return false;
  unsigned xcrLow = 0, xcrHigh = 0;
  __asm__("xgetbv" : "=a"(xcrLow), "=d"(xcrHigh) : "c"(0));
  // The XMM and YMM state both enabled.
  constexpr unsigned kYmmState = 0x6;
  if ((xcrLow & kYmmState) != kYmmState)
    return false;
  return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2);
}

bool cpuRunsAvx2() {
  static const bool answer = askCpuForAvx2();
  return answer;
}
#endif

Digest canonical(XXH128_hash_t hash) {
  XXH128_canonical_t bytes;
  XXH128_canonicalFromHash(&bytes, hash);
  Digest digest;
  for (std::size_t i = 0; i < digest.size(); ++i)
    digest[i] = bytes.digest[i];
  return digest;
}

void append(std::string &out, const Digest &digest) {
  out.append(reinterpret_cast<const char *>(digest.data()), digest.size());
}

Digest read(std::string_view bytes) {
  Digest digest;
  for (std::size_t i = 0; i < digest.size(); ++i)
    digest[i] = static_cast<unsigned char>(bytes[i]);
  return digest;
}

// True when header, kHeaderSize bytes, starts a record of count entry digests.
bool isHeaderFor(std::string_view header, std::uint64_t count) {
  return header.substr(0, kMagic.size()) == kMagic &&
         static_cast<unsigned char>(header[kMagic.size()]) == kVersion &&
         launcherformat::decodeBigEndian(header.substr(kHeaderSize - 4, 4)) == count;
}

bool readWhole(int fd, char *buffer, std::size_t size, std::uint64_t offset) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}
} // namespace

std::uint64_t IntegrityRecord::sizeFor(std::uint64_t count) {
  return kHeaderSize + count * 16;
}

std::optional<IntegrityRecord::Header> IntegrityRecord::findHeader(int fd, std::uint64_t lowest,
                                                                   std::uint64_t end) {
  // Candidate k, a record of k digests, starts at end - sizeFor(k); the candidates lie 16
  // bytes apart, so one block read holds the headers of many.
  constexpr std::uint64_t kCandidatesPerBlock = 4096;
  std::string block;
  for (std::uint64_t k = 0; end >= lowest && end - lowest >= sizeFor(k); k += kCandidatesPerBlock) {
    const std::uint64_t highest = end - sizeFor(k);
    const std::uint64_t candidates = std::min(kCandidatesPerBlock, (highest - lowest) / 16 + 1);
    const std::uint64_t low = highest - (candidates - 1) * 16;
    block.resize(static_cast<std::size_t>(highest + kHeaderSize - low));
    if (!readWhole(fd, block.data(), block.size(), low))
      return std::nullopt;
    for (std::uint64_t j = 0; j < candidates; ++j) {
      const std::uint64_t start = highest - j * 16;
      const std::string_view header =
          std::string_view(block).substr(static_cast<std::size_t>(start - low), kHeaderSize);
      if (isHeaderFor(header, k + j))
        return Header{start, read(header.substr(kMagic.size() + 1))};
    }
  }
  return std::nullopt;
}

std::string IntegrityRecord::encode() const {
  std::string out(kMagic);
  out.push_back(static_cast<char>(kVersion));
  append(out, indexDigest);
  launcherformat::appendU32(out, static_cast<std::uint32_t>(entryDigests.size()));
  for (const Digest &digest : entryDigests)
    append(out, digest);
  return out;
}

std::optional<IntegrityRecord> IntegrityRecord::decode(std::string_view bytes) {
  if (bytes.size() < kHeaderSize || bytes.substr(0, kMagic.size()) != kMagic ||
      static_cast<unsigned char>(bytes[kMagic.size()]) != kVersion)
    return std::nullopt;
  IntegrityRecord record;
  record.indexDigest = read(bytes.substr(kMagic.size() + 1));
  const std::uint32_t count = launcherformat::decodeBigEndian(bytes.substr(kHeaderSize - 4, 4));
  if (bytes.size() != sizeFor(count))
    return std::nullopt;
  for (std::uint32_t i = 0; i < count; ++i)
    record.entryDigests.push_back(read(bytes.substr(kHeaderSize + std::size_t{i} * 16)));
  return record;
}

Digest digestOf(std::string_view bytes) {
  return canonical(XXH3_128bits(bytes.data(), bytes.size()));
}

std::optional<Digest> digestOf(int fd, std::uint64_t offset, std::uint64_t length) {
  Digest digest;
#if defined(QG_DIGEST_AVX2)
  if (length >= kAvx2MinLength && cpuRunsAvx2())
    return digestRangeAvx2(fd, offset, length, digest.data()) ? std::optional(digest)
                                                              : std::nullopt;
#endif
  return digestRangeGeneric(fd, offset, length, digest.data()) ? std::optional(digest)
                                                               : std::nullopt;
}
