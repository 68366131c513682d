// The array store library: named matrices in one working memory of 4-byte
// words, their versions in database files of 512-byte records, text export
// and import, console entry and printing of matrices, and a directory listing.
//
// Every error the store detects ends the program with a report; no routine
// returns a status. Integer arguments are 4-byte values; character arguments
// are writable fixed-length strings (CharArg) that the store may upper-case in
// place. A program defines its working memory with KOV_PROGRAM_POOL(words),
// stores MAXMEM, and opens database 1 with its first call.
#pragma once

#include <cstdint>
#include <string_view>

#include "arraystore/chars.h"
#include "arraystore/store.h"
#include "arraystore/textio.h"
#include "arraystore/words.h"

namespace kov {

using I4 = std::int32_t;

// Definition and lookup.
void DEFINE(I4 IDB, CharArg NAME, I4 NVMAX, I4 NT, I4 NR, I4 NC, I4 MS, I4& LOC);
void LOCATE(I4 IDB, CharArg NAME, I4& NT, I4& NR, I4& NC, I4& MS, I4& LOC);
void ATTRIB(I4 IDB, CharArg NAME, I4& NVMAX, I4& NT, I4& NR, I4& NC, I4& MS, I4& LOC, I4& NVW,
            I4& IREC, I4& IOFF, I4& NSIZE, I4& NDROP);
void RENAME(I4 IDB, CharArg OLDNAM, CharArg NEWNAM);
I4 INSPCT(I4 IDB, CharArg NAME, std::string_view KEYWD);

// Release.
void DELETE(I4 IDB, CharArg NAME);
void DELALL(I4 IDB);
void REMOVE(I4 IDB, CharArg NAME);

// Versions.
void GET(I4 IDB, CharArg NAME, I4 IVER, I4& LOC);
void SAVE(I4 IDB, CharArg NAME, I4 IVER);
void FETCH(I4 IDB, CharArg NAME, I4 IVER, I4* X);
void STORE(I4 IDB, CharArg NAME, I4 IVER, const I4* X);

// Copying.
void COPY(I4 IDB1, CharArg NAME1, I4 IDB2, CharArg NAME2);
void MOVE(I4 IDB1, CharArg NAME1, I4 IDB2, CharArg NAME2);
void MOVE1V(I4 IDB1, CharArg NAME1, I4 IV1, I4 IDB2, CharArg NAME2, I4 IV2);
void DBCOPY(I4 IDB1, I4 IDB2);

// Databases.
void DBOPEN(I4 IDB, CharArg FNAME, CharArg STATUS);
void DBCLOS(I4 IDB, CharArg OPT);

// Directory and working memory (SORTDR, SETOOC, MEMUSE: store.h).
void DIRLST(I4 IU);

// Text conversion.
void DB2TXT(I4 IDB, std::string_view TXTFIL);
void TXT2DB(std::string_view TXTFIL, I4 IDB);

// Console matrices.
void MATINP(I4 IDB, CharArg NAME);
void MATOUT(I4 IDB, CharArg NAME);

// The two-digit text of 0 to 99; any other number stops the program.
Chars<2> NUMSTR(I4 N);

}  // namespace kov
