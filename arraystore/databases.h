// Opening and closing databases and their files.
#pragma once

#include "arraystore/chars.h"
#include "arraystore/store.h"

namespace kov {

void DBOPEN(I4 IDB, CharArg FNAME, CharArg STATUS);
void DBCLOS(I4 IDB, CharArg OPT);

}  // namespace kov
