/*
 * Reads the account totals, turns them into rows and adds up both columns. Only the read happens
 * under the connection lock; rounding and adding work on the function's own rows afterwards.
 */
#include "services/ledger/trial_balance.hpp"

#include <cstdint>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/ledger/journal_entry_rows.hpp"
#include "util/money.hpp"

namespace qv::ledger {

Result<models::TrialBalanceSummary> compute_trial_balance(db::Database& db, std::string_view as_of_date) {
    models::TrialBalanceSummary out;
    out.as_of_date = std::string(as_of_date);
    {
        auto g = db::lock_connection(db);
        auto totals = repo::account_totals(g.conn(), std::nullopt, as_of_date);
        if (!totals) return fail(totals.error());
        for (auto& t : *totals) {
            // Accounts whose lines hold no positive debit or credit sum are left out.
            if (!(t.debit_total > 0.0 || t.credit_total > 0.0)) continue;
            // The names are moved out of the totals, which are not used again after this loop.
            out.entries.push_back(repo::trial_balance_row(std::move(t.account_number), std::move(t.account_name),
                                                          t.normal_balance, t.debit_total, t.credit_total));
        }
    }
    std::int64_t debits = 0;
    std::int64_t credits = 0;
    // Each row is rounded before it is added, so the totals are the sums of the rows as returned:
    // 10.004 and 5.004 give 10.00 + 5.00 = 15.00, not 15.01.
    for (auto& r : out.entries) {
        r.debit_balance = round_cents(r.debit_balance);
        r.credit_balance = round_cents(r.credit_balance);
        debits += to_cents(r.debit_balance);
        credits += to_cents(r.credit_balance);
    }
    out.total_debits = from_cents(debits);
    out.total_credits = from_cents(credits);
    out.is_balanced = debits == credits;
    return out;
}

}  // namespace qv::ledger
