// Database files: positions, record transfers through RBUF, the header and
// the directory records, and the clock that stamps them.
//
// Every transfer moves one whole 512-byte record between the file of a
// database and RBUF, or 128 words the caller names, at the record's offset;
// nothing is cached, so the file always holds what the last completed
// transfer left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arraystore/memory/store.h"

namespace kov {

// The position NW words after (IREC, IOFF).
void FILPOS(std::int64_t NW, std::int32_t IREC, std::int32_t IOFF, std::int32_t& NEWREC,
            std::int32_t& NEWOFF);

// Whether a directory of n entries from record DIRREC on (n div 8 + 1
// records) ends at or before the largest record number.
bool directory_records_fit(std::int64_t DIRREC, std::int64_t n);

// Loads the NARR(IDB) entries from record DIRREC on, ahead of the entries
// already in the directory (error 11 when they do not fit). A file too short
// to hold them is refused: false, with the reason, and the directory as it was.
bool RDDIR(std::int32_t IDB, std::int32_t DIRREC, std::string& refusal);
// Writes the header and directory records of database IDB.
void WRDIR(std::int32_t IDB);
// The current date and time.
void DATTIM(DateTime& IDT);

// Record transfers of database IDB's file through RBUF.
void read_record(std::int32_t IDB, std::int32_t rec);
// As read_record, but false when the file ends before the record does; the
// words may then be partly overwritten.
bool read_record_if_present(std::int32_t IDB, std::int32_t rec);
void write_record(std::int32_t IDB, std::int32_t rec);
// The same transfers between the file and the 128 words at `words`.
void read_record(std::int32_t IDB, std::int32_t rec, std::int32_t* words);
bool read_record_if_present(std::int32_t IDB, std::int32_t rec, std::int32_t* words);
void write_record(std::int32_t IDB, std::int32_t rec, const std::int32_t* words);

// Connects database IDB's unit to a file; `create` makes it when missing.
// False when it cannot be opened, with errno telling why (the caller decides
// what that means).
bool connect_database_file(std::int32_t IDB, std::string_view fname, bool create);
// Whether the named file can be opened as an existing file.
bool database_file_exists(std::string_view fname);
// Disconnects database IDB's unit; deletes the file when `remove_file`.
void disconnect_database_file(std::int32_t IDB, bool remove_file);

// ---- seams for tests -------------------------------------------------------
using Clock = void (*)(DateTime&);
void set_clock(Clock clock);  // nullptr: the system clock
// Forgets every connected database file (closes the descriptors).
void reset_database_units();

}  // namespace kov
