// Test launcher files over the project's own writer.
#include "tests/support/LauncherFileBuilder.h"

#include "base/Handles.h"
#include "base/LauncherException.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>

// Builds an entry whose bytes are given inline in content; sourcePath keeps its EmbeddedFile
// default.
EmbeddedFile embeddedFile(int type, std::uint32_t id, const std::string &name,
                          const std::string &content) {
  EmbeddedFile file;
  file.type = type;
  file.id = id;
  file.name = SString(name);
  file.content = content;
  return file;
}

EmbeddedFile embeddedFileFrom(int type, std::uint32_t id, const std::string &name,
                              const std::string &sourcePath) {
  // Starts from an entry with empty content and sets only sourcePath, so the two helpers differ
  // just in which of the two fields carries the data.
  EmbeddedFile file = embeddedFile(type, id, name, std::string());
  file.sourcePath = SString(sourcePath);
  return file;
}

LauncherFileBuilder::LauncherFileBuilder() {
  // Starts with a small shell-style stub so that a builder written without stub() or stubFile()
  // still has an image ahead of the index.
  writer_.setStub("#!/bin/false\n# stub of a test launcher\n");
}

LauncherFileBuilder &LauncherFileBuilder::stub(std::string bytes) {
  writer_.setStub(std::move(bytes));
  return *this;
}

LauncherFileBuilder &LauncherFileBuilder::stubFile(const std::string &path) {
  writer_.setStubFile(SString(path));
  return *this;
}

LauncherFileBuilder &LauncherFileBuilder::launcherType(std::uint8_t type) {
  writer_.setLauncherType(type);
  return *this;
}

LauncherFileBuilder &LauncherFileBuilder::add(FileType type, const std::string &name,
                                              const std::string &content) {
  // The id is count_, the number of entries added so far, explicitly numbered ones included. After
  // add(type, 9, ...) then add(type, ...), the second entry gets id 1, not 10.
  return add(type, static_cast<std::uint32_t>(count_), name, content);
}

LauncherFileBuilder &LauncherFileBuilder::add(FileType type, std::uint32_t id,
                                              const std::string &name, const std::string &content) {
  writer_.addFile(embeddedFile(type, id, name, content));
  // count_ grows for every entry whatever its id, which keeps the automatic ids positional.
  ++count_;
  return *this;
}

LauncherFileBuilder &LauncherFileBuilder::addFromFile(FileType type, const std::string &name,
                                                      const std::string &sourcePath) {
  // Takes its id from count_ by the same rule as add without an id.
  writer_.addFile(embeddedFileFrom(type, static_cast<std::uint32_t>(count_), name, sourcePath));
  ++count_;
  return *this;
}

LauncherFileBuilder &LauncherFileBuilder::compressed(std::uint32_t fileCount, std::uint32_t size) {
  // Changes the most recent entry in place, so a call must follow the add it refers to. Before any
  // entry it throws.
  EmbeddedFile *file = writer_.getLastFile();
  if (!file)
    throw std::logic_error("compressed() needs an entry before it");
  file->compressed = true;
  file->decompressedFileCount = fileCount;
  file->decompressedSize = size;
  return *this;
}

std::string LauncherFileBuilder::write(const std::string &path) const {
  // O_TRUNC overwrites a file left by an earlier run. The 0755 given here is reduced by the umask,
  // which is why fchmod sets the mode again after writing.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755));
  if (!fd)
    throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  writer_.write(fd.get());
  ::fchmod(fd.get(), 0755);
  return path;
}

std::string rawLauncherFile(const std::string &stub, const std::string &index,
                            std::uint8_t launcherType) {
  // The trailer stores stub.size() as the offset where the index begins. With a 10-byte stub, the
  // index given here starts at byte 10.
  std::string bytes = stub + index;
  launcherformat::appendTrailer(bytes, launcherType, static_cast<std::uint32_t>(stub.size()));
  return bytes;
}

std::string rawIndex(std::uint32_t count, const std::string &records) {
  std::string bytes;
  // The count is written apart from records, so a test can state a count that disagrees with the
  // records that follow.
  launcherformat::appendU32(bytes, count);
  return bytes + records;
}

std::string rawRecord(const launcherformat::IndexRecord &record) {
  std::string bytes;
  launcherformat::appendIndexRecord(bytes, record);
  return bytes;
}
