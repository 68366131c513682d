// The three global areas of the array store and the directory primitives.
//
// `POOL` is the working memory: word 0 is `MAXMEM`, words 1.. are `IW`. The
// data area grows upward from word 1 (words 1 to NEXT-1), the directory of
// 16-word entries grows downward from word MAXMEM (words TOP to MAXMEM).
// `CTL` holds the per-database slots, the store's state and the one record
// buffer `RBUF`; `NAMCOM` holds the database file names and the name of the
// public routine entered last. Arrays indexed by database number use indexes
// 1 to MAXDB (index 0 is unused) so that the code reads like the tables that
// describe them; `RBUF` is indexed 1 to 128 likewise.
//
// Each program provides the words of its POOL with KOV_PROGRAM_POOL(n).
#pragma once

#include <array>
#include <cstdint>

#include "arraystore/base/chars.h"

namespace kov {

// A 4-byte integer: every integer argument of the store's routines, and
// every word of the working memory.
using I4 = std::int32_t;

// Provided by the program (KOV_PROGRAM_POOL): POOL[0..POOLSZ].
extern std::int32_t POOL[];
extern const std::int32_t POOLSZ;

inline std::int32_t& MAXMEM = POOL[0];
inline std::int32_t& IW(std::int32_t i) { return POOL[i]; }
inline std::int32_t* IW_ptr(std::int32_t i) { return POOL + i; }

inline constexpr int kMaxDb = 5;
inline constexpr int kWordsPerRecord = 128;

// Year, month, day, hour (0-23), minute, second.
using DateTime = std::array<std::int32_t, 6>;

struct ControlArea {
  std::int32_t MAXDB = kMaxDb;
  std::int32_t IUNIT[kMaxDb + 1] = {0, 11, 12, 13, 14, 15};
  std::int32_t NARR[kMaxDb + 1] = {};
  std::int32_t IOPEN[kMaxDb + 1] = {};
  std::int32_t IRECN[kMaxDb + 1] = {0, 2, 2, 2, 2, 2};
  std::int32_t IOFFN[kMaxDb + 1] = {0, 1, 1, 1, 1, 1};
  DateTime DTLAST[kMaxDb + 1] = {};
  DateTime DTCREA[kMaxDb + 1] = {};
  std::int32_t ELSIZE[3] = {1, 2, 4};  // indexed by NT from 0
  std::int32_t LREC = kWordsPerRecord;
  std::int32_t NBYTW = 4;
  std::int32_t LDIR = 16;
  std::int32_t OOC = 0;
  std::int32_t TOP = 0;
  std::int32_t NEXT = 1;
  std::int32_t SORTED = 0;
  std::int32_t LPAGE = 55;
  std::int32_t LOUT = 0;
  std::int32_t LIN = 0;
  std::int32_t LTXT = 16;
  std::int32_t RBUF[kWordsPerRecord + 1] = {};  // words 1 to 128
  std::int32_t LIBVER = 2;
};
extern ControlArea CTL;

struct NamesArea {
  char DBNAME[kMaxDb + 1][60] = {};
  char ROUTNM[6] = {};
};
extern NamesArea NAMCOM;

// Words of a directory entry, as offsets from its first word.
enum EntryWord : std::int32_t {
  E_IDB = 0,
  E_NAME = 1,  // words 1 to 4
  E_NT = 5,
  E_NR = 6,
  E_NC = 7,
  E_MS = 8,
  E_NVMAX = 9,
  E_NVW = 10,
  E_IREC = 11,
  E_IOFF = 12,
  E_LOC = 13,
  E_NSIZE = 14,
  E_NDROP = 15,
};

// Entry words 5 to 15 in order, as GETENT gives them.
struct EntryAttributes {
  std::int32_t NT, NR, NC, MS, NVMAX, NVW, IREC, IOFF, LOC, NSIZE, NDROP;
};

// A database number from 1 to MAXDB.
inline bool valid_database(std::int32_t IDB) { return IDB >= 1 && IDB <= CTL.MAXDB; }

// Internal routines.
void MEMINI();
void UPCASE(CharArg STR);
void NAMCOD(CharArg NAME, std::int32_t INAME[4]);
void ZEROW(std::int32_t* W, std::int32_t NW);
void COPYW(const std::int32_t* SRC, std::int32_t* DST, std::int32_t NW);
EntryAttributes GETENT(std::int32_t IENTRY);
void DIRKEY(std::int32_t K, unsigned char KEY[5]);
std::int32_t NDIR();
std::int32_t FINDAR(std::int32_t IDB, CharArg NAME);

// The 4-character name held in entry words 1 to 4.
Chars<4> entry_name(std::int32_t IENTRY);

// Stores `name`, blank-padded to six characters, in ROUTNM.
void set_routine_name(const char* name);

// Public routines.
void SORTDR();
void SETOOC(CharArg OOCOPT);
void MEMUSE(std::int32_t& NDIRW, std::int32_t& NARRW, std::int32_t& NFREE);

// Puts the global areas back to their program-start values, for a process
// that runs the store from program start many times over; the programs never
// call it. It closes nothing: files of open databases are simply forgotten.
void reset_global_areas();

}  // namespace kov

// Defines the program's working memory of `words` words of IW.
#define KOV_PROGRAM_POOL(words)                                 \
  static_assert((words) >= 30000, "POOL needs 30000 words");    \
  namespace kov {                                               \
  std::int32_t POOL[(words) + 1] = {};                          \
  extern const std::int32_t POOLSZ;                             \
  const std::int32_t POOLSZ = (words);                          \
  }
