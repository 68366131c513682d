// The database file format's constants and its word coding.
//
// A database file is a sequence of 512-byte records, numbered from 1, each
// 128 words of 4 bytes. Every word is a two's-complement integer stored least
// significant byte first (the words of a real are its IEEE bit pattern, low
// half first). These values are fixed by the files already on disk: never
// change them.
#pragma once

#include <array>
#include <bit>
#include <climits>
#include <cstdint>

namespace kov::dbfile {

inline constexpr int kRecordWords = 128;
inline constexpr int kWordBytes = 4;
inline constexpr int kRecordBytes = kRecordWords * kWordBytes;  // 512
inline constexpr int kEntryWords = 16;
inline constexpr int kEntriesPerRecord = kRecordWords / kEntryWords;  // 8
// Record numbers are 4-byte words: no record lies past this one.
inline constexpr std::int32_t kLargestRecord = INT32_MAX;

// Header record (record 1), word numbers from 1.
inline constexpr int kHeaderDirRec = 1;   // first directory record
inline constexpr int kHeaderLrec = 2;     // words per record (information)
inline constexpr int kHeaderLdir = 3;     // words per entry (information)
inline constexpr int kHeaderNarr = 4;     // number of entries
inline constexpr int kHeaderIrecn = 5;    // record of the next free word
inline constexpr int kHeaderIoffn = 6;    // next free word in that record
inline constexpr int kHeaderCreated = 7;  // words 7-12: creation date-time
inline constexpr int kHeaderClosed = 13;  // words 13-18: last close date-time

inline void encode_word(unsigned char* dst, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  dst[0] = static_cast<unsigned char>(v);
  dst[1] = static_cast<unsigned char>(v >> 8);
  dst[2] = static_cast<unsigned char>(v >> 16);
  dst[3] = static_cast<unsigned char>(v >> 24);
}

inline std::int32_t decode_word(const unsigned char* src) {
  std::uint32_t v = static_cast<std::uint32_t>(src[0]) | (static_cast<std::uint32_t>(src[1]) << 8) |
                    (static_cast<std::uint32_t>(src[2]) << 16) |
                    (static_cast<std::uint32_t>(src[3]) << 24);
  return static_cast<std::int32_t>(v);
}

// A whole record: the 128 words at `words` to and from its 512 file bytes,
// each word coded as encode_word codes it. The word-by-word form is right on
// any host (and the tests check it on every host).
inline void encode_record_portable(unsigned char* dst, const std::int32_t* words) {
  for (int w = 0; w < kRecordWords; ++w) encode_word(dst + w * kWordBytes, words[w]);
}

inline void decode_record_portable(std::int32_t* words, const unsigned char* src) {
  for (int w = 0; w < kRecordWords; ++w) words[w] = decode_word(src + w * kWordBytes);
}

// A little-endian host holds each word in memory as encode_word codes it
// (two's complement, as C++20 fixes it, least significant byte first), so
// there a record's words are its file bytes and are read into and written
// from as they stand. Any other host passes the bytes through a buffer of
// its own, coded word by word.
inline constexpr bool kWordsAreFileBytes = std::endian::native == std::endian::little;
static_assert(sizeof(std::int32_t) == kWordBytes);
static_assert(!kWordsAreFileBytes ||
              std::bit_cast<std::array<unsigned char, 4>>(static_cast<std::int32_t>(0x83030201u)) ==
                  std::array<unsigned char, 4>{0x01, 0x02, 0x03, 0x83});

// Where the file bytes of a record are read to for `words`: the words
// themselves, or `buffer`, which finish_record_read then decodes into them.
inline unsigned char* record_read_target(std::int32_t* words,
                                         [[maybe_unused]] unsigned char* buffer) {
  if constexpr (kWordsAreFileBytes) {
    return reinterpret_cast<unsigned char*>(words);
  } else {
    return buffer;
  }
}

inline void finish_record_read([[maybe_unused]] std::int32_t* words,
                               [[maybe_unused]] const unsigned char* buffer) {
  if constexpr (!kWordsAreFileBytes) decode_record_portable(words, buffer);
}

// The file bytes of the record `words`: the words themselves, or `buffer`,
// coded from them.
inline const unsigned char* record_write_source(const std::int32_t* words,
                                               [[maybe_unused]] unsigned char* buffer) {
  if constexpr (kWordsAreFileBytes) {
    return reinterpret_cast<const unsigned char*>(words);
  } else {
    encode_record_portable(buffer, words);
    return buffer;
  }
}

}  // namespace kov::dbfile
