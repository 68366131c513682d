/*
 * Implements the file calls on maps: a path leads to a shared File, and a descriptor number to a
 * Descriptor that shares that File and keeps its own position and access rights. Sequential read
 * and write pass through pread and pwrite, which check the descriptor and then move the bytes with
 * read_at and write_at, one block at a time. Before write_at adds a block it holds blocks_in_use_,
 * one count for all files, against the capacity.
 */
#include "arraystore/testing/memory_file_system.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kov::testing {

int MemoryFileSystem::open(const char* path, int flags, int /*mode*/) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    // Only O_CREAT lets a missing path through; the new File starts with no blocks and size 0.
    if ((flags & O_CREAT) == 0) {
      errno = ENOENT;
      return -1;
    }
    it = files_.emplace(path, std::make_shared<File>()).first;
  }
  Descriptor d;
  d.file = it->second;
  // The access mode is a value under a mask, not a set of bits, so it is compared after masking.
  const int access = flags & O_ACCMODE;
  d.readable = access == O_RDONLY || access == O_RDWR;
  d.writable = access == O_WRONLY || access == O_RDWR;
  // O_TRUNC without write access leaves the contents alone. The block count is lowered before the
  // clear, while the map still knows its size; other descriptors of the file see it empty too.
  if ((flags & O_TRUNC) != 0 && d.writable) {
    blocks_in_use_ -= d.file->blocks.size();
    d.file->blocks.clear();
    d.file->size = 0;
  }
  // A number is not given out again before clear(), so a closed descriptor fails with EBADF
  // instead of reaching a later file.
  const int fd = next_fd_++;
  descriptors_.emplace(fd, std::move(d));
  return fd;
}

// The pointer leads into descriptors_ and holds until that entry is erased; adding other entries
// does not move it. On null, errno is already set, so callers just return -1.
MemoryFileSystem::Descriptor* MemoryFileSystem::descriptor(int fd) {
  auto it = descriptors_.find(fd);
  if (it == descriptors_.end()) {
    errno = EBADF;
    return nullptr;
  }
  return &it->second;
}

namespace {

// Calls `piece(block index, offset within the block, bytes done before, count)`
// for the parts of the `n` bytes at `offset` that lie in one block each, in
// order, until `piece` returns false; false when it did.
template <typename Piece>
bool for_each_piece(std::uint64_t offset, std::size_t n, std::size_t block_bytes, Piece piece) {
  std::size_t done = 0;
  while (done < n) {
    const std::uint64_t at = offset + done;
    // Only the first piece can start inside a block. With 4096-byte blocks, 6000 bytes at offset
    // 4000 split into 96 bytes of block 0, 4096 of block 1 and 1808 of block 2.
    const std::size_t within = at % block_bytes;
    const std::size_t take = std::min(n - done, block_bytes - within);
    if (!piece(at / block_bytes, within, done, take)) return false;
    done += take;
  }
  return true;
}

}  // namespace

// Does not look at the file's size: pread and contents limit `n` to it beforehand.
void MemoryFileSystem::read_at(const File& f, unsigned char* dst, std::size_t n,
                               std::uint64_t offset) const {
  for_each_piece(offset, n, kBlockBytes,
                 [&](std::uint64_t index, std::size_t within, std::size_t done, std::size_t take) {
                   auto it = f.blocks.find(index);
                   if (it == f.blocks.end()) {
                     std::memset(dst + done, 0, take);
                   } else {
                     std::memcpy(dst + done, it->second.data() + within, take);
                   }
                   return true;
                 });
}

bool MemoryFileSystem::write_at(File& f, const unsigned char* src, std::size_t n,
                                std::uint64_t offset) {
  const bool written = for_each_piece(
      offset, n, kBlockBytes,
      [&](std::uint64_t index, std::size_t within, std::size_t done, std::size_t take) {
        auto it = f.blocks.find(index);
        if (it == f.blocks.end()) {
          // Capacity is counted in whole blocks: 16 MiB is 4096 of them, so the 4097th is refused,
          // even for one byte. Writes into blocks already held skip this check.
          if ((blocks_in_use_ + 1) * kBlockBytes > kCapacityBytes) {
            errno = ENOSPC;
            return false;
          }
          // Block{} is zeroed, so the bytes around a partial write read as zeros.
          it = f.blocks.emplace(index, Block{}).first;
          ++blocks_in_use_;
        }
        std::memcpy(it->second.data() + within, src + done, take);
        return true;
      });
  // The size grows only when every piece was stored, and a write inside the file does not shrink
  // it.
  if (written) f.size = std::max(f.size, offset + n);
  return written;
}

