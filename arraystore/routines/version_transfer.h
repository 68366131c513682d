// Versions moved between the database file and the working memory (GET,
// SAVE) or an array of the caller (FETCH, STORE).
#pragma once

#include "arraystore/base/chars.h"
#include "arraystore/memory/store.h"

namespace kov {

void GET(I4 IDB, CharArg NAME, I4 IVER, I4& LOC);
void SAVE(I4 IDB, CharArg NAME, I4 IVER);
void FETCH(I4 IDB, CharArg NAME, I4 IVER, I4* X);
void STORE(I4 IDB, CharArg NAME, I4 IVER, const I4* X);

}  // namespace kov
