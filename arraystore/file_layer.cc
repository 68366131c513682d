#include "arraystore/file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "arraystore/never_destroyed.h"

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
  int fd = retry([&] { return ::open(path, flags | O_CLOEXEC, mode); });
  if (fd < 0 || fd > 2) return fd;
  // A standard descriptor was closed: the file moves to the lowest free
  // descriptor from 3 on, so that the console's writes never reach it.
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  int error = errno;
  ::close(fd);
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
bool PosixFileSystem::is_regular_file(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

std::string file_path(std::string_view fixed_name) {
  // A name of blanks only gives an empty path.
  std::size_t n = fixed_name.size();
  while (n > 0 && fixed_name[n - 1] == ' ') --n;
  return std::string(fixed_name.substr(0, n));
}

FileSystem& file_system() { return *current_fs; }
void set_file_system(FileSystem* fs) { current_fs = fs ? fs : &posix_fs.value; }

}  // namespace kov
