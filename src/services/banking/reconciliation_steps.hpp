// Steps shared by the reconciliation reads and changes. Internal to
// src/services/banking; each runs on the caller's connection under its lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::banking::detail {

struct LastFinalized {
    std::int64_t id = 0;
    std::string statement_date;
    double ending_balance = 0.0;
};

// The account's last finalized reconciliation (statement date DESC, id DESC);
// none when there is none or the read fails.
std::optional<LastFinalized> last_finalized(db::Connection& c, std::int64_t bank_account_id);

// The number of drafts of the account.
Result<std::int64_t> draft_count(db::Connection& c, std::int64_t bank_account_id);

// The ledger account of the bank account; NotFound "bank account {id} not found".
Result<std::int64_t> reconciliation_ledger_account(db::Connection& c, std::int64_t bank_account_id);

}  // namespace qv::banking::detail
