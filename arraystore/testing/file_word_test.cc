#include "arraystore/testing/file_word.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kov::testing {
namespace {

// Words are 4 bytes, least significant first, 128 to a 512-byte record.
TEST(FileWord, FindsTheWordOfItsRecordLowByteFirst) {
  std::string bytes(2 * 512, '\0');
  bytes.replace(512 + 2 * 4, 4, "\x01\x02\x03\x04");  // record 2, word 3
  bytes.replace(511 - 3, 4, "\xfe\xff\xff\xff");      // record 1, word 128
  EXPECT_EQ(file_word(bytes, 2, 3), 0x04030201);
  EXPECT_EQ(file_word(bytes, 1, 128), -2);
  EXPECT_EQ(file_word(bytes, 2, 2), 0);
  EXPECT_EQ(file_word(bytes, 2, 128), 0);
}

TEST(FileWord, AWordPastTheBytesThrows) {
  const std::string bytes(512 + 6, '\0');
  EXPECT_EQ(file_word(bytes, 2, 1), 0);
  EXPECT_THROW(file_word(bytes, 2, 2), std::out_of_range);  // only 2 of its 4 bytes
  EXPECT_THROW(file_word(bytes, 1, 129), std::out_of_range);
  EXPECT_THROW(file_word(bytes, 1, 0), std::out_of_range);
  EXPECT_THROW(file_word(bytes, 0, 1), std::out_of_range);
}

}  // namespace
}  // namespace kov::testing
