// The digests of file ranges: both hashing loops give the digest of the same bytes in
// memory, across the loops' block boundary and at unaligned offsets; a range that runs past
// the end of the file has no digest. Where a reader finds the record in damaged and crafted
// launcher files.
#include "payload/IntegrityRecord.h"
#include "payload/DigestKernel.h"
#include "payload/LauncherFile.h"
#include "payload/LauncherFileWriter.h"
#include "tests/payload/PayloadTestSupport.h"
#include "tests/support/LauncherFileBuilder.h"

#include <fcntl.h>
#include <unistd.h>

TEST(IntegrityRecord, FileDigestsMatchTheDigestsOfTheBytes) {
  TempDir dir;
  std::string bytes(3 * (1 << 17) + 100, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 7919) >> 3);
  writeFile(dir.file("data"), bytes);
  const UniqueFd fd(::open(dir.file("data").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd);
#if defined(__x86_64__)
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") != 0;
#else
  const bool avx2 = false;
#endif
  const std::size_t block = 1 << 17;
  const std::pair<std::size_t, std::size_t> ranges[] = {
      {0, 0}, {0, 1}, {3, 240}, {0, block}, {1, block + 1}, {5, 2 * block - 9}, {0, bytes.size()},
  };
  for (const auto &[offset, length] : ranges) {
    SCOPED_TRACE(testing::Message() << offset << "+" << length);
    const Digest expected = digestOf(std::string_view(bytes).substr(offset, length));
    EXPECT_EQ(digestOf(fd.get(), offset, length), expected);
    Digest digest{};
    ASSERT_TRUE(digestRangeGeneric(fd.get(), offset, length, digest.data()));
    EXPECT_EQ(digest, expected);
    if (avx2) {
      ASSERT_TRUE(digestRangeAvx2(fd.get(), offset, length, digest.data()));
      EXPECT_EQ(digest, expected);
    }
  }
  EXPECT_FALSE(digestOf(fd.get(), bytes.size() - 10, 11).has_value());
  EXPECT_FALSE(digestOf(-1, 0, 1).has_value());
}

namespace {
// A launcher of a 4-byte stub, two entries and, unless plain, the record: the index lies at
// 29 (count at 29, the second entry's name length at 70), the record at 80 (version at 84,
// count at 101), the type byte at 137.
std::string smallLauncher(bool plain = false) {
  TempDir dir;
  LauncherFileWriter writer;
  writer.setStub("STUB");
  writer.setIntegrityRecord(!plain);
  writer.addFile(embeddedFile(FILE_INSTRUCTIONS, 0, "inst.txt", "INSTRUCTIONS: x\n"));
  writer.addFile(embeddedFile(FILE_APPLICATION_ARCHIVE, 1, "app.jar", "JAR bytes"));
  {
    const UniqueFd fd(::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    writer.write(fd.get());
  }
  return readFile(dir.file("out"));
}

std::string flipped(std::string bytes, std::size_t offset) {
  bytes[offset] = static_cast<char>(~bytes[offset]);
  return bytes;
}

std::string replaced(std::string bytes, std::size_t offset, std::string_view with) {
  return bytes.replace(offset, with.size(), with);
}
} // namespace

// Damage that moves the end of the index still finds the record, which ends at the type
// byte, and so is reported as a damaged index instead of a launcher without a record; a
// record that is cut, of another version or of an impossible count is no record at all.
TEST(IntegrityRecord, IsFoundAtTheTypeByteWhateverTheIndexSays) {
  const std::string intact = smallLauncher();
  ASSERT_EQ(intact.size(), 146u);
  ASSERT_EQ(intact.substr(80, 5), std::string("QGIR\x01", 5));
  std::string plainWithGap = smallLauncher(/*plain=*/true);
  plainWithGap.insert(plainWithGap.size() - 9, std::string("QGIR\x01", 5) + std::string(40, 'x'));
  std::string cutRecord = intact;
  cutRecord.erase(136, 1);
  const std::string damagedIndex = "damaged: the file index\n";
  const std::string noRecord = "no integrity record\n";
  struct Case {
    const char *label;
    std::string bytes;
    int status;
    std::string lines;
  } cases[] = {
      {"intact", intact, 0, "intact: the file index and 2 entries\n"},
      {"a name byte", flipped(intact, 76), 1, damagedIndex},
      {"count below zero", flipped(intact, 29), 1, damagedIndex},
      {"count one less", replaced(intact, 32, "\x01"), 1, damagedIndex},
      {"name length past the end", replaced(intact, 70, "\x7f"), 1, damagedIndex},
      {"entry digest", flipped(intact, 130), 1,
       "damaged: entry 1, type 6 (app-archive), name app.jar\n"},
      {"version 2", replaced(intact, 84, "\x02"), 2, noRecord},
      {"huge count", replaced(intact, 101, "\xff\xff\xff\xff"), 2, noRecord},
      {"count reaching into the index", replaced(intact, 104, "\x03"), 2, noRecord},
      {"cut record", cutRecord, 2, noRecord},
      {"plain, bytes in the gap", plainWithGap, 2, noRecord},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(dir.file("setup.bin"), c.bytes);
    LauncherFile file;
    file.setLauncherPath(SString(dir.file("setup.bin")));
    const LauncherFile::IntegrityReport report = file.checkIntegrity();
    EXPECT_EQ(report.status, c.status);
    std::string lines;
    for (const SString &line : report.lines)
      lines += line.str() + "\n";
    EXPECT_EQ(lines, c.lines);
    // Without a record nothing is held against the file.
    if (c.status == 2) {
      EXPECT_TRUE(file.isIndexIntact());
    }
    for (int i = 0; i < file.getEntryCount(); ++i)
      file.isEntryIntact(*file.getEntry(i));
  }
}
