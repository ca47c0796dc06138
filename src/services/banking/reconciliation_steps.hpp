// Steps shared by the reconciliation reads and changes. Internal to
// src/services/banking; each runs on the caller's connection under its lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}
namespace qv::models {
struct BankReconciliation;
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

// The account's opening balance as far as `rec` begins from it: the lines of
// the opening-balance entry on the bank's ledger account that are items of
// `rec`, and, while `rec` is a draft, those dated on or before its statement
// date that are items of no reconciliation. They are the balance the statement
// begins from, never lines to tick; finalizing makes the uncleared ones items
// of `rec`, so they are counted once along the chain.
struct OpeningPart {
    double amount = 0.0;                  // debit minus credit, unrounded
    std::vector<std::int64_t> line_ids;   // journal_entry_lines ids
};
Result<OpeningPart> opening_part(db::Connection& c, const models::BankReconciliation& rec);

// Makes the lines of the bank's ledger account whose entries the bank feed
// confirmed (an imported line of this bank account marked reconciled and
// matched to the entry, posted by the bank on or before `statement_date`)
// items of the new draft `rec_id`; lines dated after the statement date or
// already cleared in a reconciliation are left alone.
Status clear_feed_reconciled(db::Connection& c, std::int64_t rec_id, std::int64_t bank_account_id,
                             std::int64_t ledger, const std::string& statement_date);

}  // namespace qv::banking::detail
