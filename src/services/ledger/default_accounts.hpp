// Built-in accounts by default number. The postings name the accounts they
// post to by the four-character numbers of the built-in chart ("1100"
// receivables, "2200" sales tax payable ...); each number stands for a system
// role, so a renumbered built-in account is still found by its role, and a
// chart without the role falls back to the account with that number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::ledger {

// The system role a default number stands for (25 numbers); none otherwise.
std::optional<std::string_view> role_of_default_number(std::string_view number);

// Read-only resolution: the account holding the number's role, else the
// account numbered exactly `number`; NotFound "Account {number} not found".
// Changes nothing, also when the account found is retired. For reads
// (opening balances, reports, previews).
Result<std::int64_t> find_default_account_id(db::Database& db, std::string_view number);

// The resolution of a posting: as find_default_account_id, and a retired
// account found is reactivated (so a posting makes a hidden built-in account
// visible again). Call it only on the way to a posting, inside the posting's
// transaction, so that a refused posting also undoes the reactivation.
Result<std::int64_t> account_id_for_default_number(db::Database& db, std::string_view number);

}  // namespace qv::ledger
