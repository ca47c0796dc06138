#include "services/ledger/trial_balance.hpp"

#include <cstdint>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/ledger/journal_entry_rows.hpp"
#include "util/money.hpp"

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
    std::int64_t debits = 0;
    std::int64_t credits = 0;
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
