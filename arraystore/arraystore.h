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
// Each test sits beside the code it tests and may set its case up through
// any layer; testing/ holds the tests' own support.
#pragma once

#include "arraystore/base/chars.h"
#include "arraystore/base/words.h"
#include "arraystore/io/textio.h"
#include "arraystore/memory/store.h"
#include "arraystore/routines/console_matrices.h"
#include "arraystore/routines/copying.h"
#include "arraystore/routines/databases.h"
#include "arraystore/routines/definition.h"
#include "arraystore/routines/listing.h"
#include "arraystore/routines/release.h"
#include "arraystore/routines/text_conversion.h"
#include "arraystore/routines/version_transfer.h"
