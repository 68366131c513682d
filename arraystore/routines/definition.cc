// Array definition and lookup: DEFINE, LOCATE, ATTRIB, RENAME, INSPCT.
#include "arraystore/routines/definition.h"

#include <algorithm>
#include <climits>

#include "arraystore/base/chars.h"
#include "arraystore/files/database_file.h"
#include "arraystore/io/error_report.h"
#include "arraystore/io/program_end.h"
#include "arraystore/memory/store.h"

namespace kov {

void CHKDEF(std::int32_t IDB, std::string_view NAME, std::int32_t NT, std::int32_t MS,
            std::int32_t NR, std::int32_t NC) {
  if (NT < 0 || NT > 2) ERRMSG(IDB, NAME, 0, 1);
  if (MS < 0 || MS > 2) ERRMSG(IDB, NAME, 0, 2);
  if (NR < 1) ERRMSG(IDB, NAME, 0, 3);
  if (NC < 1) ERRMSG(IDB, NAME, 0, 4);
  if ((MS == 1 || MS == 2) && NR != NC) ERRMSG(IDB, NAME, 0, 5);
}

std::int64_t array_words(std::int32_t NR, std::int32_t NC, std::int32_t NT, std::int32_t MS) {
  if (NT < 0 || NT > 2) return 0;
  const std::int64_t nr = NR, nc = NC;
  std::int64_t elements;  // exact: the product of two 4-byte numbers stays below 2^62
  switch (MS) {
    case 0: elements = nr * nc; break;
    case 1: elements = nr * (nr + 1) / 2; break;
    case 2: elements = nr; break;
    default: return 0;
  }
  // Held to one word past the 4-byte range before and after the element size,
  // so that no later sum or product with the size can wrap.
  const std::int64_t words = std::clamp(elements, -kBeyondFourBytes, kBeyondFourBytes) * CTL.ELSIZE[NT];
  return std::clamp(words, -kBeyondFourBytes, kBeyondFourBytes);
}

std::int32_t ARSIZE(std::int32_t NR, std::int32_t NC, std::int32_t NT, std::int32_t MS) {
  std::int64_t n = array_words(NR, NC, NT, MS);
  return n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
}

void DEFINE(std::int32_t IDB, CharArg NAME, std::int32_t NVMAX, std::int32_t NT, std::int32_t NR,
            std::int32_t NC, std::int32_t MS, std::int32_t& LOC) {
  const StoreCall store_call;
  set_routine_name("DEFINE");
  if (!valid_database(IDB)) ERRMSG(IDB, NAME.view(), 0, 16);
  CHKDEF(IDB, NAME.view(), NT, MS, NR, NC);
  if (FINDAR(IDB, NAME) != 0) ERRMSG(IDB, NAME.view(), 0, 6);
  const std::int64_t nsize = array_words(NR, NC, NT, MS);

  // Every test comes before the store changes: the memory first, then the
  // reservation.
  const std::int64_t next = CTL.NEXT;
  const bool fits = next + nsize <= static_cast<std::int64_t>(CTL.TOP) - CTL.LDIR;
  // A version beyond the 4-byte range has no size an entry can hold, so it
  // cannot be file-only either.
  if (!fits && (CTL.OOC == 0 || nsize > INT32_MAX || CTL.TOP - CTL.NEXT < CTL.LDIR)) {
    ERRMSG(IDB, NAME.view(), 0, 11);
  }
  const bool reserves = NVMAX >= 1;
  // Out-of-core mode: the data stay in the file. An array without versions
  // would have neither memory nor file, so it gets no entry.
  if (!fits && !reserves) {
    LOC = 0;
    return;
  }
  std::int32_t endrec = 0, endoff = 0;
  if (reserves) {
    // A reservation needs the database's file.
    if (CTL.IOPEN[IDB] != 1) ERRMSG(IDB, NAME.view(), 0, 15);
    const std::int64_t words = static_cast<std::int64_t>(NVMAX) * nsize;
    const std::int64_t last = (static_cast<std::int64_t>(CTL.IRECN[IDB]) - 1) * CTL.LREC +
                              CTL.IOFFN[IDB] + words;  // linear index of the new next free word
    // The area and the directory that follows it at the close (with this
    // entry too) must keep within 4-byte sizes and record numbers.
    const std::int64_t last_record = (last - 1) / CTL.LREC + 1;
    if (words > INT32_MAX ||
        !directory_records_fit(last_record + 1, static_cast<std::int64_t>(CTL.NARR[IDB]) + 1)) {
      ERRMSG(IDB, NAME.view(), 0, 11);
    }
    FILPOS(words, CTL.IRECN[IDB], CTL.IOFFN[IDB], endrec, endoff);
  }
  if (fits) {
    LOC = CTL.NEXT;
    CTL.NARR[IDB] += 1;
    CTL.TOP -= CTL.LDIR;
    CTL.NEXT += static_cast<std::int32_t>(nsize);
  } else {
    // Out-of-core mode: a file-only entry.
    LOC = 0;
    CTL.NARR[IDB] += 1;
    CTL.TOP -= CTL.LDIR;
  }

  std::int32_t irec = 0, ioff = 0;
  if (reserves) {
    irec = CTL.IRECN[IDB];
    ioff = CTL.IOFFN[IDB];
    read_record(IDB, irec);
    for (std::int32_t w = ioff; w <= CTL.LREC; ++w) CTL.RBUF[w] = 0;
    write_record(IDB, irec);
    for (std::int32_t w = 1; w <= ioff; ++w) CTL.RBUF[w] = 0;
    for (std::int32_t r = irec + 1; r <= endrec; ++r) write_record(IDB, r);
    CTL.IRECN[IDB] = endrec;
    CTL.IOFFN[IDB] = endoff;
  }

  {
    std::int32_t* e = IW_ptr(CTL.TOP);
    std::int32_t INAME[4];
    NAMCOD(NAME, INAME);
    e[E_IDB] = IDB;
    for (int k = 0; k < 4; ++k) e[E_NAME + k] = INAME[k];
    e[E_NT] = NT;
    e[E_NR] = NR;
    e[E_NC] = NC;
    e[E_MS] = MS;
    e[E_NVMAX] = NVMAX;
    e[E_NVW] = 0;
    e[E_IREC] = irec;
    e[E_IOFF] = ioff;
    e[E_LOC] = LOC;
    e[E_NSIZE] = static_cast<std::int32_t>(nsize);
    e[E_NDROP] = 0;
  }
  CTL.SORTED = 0;
}

void LOCATE(std::int32_t IDB, CharArg NAME, std::int32_t& NT, std::int32_t& NR, std::int32_t& NC,
            std::int32_t& MS, std::int32_t& LOC) {
  const StoreCall store_call;
  set_routine_name("LOCATE");
  if (!valid_database(IDB)) ERRMSG(IDB, NAME.view(), 0, 16);
  std::int32_t e = FINDAR(IDB, NAME);
  if (e == 0) {
    LOC = 0;
    return;
  }
  NT = IW(e + E_NT);
  NR = IW(e + E_NR);
  NC = IW(e + E_NC);
  MS = IW(e + E_MS);
  LOC = IW(e + E_LOC);
  if (LOC <= 0) LOC = -IW(e + E_NVMAX);
}

void ATTRIB(std::int32_t IDB, CharArg NAME, std::int32_t& NVMAX, std::int32_t& NT,
            std::int32_t& NR, std::int32_t& NC, std::int32_t& MS, std::int32_t& LOC,
            std::int32_t& NVW, std::int32_t& IREC, std::int32_t& IOFF, std::int32_t& NSIZE,
            std::int32_t& NDROP) {
  const StoreCall store_call;
  set_routine_name("ATTRIB");
  LOC = 0;
  if (!valid_database(IDB)) ERRMSG(IDB, NAME.view(), 0, 16);
  if (CTL.IOPEN[IDB] == 0) ERRMSG(IDB, NAME.view(), 0, 15);
  std::int32_t e = FINDAR(IDB, NAME);
  if (e == 0) return;
  const EntryAttributes a = GETENT(e);
  NT = a.NT;
  NR = a.NR;
  NC = a.NC;
  MS = a.MS;
  NVMAX = a.NVMAX;
  NVW = a.NVW;
  IREC = a.IREC;
  IOFF = a.IOFF;
  LOC = a.LOC;
  NSIZE = a.NSIZE;
  NDROP = a.NDROP;
  if (LOC <= 0) LOC = -NVMAX;
}

void RENAME(std::int32_t IDB, CharArg OLDNAM, CharArg NEWNAM) {
  const StoreCall store_call;
  set_routine_name("RENAME");
  if (!valid_database(IDB)) ERRMSG(IDB, OLDNAM.view(), 0, 16);
  std::int32_t e = FINDAR(IDB, OLDNAM);
  if (e == 0) ERRMSG(IDB, OLDNAM.view(), 0, 8);
  if (FINDAR(IDB, NEWNAM) != 0) ERRMSG(IDB, NEWNAM.view(), 0, 18);
  std::int32_t INAME[4];
  NAMCOD(NEWNAM, INAME);
  for (int k = 0; k < 4; ++k) IW(e + E_NAME + k) = INAME[k];
  CTL.SORTED = 0;
}

std::int32_t INSPCT(std::int32_t IDB, CharArg NAME, std::string_view KEYWD) {
  const StoreCall store_call;
  set_routine_name("INSPCT");
  if (!valid_database(IDB)) ERRMSG(IDB, NAME.view(), 0, 16);
  if (CTL.IOPEN[IDB] == 0) ERRMSG(IDB, NAME.view(), 0, 15);
  std::int32_t e = FINDAR(IDB, NAME);
  if (e == 0) STOP("INSPCT");
  static constexpr struct {
    std::string_view keyword;
    EntryWord word;
  } kKeywords[] = {
      {"NT", E_NT},     {"NR", E_NR},     {"NC", E_NC},     {"MS", E_MS},
      {"NVMAX", E_NVMAX}, {"NVW", E_NVW},  {"IREC", E_IREC}, {"IOFF", E_IOFF},
      {"LOC", E_LOC},   {"NSIZE", E_NSIZE}, {"NDROP", E_NDROP},
  };
  for (const auto& k : kKeywords) {
    if (CharArg::padded_equal(KEYWD, k.keyword)) return IW(e + k.word);
  }
  return 0;
}

}  // namespace kov
