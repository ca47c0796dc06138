// Readers of the financial statements beyond the balance function
// (repo::account_totals): the fiscal-year start month, the entity type, accounts by system
// role or number, the count of posted adjusting entries, the accounts that
// hold accumulated depreciation, and location names. Each runs on the
// caller's connection with the connection lock held by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// The company's fiscal-year start month clamped to 1..12; 1 when the row or
// the value is missing or unreadable (never fails).
int read_fiscal_year_start_month(db::Connection& conn);

// The company's entity type as stored; "sole_proprietorship" when the row or
// the value is missing or unreadable (never fails).
std::string read_entity_type(db::Connection& conn);

// An account's number and name as a statement shows them.
struct StatementAccount {
    std::string account_number;
    std::string account_name;
};

// The account holding `role`, else the account numbered `number`, else
// {number, name} themselves (never fails: a failing read falls back too).
// Retired accounts count.
StatementAccount account_for_role_or_number(db::Connection& conn, std::string_view role, std::string_view number,
                                            std::string_view name);

// Journal entries with is_adjusting = 1 and is_posted = 1 dated from
// `from_date` through `through_date` (text comparison).
Result<std::int64_t> count_posted_adjusting_entries(db::Connection& conn, std::string_view from_date,
                                                    std::string_view through_date);

// Ids of the accounts of type 4 (fixed assets) that hold accumulated
// depreciation: the accumulated account of a fixed asset, the account
// numbered "1510", or one whose lower-cased name contains "accumulated
// depreciation" or "accumulated amortization".
Result<std::unordered_set<std::int64_t>> read_accumulated_depreciation_accounts(db::Connection& conn);

// Ids of the accounts (active or retired) of type `type_id`, in id order.
Result<std::vector<std::int64_t>> read_account_ids_of_type(db::Connection& conn, std::int64_t type_id);

// Every account's type id by account number.
Result<std::unordered_map<std::string, std::int64_t>> read_account_type_ids(db::Connection& conn);

// Every location's name by id.
Result<std::unordered_map<std::int64_t, std::string>> read_location_names(db::Connection& conn);

}  // namespace qv::repo
