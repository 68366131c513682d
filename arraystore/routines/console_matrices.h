// A matrix entered element by element at the console, and printed there.
#pragma once

#include "arraystore/base/chars.h"
#include "arraystore/memory/store.h"

namespace kov {

void MATINP(I4 IDB, CharArg NAME);
void MATOUT(I4 IDB, CharArg NAME);

}  // namespace kov
