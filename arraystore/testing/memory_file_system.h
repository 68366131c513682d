// An in-memory file system for the tests and the fuzz targets: it starts
// with an empty set of files, nothing touches the disk, and a file may be
// sparse (a few records far apart, the holes reading as zeros), so that a
// file that puts its directory near the largest record number costs a few
// kilobytes on any host, whatever its file system or file-size limit.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "arraystore/base/file_layer.h"

namespace kov::testing {

class MemoryFileSystem final : public FileSystem {
 public:
  // All files stored together may hold at most this many bytes of blocks;
  // a write beyond fails with ENOSPC like a full disk.
  static constexpr std::size_t kCapacityBytes = std::size_t{16} << 20;
  // A file holds its bytes in blocks of this size, only where written.
  static constexpr std::size_t kBlockBytes = 4096;

  int open(const char* path, int flags, int mode) override;
  ssize_t pread(int fd, void* buf, std::size_t n, off_t offset) override;
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t offset) override;
  ssize_t read(int fd, void* buf, std::size_t n) override;
  ssize_t write(int fd, const void* buf, std::size_t n) override;
  int close(int fd) override;
  int unlink(const char* path) override;
  // Every file here is a regular file: true for any open descriptor.
  bool is_regular_file(int fd, std::string& why) override;
  // Nothing here waits: 0 for any open descriptor.
  int set_blocking(int fd) override;

  // Forgets every file and descriptor.
  void clear();
  // Creates or replaces `path` with `bytes`.
  void put(const std::string& path, std::string_view bytes);
  // The bytes of `path` ("" when there is no such file).
  std::string contents(const std::string& path) const;
  // Writes `bytes` at `offset` of `path`, creating it when missing; false
  // when the capacity is exhausted.
  bool put_at(const std::string& path, std::uint64_t offset, std::string_view bytes);

 private:
  using Block = std::array<unsigned char, kBlockBytes>;
  struct File {
    std::uint64_t size = 0;
    std::map<std::uint64_t, Block> blocks;  // by block index; a missing one is zeros
  };
  struct Descriptor {
    std::shared_ptr<File> file;
    bool readable = false, writable = false;
    std::uint64_t position = 0;
  };

  void read_at(const File& f, unsigned char* dst, std::size_t n, std::uint64_t offset) const;
  bool write_at(File& f, const unsigned char* src, std::size_t n, std::uint64_t offset);
  Descriptor* descriptor(int fd);

  std::unordered_map<std::string, std::shared_ptr<File>> files_;
  std::unordered_map<int, Descriptor> descriptors_;
  int next_fd_ = 100;
  std::size_t blocks_in_use_ = 0;
};

}  // namespace kov::testing
