// One word of a database file's bytes, for the tests of the library and of
// the programs. It needs no GoogleTest: a word past the end of the bytes
// throws, which fails the test that asked for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "arraystore/files/file_format.h"

namespace kov::testing {

// Word `word` (1 to 128) of record `record` (from 1) of `bytes`.
inline std::int32_t file_word(std::string_view bytes, int record, int word) {
  const std::size_t at = static_cast<std::size_t>(record - 1) * dbfile::kRecordBytes +
                         static_cast<std::size_t>(word - 1) * dbfile::kWordBytes;
  if (record < 1 || word < 1 || word > dbfile::kRecordWords ||
      at + dbfile::kWordBytes > bytes.size()) {
    throw std::out_of_range("file of " + std::to_string(bytes.size()) + " bytes has no word " +
                            std::to_string(word) + " of record " + std::to_string(record));
  }
  return dbfile::decode_word(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

}  // namespace kov::testing
