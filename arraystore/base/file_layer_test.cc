// The file layer: no file opened through it takes a standard descriptor,
// an open that cannot keep to this leaves no new file, and it tells a
// regular file from a folder, a device or a pipe.
#include "arraystore/base/file_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using kov::testing::StoreTest;

class FileLayerTest : public StoreTest {};

// In a child with descriptors 0 to 2 closed (all of them, or the one
// given), each file that PosixFileSystem opens gets a descriptor above 2,
// and the standard descriptors stay closed. The child's exit code tells
// which check failed.
int opens_with_closed(int closed) {
  pid_t pid = fork();
  if (pid == 0) {
    for (int fd = 0; fd <= 2; ++fd) {
      if (closed < 0 || fd == closed) ::close(fd);
    }
    PosixFileSystem fs;
    int first = fs.open("A.DAT", O_RDWR | O_CREAT, 0666);
    int second = fs.open("B.ASC", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int third = fs.open("A.DAT", O_RDONLY, 0);
    if (first < 3 || second < 3 || third < 3) _exit(1);
    for (int fd = 0; fd <= 2; ++fd) {
      bool open = fcntl(fd, F_GETFD) != -1;
      if ((closed < 0 || fd == closed) == open) _exit(2);
    }
    // Each keeps the close-on-exec flag of the layer's opens.
    for (int fd : {first, second, third}) {
      if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) _exit(3);
    }
    if (fs.pwrite(first, "x", 1, 0) != 1) _exit(4);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileLayerTest, NoFileTakesAStandardDescriptor) {
  for (int closed : {-1, 0, 1, 2}) {
    SCOPED_TRACE(closed);
    EXPECT_EQ(opens_with_closed(closed), 0);
  }
  EXPECT_EQ(file_bytes("A.DAT"), "x");
}

// In a child with descriptor 0 closed and no descriptor from 3 on allowed,
// every open lands on 0 and cannot be moved: it fails with the move's
// cause. A file that such an open created is removed again; one that was
// there before stays. The child's exit code tells which check failed.
int opens_that_cannot_move() {
  pid_t pid = fork();
  if (pid == 0) {
    ::close(0);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(10);
    limit.rlim_cur = 3;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(11);
    PosixFileSystem fs;
    errno = 0;
    if (fs.open("NEW.DAT", O_RDWR | O_CREAT, 0666) != -1 || errno != EINVAL) _exit(1);
    if (::access("NEW.DAT", F_OK) == 0) _exit(2);
    if (fs.open("NEW.ASC", O_WRONLY | O_CREAT | O_TRUNC, 0666) != -1) _exit(3);
    if (::access("NEW.ASC", F_OK) == 0) _exit(4);
    if (fs.open("OLD.DAT", O_RDWR | O_CREAT, 0666) != -1) _exit(5);
    if (fs.open("OLD.DAT", O_RDONLY, 0) != -1) _exit(6);
    if (fcntl(0, F_GETFD) != -1) _exit(7);  // nothing was left on descriptor 0
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// AddressSanitizer's runtime opens descriptors of its own, and under the
// child's limit it spins for ever instead of failing.
#if defined(__SANITIZE_ADDRESS__)
#define KOV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOV_TEST_ASAN 1
#endif
#endif

TEST_F(FileLayerTest, AnOpenThatCannotMoveLeavesNoNewFile) {
#ifdef KOV_TEST_ASAN
  GTEST_SKIP() << "AddressSanitizer needs free descriptors above 2";
#endif
  write_file("OLD.DAT", "kept");
  EXPECT_EQ(opens_that_cannot_move(), 0);
  EXPECT_FALSE(file_exists("NEW.DAT"));
  EXPECT_FALSE(file_exists("NEW.ASC"));
  EXPECT_EQ(file_bytes("OLD.DAT"), "kept");
}

// An open that fails still fails, with its errno.
TEST_F(FileLayerTest, AFailedOpenKeepsItsCause) {
  PosixFileSystem fs;
  errno = 0;
  EXPECT_EQ(fs.open("NONE.DAT", O_RDWR, 0), -1);
  EXPECT_EQ(errno, ENOENT);
}

// A pipe that no one writes opens at once without blocking and is no
// regular file; a regular file opened so is made to block as usual.
TEST_F(FileLayerTest, APipeOpensAtOnceAndIsNoRegularFile) {
  PosixFileSystem fs;
  ASSERT_EQ(::mkfifo("PIPE", 0666), 0);
  write_file("A.ASC", "1\r\n");
  int pipe = fs.open("PIPE", O_RDONLY | O_NONBLOCK, 0);
  int file = fs.open("A.ASC", O_RDONLY | O_NONBLOCK, 0);
  ASSERT_GE(pipe, 3);
  ASSERT_GE(file, 3);
  std::string why;
  EXPECT_FALSE(fs.is_regular_file(pipe, why));
  EXPECT_EQ(why, "a pipe, not a regular file");
  EXPECT_TRUE(fs.is_regular_file(file, why));
  EXPECT_EQ(fs.set_blocking(file), 0);
  EXPECT_EQ(fcntl(file, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(fcntl(file, F_GETFL) & O_ACCMODE, O_RDONLY);
  for (int fd : {pipe, file}) fs.close(fd);
  errno = 0;
  EXPECT_EQ(fs.set_blocking(file), -1);  // no longer open
  EXPECT_EQ(errno, EBADF);
}

TEST_F(FileLayerTest, OnlyARegularFileIsRegular) {
  PosixFileSystem fs;
  write_file("A.ASC", "1\r\n");
  ASSERT_EQ(::mkdir("FOLDER", 0777), 0);
  int file = fs.open("A.ASC", O_RDONLY, 0);
  int folder = fs.open("FOLDER", O_RDONLY, 0);
  int device = fs.open("/dev/null", O_RDONLY, 0);
  ASSERT_GE(file, 0);
  ASSERT_GE(folder, 0);
  ASSERT_GE(device, 0);
  std::string why;
  EXPECT_TRUE(fs.is_regular_file(file, why));
  EXPECT_EQ(why, "");
  EXPECT_FALSE(fs.is_regular_file(folder, why));
  EXPECT_EQ(why, "Is a directory");
  EXPECT_FALSE(fs.is_regular_file(device, why));
  EXPECT_EQ(why, "a device, not a regular file");
  for (int fd : {file, folder, device}) fs.close(fd);
  EXPECT_FALSE(fs.is_regular_file(file, why));  // no longer open
  EXPECT_EQ(why, "Bad file descriptor");
}

}  // namespace
}  // namespace kov
