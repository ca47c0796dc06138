// Reads back the description that the bank register writes for an entry:
// a label ("Deposit", "Withdrawal", "Check", "Transfer out", "Transfer in",
// "Transfer"), then optionally " #" and a check number, then optionally
// " — " (space, em dash, space) and a payee, then optionally " (memo)" at the
// very end. A pure function of its text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::banking {

struct ParsedRegisterDescription {
    // "deposit", "withdrawal", "check", "transfer" or "transfer_in"; none when
    // the text does not start with a label followed by its end or a space.
    std::optional<std::string> entry_type;
    std::optional<std::string> check_number;  // trimmed; none when empty
    std::optional<std::string> payee;         // trimmed; none when empty
    std::optional<std::string> memo;          // as written; none when empty
};

// Never fails: a text without a label gives all parts empty.
ParsedRegisterDescription parse_register_description(std::string_view text);

}  // namespace qv::banking
