#include "services/ledger/trial_balance.hpp"

#include <cmath>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/ledger/journal_entry_rows.hpp"

namespace qv::ledger {

Result<models::TrialBalanceSummary> compute_trial_balance(db::Database& db, std::string_view as_of_date) {
    models::TrialBalanceSummary out;
    out.as_of_date = std::string(as_of_date);
    {
        auto g = db::lock_connection(db);
        auto rows = repo::trial_balance_rows(g.conn(), as_of_date);
        if (!rows) return fail(rows.error());
        out.entries = std::move(*rows);
    }
    for (const auto& r : out.entries) {
        out.total_debits += r.debit_balance;
        out.total_credits += r.credit_balance;
    }
    out.is_balanced = std::fabs(out.total_debits - out.total_credits) < 0.01;
    return out;
}

}  // namespace qv::ledger
