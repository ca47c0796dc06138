/*
 * Splits the single net pay credit of a pay run's journal entry into separate credits on a bank
 * account, one per paycheck. A caller first finds the net pay line, then passes it to the move
 * functions, which take the split amounts off it and add a bank line for each. The lines are
 * changed in memory and written by one rewrite of the entry. The caller's NetPayLine carries the
 * credit still left from one call to the next, so the same object should be passed each time.
 */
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
#include "models/payroll/pay_run.hpp"

namespace qv::ledger {

// The line is recognised by its description and a credit above zero; if several match, the one
// with the lowest id is taken. No match gives an empty optional, which the move functions refuse
// with a message.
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

Result<std::vector<std::int64_t>> move_net_pay_to_bank_lines(db::Database& db, std::string_view /*pay_run_number*/,
                                                             std::string_view pay_date, std::int64_t journal_entry_id,
                                                             std::optional<NetPayLine>& line,
                                                             const std::vector<NetPaySplit>& splits,
                                                             std::int64_t bank_ledger_account_id) {
    const auto not_on_line = [&] {
        return fail(AppError::business_rule("The net pay of the " + models::pay_run_name(pay_date) +
                                            " isn't on the line checks are split from, so this check "
                                            "can't be posted on its own."));
    };
    // With nothing to split the call succeeds even without a line. It also guarantees that
    // splits.front() below exists.
    if (splits.empty()) return std::vector<std::int64_t>{};
    // The extra 0.005 forgives rounding noise in the doubles, less than a cent. Only the first
    // split is tested here; the loop tests each one against what is left by then.
    if (!line || line->gone || splits.front().net_pay > line->remaining_credit + 0.005) return not_on_line();
    // A reconciled line was matched as one amount, so it must not be broken up afterwards. This is
    // asked before the period check and is therefore the refusal named first when both apply.
    auto reconciled = banking::count_line_reconciliations(db, line->id);
    if (!reconciled) return fail(reconciled.error());
    if (*reconciled)
        return fail(AppError::validation("The net pay of the " + models::pay_run_name(pay_date) +
                                         " is already in a bank reconciliation as one amount, so it can't "
                                         "be split into separate checks now. Remove it from the reconciliation "
                                         "first."));
    if (auto s = ensure_open_period(db, pay_date, "printing paychecks for a pay run"); !s) return fail(s.error());

    auto entry = load_journal_entry(db, journal_entry_id);
    if (!entry) return fail(entry.error());
    const std::int64_t net_line_id = line->id;
    const auto stored_line = [&] {
        return std::find_if(entry->lines.begin(), entry->lines.end(),
                            [&](const models::JournalEntryLine& l) { return l.id == net_line_id; });
    };
    // The entry is loaded afresh, so the line found earlier may no longer be on it.
    if (stored_line() == entry->lines.end()) return not_on_line();
    // Starts from the highest order in use, so the bank lines land after the existing ones: with
    // orders up to 4, two splits get 5 and 6.
    std::int32_t next_order = 0;
    for (const auto& l : entry->lines) next_order = std::max(next_order, l.line_order);
    // The same arithmetic, split by split, as one call each: the credit left
    // is rounded after every split, and a split that leaves under half a
    // cent takes the whole rest and removes the line.
    NetPayLine after = *line;
    // With a credit of 1000.00 and splits of 400.00 and 600.00, the first leaves 600.00 on the
    // line, and the second leaves 0, so the line is removed and its stored 600.00 moves.
    for (const auto& split : splits) {
        // The `gone` test must come first: once the line is erased, stored_line() gives the end
        // iterator, which must not be read.
        if (after.gone || split.net_pay > after.remaining_credit + 0.005) return not_on_line();
        // Looked up again for each split, because the push_back at the end of the loop can move
        // the lines and leave an older iterator dangling.
        auto stored = stored_line();
        const double left = round_cents(stored->credit_amount - split.net_pay);
        double moved = round_cents(split.net_pay);
        if (std::abs(left) < 0.005) {
            // Takes the stored credit and not the split's figure, so total credits stay the same
            // to the last fraction when the line goes.
            moved = stored->credit_amount;
            entry->lines.erase(stored);
            after.remaining_credit = 0.0;
            after.gone = true;
        } else {
            stored->credit_amount = left;
            after.remaining_credit = left;
        }
        models::JournalEntryLine bank_line;
        bank_line.account_id = bank_ledger_account_id;
        bank_line.description = split.description;
        bank_line.credit_amount = moved;
        bank_line.line_order = ++next_order;
        entry->lines.push_back(std::move(bank_line));
    }
    if (auto w = rewrite_journal_entry(db, *entry); !w) return fail(w.error());

    // The new lines were inserted last, in order: the entry's highest ids.
    auto g = db::lock_connection(db);
    // Descending order with the limit picks out just the new lines, and the reverse below restores
    // the order of the splits: 57, 56 becomes 56, 57, so ids[i] belongs to splits[i].
    auto ids = g->query_all("SELECT id FROM journal_entry_lines WHERE journal_entry_id = ?1 ORDER BY id DESC LIMIT ?2",
                            [](const db::Stmt& st) { return rows::read_integer(st, 0); }, journal_entry_id,
                            static_cast<std::int64_t>(splits.size()));
    if (!ids) return fail(AppError::from_sqlite(ids.error()));
    if (ids->size() != splits.size()) return not_on_line();
    std::reverse(ids->begin(), ids->end());
    // The caller's line is updated only after the write and the id lookup succeeded; on each
    // refusal above it keeps its old value.
    line = after;
    return std::move(*ids);
}

Result<std::int64_t> move_net_pay_to_bank_line(db::Database& db, std::string_view pay_run_number,
                                               std::string_view pay_date, std::int64_t journal_entry_id,
                                               std::optional<NetPayLine>& line, double net_pay,
                                               std::string_view description, std::int64_t bank_ledger_account_id) {
    auto ids = move_net_pay_to_bank_lines(db, pay_run_number, pay_date, journal_entry_id, line,
                                          {NetPaySplit{net_pay, std::string(description)}}, bank_ledger_account_id);
    if (!ids) return fail(ids.error());
    // One split went in and the id count was checked against it, so front() exists.
    return ids->front();
}

}  // namespace qv::ledger
