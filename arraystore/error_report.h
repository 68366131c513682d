// The fatal error report: every error the store detects ends here.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov {

inline constexpr int kMessageCount = 21;
inline constexpr int kMessageLength = 50;

// The message texts, numbered 1 to 21, each blank-padded to 50 characters.
std::string_view MSGTAB(int msgno);

// Writes the report on LOUT, closes every open database as DBCLOS of
// database 1 with "SAVE" does, and stops with "KOV ABORTED.". `NAME` blank
// (or empty) means no array, `IVER` 0 no version.
[[noreturn]] void ERRMSG(std::int32_t IDB, std::string_view NAME, std::int32_t IVER,
                         std::int32_t MSGNO);

}  // namespace kov
