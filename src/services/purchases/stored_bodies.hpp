// Storage halves of the purchases area that other areas' services run inside
// their own transaction, after their checks and before their audit rows:
// saving the 1099 account choice and storing a new bill.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Bill;
}

namespace qv::purchases {

// Replaces the 1099 choice: every id must name an account (NotFound "account
// {id} not found", before anything is written); then the settings row
// ("all" or "selected") and the chosen accounts.
Status save_form_1099_accounts_tx(db::Database& db, std::string_view counts, std::span<const std::int64_t> account_ids);

// Stores a new bill with its lines, posts it (not when void or of zero total)
// and receives its stock; gives the new id.
Result<std::int64_t> create_bill_body(db::Database& db, const models::Bill& bill);

}  // namespace qv::purchases
