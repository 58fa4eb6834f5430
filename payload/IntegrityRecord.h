// IntegrityRecord: digests of a launcher file's index and of each embedded file, kept in the
// gap between the end of the index and the launcher type byte, where readers that do not
// know it never look. Layout, all numbers big-endian:
//
//   "QGIR"          4 bytes, the magic
//   version         1 byte, 1
//   index digest    16 bytes, XXH3 128-bit of the file index (count and entries)
//   count           4 bytes, the number of entry digests, equal to the index's count
//   entry digests   16 bytes each, XXH3 128-bit of each entry's bytes, in index order
//
// A digest is written in XXH3's canonical form (the high 64 bits first). The record fills
// the gap exactly; anything else there is no record. A damaged index can end elsewhere than
// where it was written, so a reader that does not find the record right after the index
// looks for one that ends at the type byte (findHeader).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Digest = std::array<unsigned char, 16>;

struct IntegrityRecord {
  Digest indexDigest{};
  std::vector<Digest> entryDigests;

  // The record as it is stored.
  std::string encode() const;
  // The record that bytes hold, or nothing when they are not exactly one.
  static std::optional<IntegrityRecord> decode(std::string_view bytes);
  // The size of a record with count entry digests.
  static std::uint64_t sizeFor(std::uint64_t count);

  // The header of a record found in a file.
  struct Header {
    std::uint64_t start = 0;
    Digest indexDigest{};
  };
  // The record of fd that ends at end and starts no earlier than lowest: of the places where
  // a record of some count would start, the one nearest end whose magic, version and count
  // agree with that size. Nothing when there is none or fd cannot be read. Reads the range
  // in blocks, never more than a block at a time.
  static std::optional<Header> findHeader(int fd, std::uint64_t lowest, std::uint64_t end);
};

Digest digestOf(std::string_view bytes);
// The digest of length bytes of fd from offset; nothing when they cannot be read whole.
std::optional<Digest> digestOf(int fd, std::uint64_t offset, std::uint64_t length);
