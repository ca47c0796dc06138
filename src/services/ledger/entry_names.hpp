// A journal entry as the screens name it, for refusals that tell a person
// which entry they mean: its own number when a person gave it one ("1043",
// "ADJ-12"); else what it posts and its day ("Bill payment of Dec 10, 2026",
// "Bank transaction of Mar 1, 2024", "Journal entry of Dec 10, 2026" for a
// manual one). A number the program made (entry_numbers.hpp) is a key and is
// never said.
#pragma once

#include <string>
#include <string_view>

namespace qv::ledger {

// `source_type` as stored (empty for a manual entry); `entry_date`
// "YYYY-MM-DD" (another text is said as it is, an empty one leaves the day
// out).
std::string entry_name(std::string_view entry_number, std::string_view source_type, std::string_view entry_date);

// The name with what it is named by: "journal entry 1043" for a person's
// number, else "the entry Bill payment of Dec 10, 2026".
std::string entry_reference(std::string_view entry_number, std::string_view source_type, std::string_view entry_date);

}  // namespace qv::ledger
