// The directory listing's date-time text (DIRLST and NUMSTR are public, in
// arraystore.h).
#pragma once

#include "arraystore/chars.h"
#include "arraystore/store.h"

namespace kov {

// The 12-hour text of a date and time, e.g. "07:05:09 PM, MAY  7, 2026",
// built into DTSTR and blank-filled to its length.
void DTTEXT(const DateTime& IDT, CharArg DTSTR);

}  // namespace kov
