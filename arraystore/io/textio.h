// Text input and output, as a program uses it: the values and units of the
// text statements, layouts, formatted and list-directed records, the text
// file unit, the console, and the ways a program stops.
//
// Every failure of a statement that nothing handles ends the program through
// `io_failure`: a message on standard error and exit code 1, no database
// closed. A keyboard or text-file line longer than kLineLimitBytes (4 MiB,
// line_reader.h) is such a failure. An allocation of the store that fails
// ends the program the same way, and so does a failed final write at the
// return from main (program_end.h tells the steps of every end).
#pragma once

#include "arraystore/io/console.h"
#include "arraystore/io/formatted.h"
#include "arraystore/io/layout.h"
#include "arraystore/io/list_directed.h"
#include "arraystore/io/program_end.h"
#include "arraystore/io/text_file.h"
#include "arraystore/io/text_items.h"
