/*
 * Checks MemoryFileSystem through its public calls, each test on an instance of its own, so no
 * file or block count passes from one to the next. Descriptor calls are set against put_at and
 * contents, which need no descriptor, so what one way writes is seen through the other. Where a
 * test checks errno, it sets it to 0 before the failing call, so that a stale value cannot satisfy
 * the check.
 */
#include "arraystore/testing/memory_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace kov::testing {
namespace {

TEST(MemoryFileSystem, OpensExistingFilesAndCreatesOnlyWithCreate) {
  MemoryFileSystem fs;
  errno = 0;
  EXPECT_EQ(fs.open("A", O_RDWR, 0), -1);
  EXPECT_EQ(errno, ENOENT);
  const int fd = fs.open("A", O_RDWR | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fs.pwrite(fd, "abc", 3, 0), 3);
  EXPECT_EQ(fs.close(fd), 0);
  EXPECT_EQ(fs.close(fd), -1);
  EXPECT_EQ(fs.contents("A"), "abc");
  const int again = fs.open("A", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  EXPECT_EQ(fs.contents("A"), "");
  char byte;
  errno = 0;
  EXPECT_EQ(fs.read(again, &byte, 1), -1);  // opened for writing only
  EXPECT_EQ(errno, EBADF);
  // The descriptor `again` is still open here; the name goes all the same, and the next open finds
  // nothing.
  EXPECT_EQ(fs.unlink("A"), 0);
  EXPECT_EQ(fs.open("A", O_RDONLY, 0), -1);
}

// Every file here is regular and never waits; a descriptor that is not
// open is no file.
TEST(MemoryFileSystem, EveryOpenFileIsRegular) {
  MemoryFileSystem fs;
  const int fd = fs.open("A", O_RDONLY | O_CREAT | O_NONBLOCK, 0666);
  ASSERT_GE(fd, 0);
  std::string why;
  EXPECT_TRUE(fs.is_regular_file(fd, why));
  EXPECT_EQ(why, "");
  EXPECT_EQ(fs.set_blocking(fd), 0);
  EXPECT_EQ(fs.close(fd), 0);
  errno = 0;
  EXPECT_FALSE(fs.is_regular_file(fd, why));
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(why, std::strerror(EBADF));
  errno = 0;
  EXPECT_EQ(fs.set_blocking(fd), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(MemoryFileSystem, HolesReadAsZerosAndReadsStopAtTheEnd) {
  MemoryFileSystem fs;
  const std::uint64_t far = std::uint64_t{1} << 40;  // a record number past 2^31
  ASSERT_TRUE(fs.put_at("S", far, "xy"));
  const int fd = fs.open("S", O_RDONLY, 0);
  // Filled with ones, so the zeros expected below must come from the read itself.
  char buf[6] = {1, 1, 1, 1, 1, 1};
  // The offset 2^40 starts a block, so these 6 bytes cross from a block that was never written
  // into the one that holds "xy".
  EXPECT_EQ(fs.pread(fd, buf, sizeof buf, static_cast<off_t>(far - 4)), 6);
  EXPECT_EQ(std::string(buf, 6), std::string("\0\0\0\0xy", 6));
  EXPECT_EQ(fs.pread(fd, buf, sizeof buf, static_cast<off_t>(far + 1)), 1);
  EXPECT_EQ(buf[0], 'y');
  EXPECT_EQ(fs.pread(fd, buf, sizeof buf, static_cast<off_t>(far + 2)), 0);
}

// A record written at the largest record number holds one block, not the
// terabyte before it: the rest of the capacity stays free for other files.
TEST(MemoryFileSystem, AFarRecordHoldsOneBlock) {
  MemoryFileSystem fs;
  constexpr std::size_t kBlock = MemoryFileSystem::kBlockBytes;
  // The record lies 3072 bytes into its block and ends at 3584, so it does not reach into a second
  // one.
  const std::uint64_t last_record = (std::uint64_t{INT32_MAX} - 1) * 512;
  const int fd = fs.open("S", O_RDWR | O_CREAT | O_TRUNC, 0666);
  const std::string record(512, 'r');
  EXPECT_EQ(fs.pwrite(fd, record.data(), record.size(), static_cast<off_t>(last_record)), 512);
  // Takes 4095 blocks; with the one of "S" all 4096 are in use, and the next byte would need
  // another.
  EXPECT_TRUE(fs.put_at("F", 0, std::string(MemoryFileSystem::kCapacityBytes - kBlock, 'f')));
  errno = 0;
  EXPECT_FALSE(fs.put_at("F", MemoryFileSystem::kCapacityBytes - kBlock, "g"));
  EXPECT_EQ(errno, ENOSPC);
  // Its block is given back when the file is gone.
  EXPECT_EQ(fs.close(fd), 0);
  // The descriptor had to be closed first: unlink lowers the count only when no descriptor shares
  // the file.
  EXPECT_EQ(fs.unlink("S"), 0);
  EXPECT_TRUE(fs.put_at("F", MemoryFileSystem::kCapacityBytes - kBlock, "g"));
}

TEST(MemoryFileSystem, SequentialReadsAndWritesAcrossBlocks) {
  MemoryFileSystem fs;
  std::string text(10000, ' ');
  // The pattern repeats every 26 bytes, which does not divide 4096, so a block stored in the wrong
  // place would show in the comparison.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  const int w = fs.open("T", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  EXPECT_EQ(fs.write(w, text.data(), 4000), 4000);
  // Starts inside the first block and ends in the third, going on from the position the first
  // write left.
  EXPECT_EQ(fs.write(w, text.data() + 4000, 6000), 6000);
  const int r = fs.open("T", O_RDONLY, 0);
  std::string back(text.size(), '\0');
  EXPECT_EQ(fs.read(r, back.data(), 5000), 5000);
  // Asks for 8000 bytes where 5000 remain, so the count comes back short; the read after it gives
  // 0 and leaves `back` as it is.
  EXPECT_EQ(fs.read(r, back.data() + 5000, 8000), 5000);
  EXPECT_EQ(fs.read(r, back.data(), 1), 0);
  EXPECT_EQ(back, text);
}

TEST(MemoryFileSystem, WritesPastTheCapacityFailLikeAFullDisk) {
  MemoryFileSystem fs;
  const std::string big(MemoryFileSystem::kCapacityBytes, 'z');
  EXPECT_TRUE(fs.put_at("F", 0, big));
  const int fd = fs.open("F", O_RDWR, 0);
  errno = 0;
  // The offset equals the size, so this one byte needs a new block.
  EXPECT_EQ(fs.pwrite(fd, "q", 1, static_cast<off_t>(big.size())), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(fs.pwrite(fd, "q", 1, 0), 1);  // a block already held takes it
  fs.clear();
  // Succeeds only if clear() also reset the block count, as the disk was full before.
  EXPECT_TRUE(fs.put_at("G", 0, "after the clear"));
}

}  // namespace
}  // namespace kov::testing
