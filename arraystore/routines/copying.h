// Copying arrays, single versions and whole databases.
#pragma once

#include "arraystore/base/chars.h"
#include "arraystore/memory/store.h"

namespace kov {

void COPY(I4 IDB1, CharArg NAME1, I4 IDB2, CharArg NAME2);
void MOVE(I4 IDB1, CharArg NAME1, I4 IDB2, CharArg NAME2);
void MOVE1V(I4 IDB1, CharArg NAME1, I4 IV1, I4 IDB2, CharArg NAME2, I4 IV2);
void DBCOPY(I4 IDB1, I4 IDB2);

}  // namespace kov
