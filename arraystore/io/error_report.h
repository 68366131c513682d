// The fatal error report: every error the store detects ends here.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov {

inline constexpr int kMessageCount = 21;
inline constexpr int kMessageLength = 50;

// The message texts, numbered 1 to 21, each blank-padded to 50 characters.
std::string_view MSGTAB(int msgno);

// The report's closing of every open database, as DBCLOS of database 1
// with "SAVE" does. The databases' routines give it when a database is
// first opened (the report lies below them); until then no database is
// open, and the report closes the console units as that DBCLOS would.
using ReportClosing = void (*)();
void set_report_closing(ReportClosing closing);

// Writes the report on LOUT, closes every open database as DBCLOS of
// database 1 with "SAVE" does, and stops with "KOV ABORTED.". `NAME` blank
// (or empty) means no array, `IVER` 0 no version.
[[noreturn]] void ERRMSG(std::int32_t IDB, std::string_view NAME, std::int32_t IVER,
                         std::int32_t MSGNO);

}  // namespace kov
