#include "services/ledger/net_pay_split.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/banking/bank_reconciliation.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "services/ledger/period_guard.hpp"
#include "util/money.hpp"

namespace qv::ledger {

Result<std::optional<NetPayLine>> find_net_pay_line(db::Database& db, std::int64_t journal_entry_id,
                                                    std::string_view description) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_optional(
        "SELECT id, account_id, credit_amount FROM journal_entry_lines WHERE journal_entry_id = ?1 AND "
        "description = ?2 AND credit_amount > 0 ORDER BY id LIMIT 1",
        [](const db::Stmt& st) -> DbResult<NetPayLine> {
            rows::RowReader r(st);
            NetPayLine l;
            l.id = r.integer(0);
            l.account_id = r.integer(1);
            l.remaining_credit = r.real(2);
            return r.finish(std::move(l));
        },
        journal_entry_id, description));
}

Result<std::int64_t> move_net_pay_to_bank_line(db::Database& db, std::string_view pay_run_number,
                                               std::string_view pay_date, std::int64_t journal_entry_id,
                                               std::optional<NetPayLine>& line, double net_pay,
                                               std::string_view description, std::int64_t bank_ledger_account_id) {
    const auto not_on_line = [&] {
        return fail(AppError::business_rule("Pay run " + std::string(pay_run_number) +
                                            "'s net pay isn't on the line checks are split from, so this check "
                                            "can't be posted on its own."));
    };
    if (!line || line->gone || net_pay > line->remaining_credit + 0.005) return not_on_line();
    auto reconciled = banking::count_line_reconciliations(db, line->id);
    if (!reconciled) return fail(reconciled.error());
    if (*reconciled)
        return fail(AppError::validation("Pay run " + std::string(pay_run_number) +
                                         "'s net pay is already in a bank reconciliation as one amount, so it can't "
                                         "be split into separate checks now. Remove it from the reconciliation "
                                         "first."));
    if (auto s = ensure_open_period(db, pay_date, "printing paychecks for a pay run"); !s) return fail(s.error());

    auto entry = load_journal_entry(db, journal_entry_id);
    if (!entry) return fail(entry.error());
    auto stored = std::find_if(entry->lines.begin(), entry->lines.end(),
                               [&](const models::JournalEntryLine& l) { return l.id == line->id; });
    if (stored == entry->lines.end()) return not_on_line();
    const double left = round_cents(stored->credit_amount - net_pay);
    double moved = round_cents(net_pay);
    std::int32_t next_order = 0;
    for (const auto& l : entry->lines) next_order = std::max(next_order, l.line_order);
    if (std::abs(left) < 0.005) {
        moved = stored->credit_amount;
        entry->lines.erase(stored);
    } else {
        stored->credit_amount = left;
    }
    models::JournalEntryLine bank_line;
    bank_line.account_id = bank_ledger_account_id;
    bank_line.description = std::string(description);
    bank_line.credit_amount = moved;
    bank_line.line_order = next_order + 1;
    entry->lines.push_back(std::move(bank_line));
    if (auto w = rewrite_journal_entry(db, *entry); !w) return fail(w.error());

    auto g = db::lock_connection(db);
    auto id = g->query_row("SELECT MAX(id) FROM journal_entry_lines WHERE journal_entry_id = ?1",
                           [](const db::Stmt& st) { return rows::read_integer(st, 0); }, journal_entry_id);
    if (!id) return fail(AppError::from_sqlite(id.error()));
    if (std::abs(left) < 0.005) {
        line->remaining_credit = 0.0;
        line->gone = true;
    } else {
        line->remaining_credit = left;
    }
    return *id;
}

}  // namespace qv::ledger
