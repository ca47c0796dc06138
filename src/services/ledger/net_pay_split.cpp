#include "services/ledger/net_pay_split.hpp"

#include <cmath>
#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_reconciliation.hpp"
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

Result<std::int64_t> split_check_line(db::Database& db, std::string_view pay_run_number, std::string_view pay_date,
                                      std::int64_t journal_entry_id, std::optional<NetPayLine>& line, double net_pay,
                                      std::string_view description, std::int64_t bank_ledger_account_id) {
    if (!line || line->gone || net_pay > line->remaining_credit + 0.005)
        return fail(AppError::business_rule("Pay run " + std::string(pay_run_number) +
                                            "'s net pay isn't on the line checks are split from, so this check "
                                            "can't be posted on its own."));
    auto reconciled = banking::count_line_reconciliations(db, line->id);
    if (!reconciled) return fail(reconciled.error());
    if (*reconciled)
        return fail(AppError::validation("Pay run " + std::string(pay_run_number) +
                                         "'s net pay is already in a bank reconciliation as one amount, so it can't "
                                         "be split into separate checks now. Remove it from the reconciliation "
                                         "first."));
    if (auto s = ensure_open_period(db, pay_date, "printing paychecks for a pay run"); !s) return fail(s.error());

    auto g = db::lock_connection(db);
    const auto db_fail = [](const DbError& e) { return fail(AppError::from_sqlite(e)); };
    const double left = round_cents(line->remaining_credit - net_pay);
    double moved = round_cents(net_pay);
    if (std::abs(left) < 0.005) {
        moved = line->remaining_credit;
        if (auto d = g->execute("DELETE FROM journal_entry_lines WHERE id = ?1", line->id); !d) return db_fail(d.error());
        line->remaining_credit = 0.0;
        line->gone = true;
    } else {
        if (auto u = g->execute("UPDATE journal_entry_lines SET credit_amount = ?1 WHERE id = ?2", left, line->id); !u)
            return db_fail(u.error());
        line->remaining_credit = left;
    }
    if (auto u = g->execute(
            "UPDATE accounts SET current_balance = current_balance + ?1, updated_at = datetime('now') WHERE id = ?2",
            moved, line->account_id);
        !u)
        return db_fail(u.error());
    auto order = g->query_row("SELECT COALESCE(MAX(line_order), 0) + 1 FROM journal_entry_lines "
                              "WHERE journal_entry_id = ?1",
                              [](const db::Stmt& st) { return rows::read_integer(st, 0); }, journal_entry_id);
    if (!order) return db_fail(order.error());
    if (auto i = g->execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, description, "
                            "debit_amount, credit_amount, line_order) VALUES (?1, ?2, ?3, 0, ?4, ?5)",
                            journal_entry_id, bank_ledger_account_id, description, moved, *order);
        !i)
        return db_fail(i.error());
    const std::int64_t new_line = g->last_insert_rowid();
    if (auto u = g->execute(
            "UPDATE accounts SET current_balance = current_balance - ?1, updated_at = datetime('now') WHERE id = ?2",
            moved, bank_ledger_account_id);
        !u)
        return db_fail(u.error());
    return new_line;
}

}  // namespace qv::ledger
