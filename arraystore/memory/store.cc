// Working memory and directory: name coding, lookup, sorting and the
// working-memory figures.
#include "arraystore/memory/store.h"

#include <cstring>

namespace kov {

ControlArea CTL;
NamesArea NAMCOM;

void MEMINI() {
  if (MAXMEM < 30000) MAXMEM = 30000;
  CTL.TOP = MAXMEM + 1;
}

void UPCASE(CharArg STR) {
  for (std::size_t i = 0; i < STR.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(STR[i]);
    if (c >= 'a' && c <= 'z') STR[i] = static_cast<char>(c - 32);
  }
}

void NAMCOD(CharArg NAME, std::int32_t INAME[4]) {
  UPCASE(NAME);
  for (int k = 0; k < 4; ++k) INAME[k] = ' ';
  for (std::size_t k = 0; k < 4 && k < NAME.size(); ++k) {
    INAME[k] = static_cast<unsigned char>(NAME[k]);
  }
}

void ZEROW(std::int32_t* W, std::int32_t NW) {
  for (std::int32_t i = 0; i < NW; ++i) W[i] = 0;
}

void COPYW(const std::int32_t* SRC, std::int32_t* DST, std::int32_t NW) {
  // Ascending, one word at a time: a copy to a lower, overlapping place
  // (closing a gap) takes the source's old contents.
  for (std::int32_t i = 0; i < NW; ++i) DST[i] = SRC[i];
}

EntryAttributes GETENT(std::int32_t IENTRY) {
  const std::int32_t* e = IW_ptr(IENTRY);
  return {e[E_NT],   e[E_NR],  e[E_NC],   e[E_MS],  e[E_NVMAX], e[E_NVW],
          e[E_IREC], e[E_IOFF], e[E_LOC], e[E_NSIZE], e[E_NDROP]};
}

void DIRKEY(std::int32_t K, unsigned char KEY[5]) {
  const std::int32_t* e = IW_ptr(CTL.TOP + 16 * (K - 1));
  for (int i = 0; i < 5; ++i) KEY[i] = static_cast<unsigned char>(e[i] & 0xFF);
}

std::int32_t NDIR() { return (MAXMEM - CTL.TOP + 1) / CTL.LDIR; }

namespace {

int compare_keys(const unsigned char a[5], const unsigned char b[5]) {
  return std::memcmp(a, b, 5);  // unsigned character codes, first difference decides
}

}  // namespace

std::int32_t FINDAR(std::int32_t IDB, CharArg NAME) {
  std::int32_t INAME[4];
  NAMCOD(NAME, INAME);
  std::int32_t n = NDIR();
  if (CTL.SORTED == 1) {
    unsigned char sought[5] = {static_cast<unsigned char>(IDB & 0xFF)};
    for (int k = 0; k < 4; ++k) sought[k + 1] = static_cast<unsigned char>(INAME[k] & 0xFF);
    std::int32_t lower = 1, upper = n, found = 0;
    while (found == 0 && lower <= upper) {
      std::int32_t middle = (lower + upper) / 2;
      unsigned char key[5];
      DIRKEY(middle, key);
      int c = compare_keys(key, sought);
      if (c == 0) {
        found = middle;
      } else if (c > 0) {
        upper = middle - 1;
      } else {
        lower = middle + 1;
      }
    }
    return found ? CTL.TOP + 16 * (found - 1) : 0;
  }
  for (std::int32_t k = 0; k < n; ++k) {
    std::int32_t ientry = CTL.TOP + 16 * k;
    const std::int32_t* e = IW_ptr(ientry);
    if (e[E_IDB] == IDB && e[1] == INAME[0] && e[2] == INAME[1] && e[3] == INAME[2] &&
        e[4] == INAME[3]) {
      return ientry;
    }
  }
  return 0;
}

Chars<4> entry_name(std::int32_t IENTRY) {
  Chars<4> name;
  for (int k = 0; k < 4; ++k) name.c[k] = static_cast<char>(IW(IENTRY + 1 + k) & 0xFF);
  return name;
}

void set_routine_name(const char* name) {
  std::size_t n = std::strlen(name);
  for (std::size_t i = 0; i < 6; ++i) NAMCOM.ROUTNM[i] = i < n ? name[i] : ' ';
}

void SORTDR() {
  std::int32_t n = NDIR();
  if (n < 1) return;
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    std::int32_t smallest = i;
    unsigned char small_key[5];
    DIRKEY(i, small_key);
    for (std::int32_t j = i + 1; j <= n; ++j) {
      unsigned char key[5];
      DIRKEY(j, key);
      if (compare_keys(key, small_key) < 0) {
        smallest = j;
        std::memcpy(small_key, key, 5);
      }
    }
    if (smallest != i) {
      std::int32_t* a = IW_ptr(CTL.TOP + 16 * (i - 1));
      std::int32_t* b = IW_ptr(CTL.TOP + 16 * (smallest - 1));
      for (int w = 0; w < 16; ++w) {
        std::int32_t t = a[w];
        a[w] = b[w];
        b[w] = t;
      }
    }
  }
  CTL.SORTED = 1;
}

void SETOOC(CharArg OOCOPT) {
  UPCASE(OOCOPT);
  // An empty option has no first character "P": out-of-core mode off.
  CTL.OOC = (OOCOPT.size() > 0 && OOCOPT[0] == 'P') ? 1 : 0;
}

void MEMUSE(std::int32_t& NDIRW, std::int32_t& NARRW, std::int32_t& NFREE) {
  NDIRW = MAXMEM - CTL.TOP + 1;
  NARRW = CTL.NEXT - 1;
  NFREE = CTL.TOP - CTL.NEXT;
}

void reset_global_areas() {
  CTL = ControlArea{};
  NAMCOM = NamesArea{};
  // One memset, not a loop over the words: a caller may reset before each
  // of many short runs, and in an instrumented build a loop pays for every
  // word.
  std::memset(POOL, 0, sizeof(std::int32_t) * (static_cast<std::size_t>(POOLSZ) + 1));
}

}  // namespace kov
