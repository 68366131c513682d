// The thin layer through which every file access of the store passes.
//
// Database records and text files are read and written only through
// `file_system()`, so that tests can make a transfer fail, come short or be
// counted by installing their own `FileSystem` (derive from PosixFileSystem
// and override what the test needs).
//
// No file opened here gets descriptor 0, 1 or 2: a program started with one
// of them closed must not have a database or text file where the console or
// the failure messages write. An open that cannot keep to this fails, and a
// file that it created is removed again.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kov {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // POSIX semantics: -1 and errno on failure.
  virtual int open(const char* path, int flags, int mode) = 0;
  virtual ssize_t pread(int fd, void* buf, std::size_t n, off_t offset) = 0;
  virtual ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t offset) = 0;
  virtual ssize_t read(int fd, void* buf, std::size_t n) = 0;
  virtual ssize_t write(int fd, const void* buf, std::size_t n) = 0;
  virtual int close(int fd) = 0;
  virtual int unlink(const char* path) = 0;
  // Whether the open file is a regular file (not a folder, a device or a
  // pipe); false too when the system cannot tell, with `why` telling which.
  virtual bool is_regular_file(int fd, std::string& why) = 0;
  // Clears O_NONBLOCK: a file opened with it, so that a pipe's open does not
  // wait for a writer, reads as any other once it is known to be regular.
  virtual int set_blocking(int fd) = 0;
};

class PosixFileSystem : public FileSystem {
 public:
  int open(const char* path, int flags, int mode) override;
  ssize_t pread(int fd, void* buf, std::size_t n, off_t offset) override;
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t offset) override;
  ssize_t read(int fd, void* buf, std::size_t n) override;
  ssize_t write(int fd, const void* buf, std::size_t n) override;
  int close(int fd) override;
  int unlink(const char* path) override;
  bool is_regular_file(int fd, std::string& why) override;
  int set_blocking(int fd) override;
};

// The file name a fixed-length name stands for: trailing blanks dropped, as
// a fixed-length variable pads its text with them.
std::string file_path(std::string_view fixed_name);

FileSystem& file_system();
// Installs `fs` (nullptr: the real POSIX file system again).
void set_file_system(FileSystem* fs);

}  // namespace kov
