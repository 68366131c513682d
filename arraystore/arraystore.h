// The array store library: named matrices in one working memory of 4-byte
// words, their versions in database files of 512-byte records, text export
// and import, console entry and printing of matrices, and a directory listing.
//
// Every error the store detects ends the program with a report; no routine
// returns a status. Integer arguments are 4-byte values; character arguments
// are writable fixed-length strings (CharArg) that the store may upper-case in
// place. A program defines its working memory with KOV_PROGRAM_POOL(words),
// stores MAXMEM, and opens database 1 with its first call.
//
// This is the one header a program includes. The library is built in layers,
// each a folder whose files use only their own folder and those below it:
//   routines/  the routines a program calls: databases, definition and
//              lookup, release, versions, copying, the listing, text
//              conversion, console matrices;
//   files/     database files: their format, record transfers, versions;
//   io/        text input and output: layouts, formatted and list-directed
//              records, the text file, the console, the error report, and
//              the program's start and end;
//   memory/    the working memory and its directory;
//   base/      words and characters, and the thin file layer.
#pragma once

#include "arraystore/chars.h"
#include "arraystore/console_matrices.h"
#include "arraystore/copying.h"
#include "arraystore/databases.h"
#include "arraystore/definition.h"
#include "arraystore/listing.h"
#include "arraystore/release.h"
#include "arraystore/store.h"
#include "arraystore/text_conversion.h"
#include "arraystore/textio.h"
#include "arraystore/version_transfer.h"
#include "arraystore/words.h"
