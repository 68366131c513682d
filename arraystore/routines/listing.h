// The directory listing, its date-time text and the two-digit page number.
#pragma once

#include "arraystore/base/chars.h"
#include "arraystore/memory/store.h"

namespace kov {

// Directory listing.
void DIRLST(I4 IU);

// The two-digit text of 0 to 99; any other number stops the program.
Chars<2> NUMSTR(I4 N);

// The 12-hour text of a date and time, e.g. "07:05:09 PM, MAY  7, 2026",
// built into DTSTR and blank-filled to its length.
void DTTEXT(const DateTime& IDT, CharArg DTSTR);

}  // namespace kov
