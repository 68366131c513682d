// Opening and closing databases and their files.
#pragma once

#include "arraystore/base/chars.h"
#include "arraystore/memory/store.h"

namespace kov {

void DBOPEN(I4 IDB, CharArg FNAME, CharArg STATUS);
void DBCLOS(I4 IDB, CharArg OPT);

}  // namespace kov