ssize_t MemoryFileSystem::pread(int fd, void* buf, std::size_t n, off_t offset) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr) return -1;
  if (!d->readable || offset < 0) {
    errno = !d->readable ? EBADF : EINVAL;
    return -1;
  }
  const auto at = static_cast<std::uint64_t>(offset);
  // This return also keeps the unsigned subtraction below from wrapping. With size 10 and offset
  // 8, a request for 5 bytes gives 2.
  if (at >= d->file->size) return 0;
  const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(n, d->file->size - at));
  read_at(*d->file, static_cast<unsigned char*>(buf), got, at);
  return static_cast<ssize_t>(got);
}

ssize_t MemoryFileSystem::pwrite(int fd, const void* buf, std::size_t n, off_t offset) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr) return -1;
  if (!d->writable || offset < 0) {
    errno = !d->writable ? EBADF : EINVAL;
    return -1;
  }
  if (!write_at(*d->file, static_cast<const unsigned char*>(buf), n,
                static_cast<std::uint64_t>(offset))) {
    return -1;
  }
  return static_cast<ssize_t>(n);
}

ssize_t MemoryFileSystem::read(int fd, void* buf, std::size_t n) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr) return -1;
  ssize_t got = pread(fd, buf, n, static_cast<off_t>(d->position));
  // The position moves by the bytes really read, so at the end of the file or on a failure it
  // stays.
  if (got > 0) d->position += static_cast<std::uint64_t>(got);
  return got;
}

ssize_t MemoryFileSystem::write(int fd, const void* buf, std::size_t n) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr) return -1;
  ssize_t put = pwrite(fd, buf, n, static_cast<off_t>(d->position));
  if (put > 0) d->position += static_cast<std::uint64_t>(put);
  return put;
}

int MemoryFileSystem::close(int fd) {
  if (descriptors_.erase(fd) == 0) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

int MemoryFileSystem::unlink(const char* path) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    errno = ENOENT;
    return -1;
  }
  // The blocks stay counted while a descriptor still holds the file.
  if (it->second.use_count() == 1) blocks_in_use_ -= it->second->blocks.size();
  // Removes only the name: open descriptors keep their share of the File and can go on using it.
  files_.erase(it);
  return 0;
}

bool MemoryFileSystem::is_regular_file(int fd, std::string& why) {
  if (descriptor(fd) != nullptr) return true;
  why = std::strerror(errno);
  return false;
}

int MemoryFileSystem::set_blocking(int fd) { return descriptor(fd) != nullptr ? 0 : -1; }

// The two maps hold the only shares of the files, so the block count can go straight to 0.
// Descriptor numbers start over and may repeat earlier ones.
void MemoryFileSystem::clear() {
  files_.clear();
  descriptors_.clear();
  blocks_in_use_ = 0;
  next_fd_ = 100;
}

// The old File is dropped, not overwritten, so no tail of longer contents remains, and descriptors
// opened before still see the old bytes.
void MemoryFileSystem::put(const std::string& path, std::string_view bytes) {
  auto it = files_.find(path);
  if (it != files_.end()) {
    if (it->second.use_count() == 1) blocks_in_use_ -= it->second->blocks.size();
    files_.erase(it);
  }
  put_at(path, 0, bytes);
}

std::string MemoryFileSystem::contents(const std::string& path) const {
  auto it = files_.find(path);
  if (it == files_.end()) return {};
  // Holes are filled in, so a sparse file needs memory for its whole size here.
  std::string bytes(static_cast<std::size_t>(it->second->size), '\0');
  read_at(*it->second, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
  return bytes;
}

bool MemoryFileSystem::put_at(const std::string& path, std::uint64_t offset,
                              std::string_view bytes) {
  auto it = files_.find(path);
  if (it == files_.end()) it = files_.emplace(path, std::make_shared<File>()).first;
  return write_at(*it->second, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                  offset);
}

}  // namespace kov::testing
