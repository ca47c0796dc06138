// Check numbers of a bank account: the highest number used so far (the next
// number proposed is its value + 1, zero-padded to its width) and the test
// that a number is free before printing assigns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::banking {

struct HighestCheckNumber {
    std::uint64_t value = 0;
    std::size_t width = 0;  // length of the text that gave the value
    bool operator==(const HighestCheckNumber&) const = default;
};

// Among the texts that read as a whole unsigned decimal number (an optional
// leading "+", then only digits, within 64 bits), the greatest by value, then
// by text length: "0099", "100", "42" give (100, 3); "0100", "100" give
// (100, 4). None when no text counts ("", "+", "-7", "7a" never count).
std::optional<HighestCheckNumber> highest_check_number(const std::vector<std::string>& numbers);

// The next check number proposed for bank account `bank_account_id`: the
// highest_check_number among the account's payroll checks, the old numbers
// of its reissued paychecks, its bill payments by "check" (references
// trimmed) and the leading digits after "Check #" in its register checks'
// descriptions, plus one, zero-padded to that number's width (00099 -> 00100,
// 999 -> 1000). None when no number counts. Reads only; the four reads hold one lock.
Result<std::optional<std::string>> next_check_number(db::Database& db, std::int64_t bank_account_id);

// `value` + 1 in decimal, padded on the left with "0" to `width` characters.
std::string next_padded_number(std::uint64_t value, std::size_t width);

// True when `number` (trimmed) is already a check of bank account
// `bank_account_id`: a payroll check or the old number of a reissued paycheck
// (compared untrimmed), a bill payment by "check" or a vendor payment (their
// numbers trimmed), or another register entry than `journal_entry_id`.
Result<bool> check_number_in_use(db::Database& db, std::int64_t bank_account_id, std::string_view number,
                                 std::int64_t journal_entry_id);

}  // namespace qv::banking
