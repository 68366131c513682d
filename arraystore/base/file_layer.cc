#include "arraystore/base/file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "arraystore/base/never_destroyed.h"

namespace kov {
namespace {

// Never destroyed: the end of the run writes the text unit through it.
constinit NeverDestroyed<PosixFileSystem> posix_fs;
FileSystem* current_fs = &posix_fs.value;

// Retries a call that a signal interrupted.
template <typename F>
auto retry(F f) {
  decltype(f()) r;
  do {
    r = f();
  } while (r == -1 && errno == EINTR);
  return r;
}

}  // namespace

int PosixFileSystem::open(const char* path, int flags, int mode) {
  flags |= O_CLOEXEC;
  auto plain_open = [&] { return retry([&] { return ::open(path, flags, mode); }); };
  // Whether this open made the file: only then may a failure below remove
  // it. An exclusive create tells; when the file exists, it is opened as it
  // is. (Made by someone else between the two opens, it counts as existing.)
  bool created = false;
  int fd;
  if ((flags & O_CREAT) != 0 && (flags & O_EXCL) == 0) {
    fd = retry([&] { return ::open(path, flags | O_EXCL, mode); });
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = plain_open();
  } else {
    fd = plain_open();
    created = fd >= 0 && (flags & O_CREAT) != 0;
  }
  if (fd < 0 || fd > 2) return fd;
  // A standard descriptor was closed: the file moves to the lowest free
  // descriptor from 3 on, so that the console's writes never reach it.
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  int error = errno;
  ::close(fd);
  if (moved < 0 && created) ::unlink(path);
  errno = error;
  return moved;
}
ssize_t PosixFileSystem::pread(int fd, void* buf, std::size_t n, off_t offset) {
  return retry([&] { return ::pread(fd, buf, n, offset); });
}
ssize_t PosixFileSystem::pwrite(int fd, const void* buf, std::size_t n, off_t offset) {
  return retry([&] { return ::pwrite(fd, buf, n, offset); });
}
ssize_t PosixFileSystem::read(int fd, void* buf, std::size_t n) {
  return retry([&] { return ::read(fd, buf, n); });
}
ssize_t PosixFileSystem::write(int fd, const void* buf, std::size_t n) {
  return retry([&] { return ::write(fd, buf, n); });
}
int PosixFileSystem::close(int fd) { return ::close(fd); }
int PosixFileSystem::unlink(const char* path) { return ::unlink(path); }
bool PosixFileSystem::is_regular_file(int fd, std::string& why) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  // A folder in the words the system uses when one is opened for writing.
  if (S_ISDIR(st.st_mode)) {
    why = std::strerror(EISDIR);
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    why = "a device, not a regular file";
  } else if (S_ISFIFO(st.st_mode)) {
    why = "a pipe, not a regular file";
  } else {
    why = "not a regular file";
  }
  return false;
}
int PosixFileSystem::set_blocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

std::string file_path(std::string_view fixed_name) {
  std::size_t n = fixed_name.size();
  while (n > 0 && fixed_name[n - 1] == ' ') --n;
  return std::string(fixed_name.substr(0, n));
}

FileSystem& file_system() { return *current_fs; }
void set_file_system(FileSystem* fs) { current_fs = fs ? fs : &posix_fs.value; }

}  // namespace kov
