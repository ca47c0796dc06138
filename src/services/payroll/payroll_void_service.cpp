/*
 * Takes back posted payroll, a whole run or one paycheck of it, by posting a reversing entry and
 * marking rows rather than deleting them. Both paths first run their refusals and prepare the
 * reversal lines, then make all their writes in one transaction: entry, time off, run rows, audit.
 * A paycheck void moves the paycheck to a new run with status void, linked to the original by
 * voids_run_id and to its reversal by void_journal_entry_id. A later void of the whole run follows
 * those links, and the reversal rows in the time-off ledger, so that nothing is taken back twice.
 */
#include "services/payroll/payroll_void_service.hpp"

#include <cmath>
#include <string>
#include <tuple>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/payroll/payroll_item_store.hpp"
#include "repositories/payroll/pto_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/ledger/posting_keys.hpp"
#include "services/payroll/payroll_journal.hpp"
#include "services/payroll/pto_ledger.hpp"
#include "util/dates.hpp"
#include "util/unicode_space.hpp"
#include "models/payroll/pay_run.hpp"

namespace qv::payroll {

namespace {

// Reads the first column; shared by the queries here that return ids or counts.
DbResult<std::int64_t> void_svc_int(const db::Stmt& st) { return rows::read_integer(st, 0); }

// The ids of the lines of every reissue entry of the run's paychecks.
Result<std::vector<std::int64_t>> void_svc_reissue_line_ids(db::Database& db, std::int64_t pay_run_id) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_all(
        "SELECT jel.id FROM paycheck_reissues r JOIN payroll_items pi ON pi.id = r.payroll_item_id "
        "JOIN journal_entry_lines jel ON jel.journal_entry_id = r.journal_entry_id WHERE pi.pay_run_id = ?1",
        void_svc_int, pay_run_id));
}

// The reversing entries of the run's paycheck voids, in row order.
Result<std::vector<std::int64_t>> void_svc_paycheck_void_entries(db::Database& db, std::int64_t pay_run_id) {
    auto g = db::lock_connection(db);
    // The link is written by void_paycheck when it creates the run that holds a voided paycheck.
    return rows::mapped(g->query_all(
        "SELECT void_journal_entry_id FROM pay_runs WHERE voids_run_id = ?1 AND void_journal_entry_id IS NOT NULL",
        void_svc_int, pay_run_id));
}

std::string void_svc_trimmed(std::string_view reason) { return std::string(util::trim_unicode_space(reason)); }

void void_svc_audit(db::Database& db, std::string_view table, std::int64_t id, json::Value old_values,
                    json::Value new_values) {
    (void)ledger::write_audit_log(db, table, id, ledger::kAuditUpdate, json::write(old_values),
                                  json::write(new_values));
}

// The check line a printed or reissued paycheck carries: (id, account, description).
Result<std::optional<std::tuple<std::int64_t, std::int64_t, std::string>>> void_svc_check_line(
    db::Database& db, std::int64_t payroll_item_id) {
    auto g = db::lock_connection(db);
    // The inner join gives no row when the paycheck has no check line. void_paycheck takes that to
    // mean that the pay went out in the run's common net pay line.
    return rows::mapped(g->query_optional(
        "SELECT jel.id, jel.account_id, COALESCE(jel.description, '') FROM payroll_items pi "
        "JOIN journal_entry_lines jel ON jel.id = pi.check_line_id WHERE pi.id = ?1",
        [](const db::Stmt& st) -> DbResult<std::tuple<std::int64_t, std::int64_t, std::string>> {
            rows::RowReader r(st);
            std::tuple<std::int64_t, std::int64_t, std::string> t{r.integer(0), r.integer(1), r.text(2)};
            return r.finish(std::move(t));
        },
        payroll_item_id));
}

}  // namespace

Result<models::PayRun> load_run_for_void(db::Database& db, std::int64_t pay_run_id) {
    auto run = repo::load_pay_run(db, pay_run_id);
    if (!run) return run;
    // Tested apart from the next case so that a void run gets its own message. The runs that
    // void_paycheck creates have this status too, so they cannot be voided again.
    if (run->status == models::PayRunStatus::Void)
        return fail(AppError::business_rule("This pay run is already void."));
    if (run->status != models::PayRunStatus::Processed)
        return fail(
            AppError::business_rule("Only a processed pay run can be voided. A draft can simply be deleted."));
    return run;
}

// Stops at the first line found in a finalized reconciliation; other reconciliations do not count,
// and an empty list answers false without a query.
Result<bool> cleared_in_finalized_reconciliation(db::Database& db, const std::vector<std::int64_t>& line_ids) {
    auto g = db::lock_connection(db);
    for (const auto id : line_ids) {
        auto n = g->query_row(
            "SELECT COUNT(*) FROM bank_reconciliation_items bri JOIN bank_reconciliations br ON "
            "br.id = bri.reconciliation_id WHERE bri.journal_entry_line_id = ?1 AND br.status = 'finalized'",
            void_svc_int, id);
        if (!n) return fail(AppError::from_sqlite(n.error()));
        if (*n > 0) return true;
    }
    return false;
}

// Returns the date to post the void on and a note for its texts. In an open period that is the pay
// date and no note; if the pay date is closed, the void is posted today and the note keeps the
// real pay date visible.
Result<std::pair<std::string, std::optional<std::string>>> void_posting_date(db::Database& db,
                                                                             std::string_view pay_date) {
    auto g = db::lock_connection(db);
    auto closed = ledger::read_period_closed_through(g.conn());
    if (!closed) return fail(closed.error());
    if (ledger::date_is_closed(pay_date, *closed))
        return std::pair{dates::local_today(),
                         std::optional<std::string>(" (paid " + dates::display_date(pay_date) + ", in a closed period)")};
    return std::pair{std::string(pay_date), std::optional<std::string>{}};
}

Result<std::int64_t> post_void_entry(db::Database& db, std::string_view date, std::string_view description,
                                     std::string_view source_type, std::int64_t source_id,
                                     std::vector<models::JournalEntryLine> lines) {
    // The lines may come from several entries put one after the other, so they are numbered afresh
    // from 1.
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].line_order = static_cast<std::int32_t>(i + 1);
    models::JournalEntry entry;
    entry.entry_date = std::string(date);
    entry.description = std::string(description);
    entry.source_type = std::string(source_type);
    entry.source_id = source_id;
    entry.is_posted = true;
    entry.lines = std::move(lines);
    return ledger::post_journal_entry(db, entry, ledger::PostOptions{.generated_number_prefix = "JE-"});
}

// Adds up what the run did to each employee's balance for each leave type and books the opposite:
// rows of +8.00 and -4.00 hours make 4.00, so the reversal is -4.00. Without an employee id it
// covers everyone on the run.
Status reverse_run_pto(db::Database& db, std::int64_t pay_run_id, std::optional<std::int64_t> employee_id,
                       std::string_view date, std::string_view note) {
    std::vector<std::tuple<std::int64_t, std::string, double>> totals;
    {
        // The rows are moved out of this block so that the guard is gone before the writes below
        // begin.
        auto g = db::lock_connection(db);
        // A pair of employee and leave type that already has a reversal row for this run is left
        // out. This is what keeps a whole-run void from reversing again the time off of a paycheck
        // voided earlier.
        auto rows = g->query_all(
            "SELECT employee_id, leave_type, SUM(hours) FROM pto_ledger WHERE pay_run_id = ?1 AND kind IN "
            "('accrual', 'used') AND (?2 IS NULL OR employee_id = ?2) AND NOT EXISTS (SELECT 1 FROM pto_ledger r "
            "WHERE r.pay_run_id = ?1 AND r.kind = 'reversal' AND r.employee_id = pto_ledger.employee_id AND "
            "r.leave_type = pto_ledger.leave_type) GROUP BY employee_id, leave_type",
            repo::read_pto_run_total_row, pay_run_id, employee_id);
        if (!rows) return fail(AppError::from_sqlite(rows.error()));
        totals = std::move(*rows);
    }
    for (const auto& [employee, leave_type, hours] : totals) {
        if (std::abs(hours) < 0.005) {
            // record_pto_entry writes nothing this small: the marker row keeps
            // a later whole-run void from reversing this pair again.
            auto balance = repo::read_pto_balance(db, employee, leave_type);
            if (!balance) return fail(balance.error());
            // Zero hours change nothing, so the row repeats the current balance.
            repo::PtoRow row{employee, pay_run_id, std::string(date), leave_type, "reversal", 0.0, *balance,
                             std::string(note)};
            if (auto s = repo::insert_pto_row(db, row); !s) return s;
            continue;
        }
        auto r = record_pto_entry(db, employee, pay_run_id, date, -hours, leave_type, "reversal", std::string(note));
        if (!r) return fail(r.error());
    }
    return {};
}

// Reverses the run's entry as it was posted and returns the id of the new entry. The checks and
// reads come first; the first write is inside the transaction.
Result<std::int64_t> void_pay_run(db::Database& db, std::int64_t pay_run_id, std::string_view reason) {
    auto run = load_run_for_void(db, pay_run_id);
    if (!run) return fail(run.error());
    if (!run->journal_entry_id) return fail(AppError::business_rule("This pay run has no posting to void."));
    // The stored lines are reversed, not a fresh build, so later changes to accounts or classes
    // cannot make the reversal differ from the posting.
    auto posting = ledger::load_journal_entry(db, *run->journal_entry_id);
    if (!posting) return fail(posting.error());

    std::vector<std::int64_t> line_ids;
    for (const auto& l : posting->lines)
        if (l.id) line_ids.push_back(*l.id);
    auto reissue_lines = void_svc_reissue_line_ids(db, pay_run_id);
    if (!reissue_lines) return fail(reissue_lines.error());
    // A reissued check has its bank line in an entry of its own, so those lines are tested along
    // with the run's. One cleared line is enough to refuse the whole void.
    line_ids.insert(line_ids.end(), reissue_lines->begin(), reissue_lines->end());
    auto cleared = cleared_in_finalized_reconciliation(db, line_ids);
    if (!cleared) return fail(cleared.error());
    if (*cleared)
        return fail(AppError::validation(
            "Pay from this run has cleared the bank in a finalized reconciliation, so the run can't be voided. "
            "Void the paychecks that haven't cleared one at a time instead."));

    auto when = void_posting_date(db, run->pay_date);
    if (!when) return fail(when.error());
    const std::string note = when->second.value_or("");

    std::vector<models::JournalEntryLine> lines;
    for (const auto& l : posting->lines) lines.push_back(ledger::void_reversal_line(l, note));
    // Paycheck voids already took their lines back: putting them back here
    // leaves this entry removing exactly what the run still has on the books.
    auto void_entries = void_svc_paycheck_void_entries(db, pay_run_id);
    if (!void_entries) return fail(void_entries.error());
    // If the run credited 3000.00 of net pay and a paycheck void gave 1000.00 back, this entry
    // takes back 3000.00 and puts the 1000.00 in again, for a net effect of 2000.00.
    for (const auto id : *void_entries) {
        auto e = ledger::load_journal_entry(db, id);
        if (!e) return fail(e.error());
        for (const auto& l : e->lines) lines.push_back(ledger::void_reversal_line(l, note));
    }
    const std::string why = void_svc_trimmed(reason);

    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        // Posted first because the update of the run below stores the new entry's id. An error
        // from here on undoes all the steps of the void.
        auto entry_id = post_void_entry(db, when->first, "Void " + models::pay_run_name(run->pay_date, run->run_type == "off_cycle") + note,
                                        "payroll_void", pay_run_id, lines);
        if (!entry_id) return entry_id;
        // No employee id, so the whole run is covered.
        if (auto s = reverse_run_pto(db, pay_run_id, std::nullopt, when->first,
                                     "The " + models::pay_run_name(run->pay_date, run->run_type == "off_cycle") + " was voided");
            !s)
            return fail(s.error());
        {
            auto g = db::lock_connection(db);
            auto u = g->execute(
                "UPDATE pay_runs SET status = 'void', voided_at = datetime('now'), void_reason = ?1, "
                "void_journal_entry_id = ?2, updated_at = datetime('now') WHERE id = ?3",
                why, *entry_id, pay_run_id);
            if (!u) return fail(AppError::from_sqlite(u.error()));
        }
        json::Value before = json::Value::object();
        // A fixed text is enough: load_run_for_void has refused a run with any other status.
        before.set("status", json::Value("processed"));
        json::Value after = json::Value::object();
        after.set("reason", json::Value(why));
        after.set("status", json::Value("void"));
        void_svc_audit(db, "pay_runs", pay_run_id, std::move(before), std::move(after));
        return entry_id;
    });
}

// Takes one paycheck out of a processed run and returns the id of the reversing entry. The run's
// entry holds sums over all its paychecks, so the lines of this one are rebuilt from its stored
// figures and reversed; the paycheck then moves to a void run of its own.
Result<std::int64_t> void_paycheck(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id,
                                   std::string_view reason) {
    auto run = load_run_for_void(db, pay_run_id);
    if (!run) return fail(run.error());
    // Below version 2 the rebuild would use the employee's current class, which need not be the
    // one that was posted.
    if (!run->posting_version || *run->posting_version < 2)
        return fail(AppError::business_rule(
            "This pay run was posted before paychecks could be voided one at a time. Void the whole run instead, "
            "then pay the others again on a new run."));
    // A voided paycheck leaves the run, so one that has shrunk to a single paycheck through
    // earlier voids is refused here as well.
    if (run->items.size() < 2)
        return fail(AppError::business_rule("This is the run's only paycheck. Void the pay run instead."));
    // Points into run->items, so `run` must stay unchanged until the last use inside the
    // transaction.
    const models::PayrollItem* item = nullptr;
    for (const auto& i : run->items)
        if (i.employee_id == employee_id) {
            item = &i;
            break;
        }
    if (!item) return fail(AppError::not_found("That employee isn't paid on this run."));
    if (!item->id) return fail(AppError::not_found("paycheck not found"));
    const std::int64_t item_id = *item->id;
    const std::string name = item->employee_name.value_or("");

    // Passing a list with just this paycheck applies the run's own posting rule to it, including
    // the balancing line, so the result balances by itself.
    auto lines = build_payroll_journal_lines(db, *run, {item});
    if (!lines) return fail(lines.error());
    auto check = void_svc_check_line(db, item_id);
    if (!check) return fail(check.error());
    // Has to match the text build_payroll_journal_lines gives the net pay line; it is used both to
    // find the posted line and to replace the account below.
    const std::string net_pay_description = "Net Pay - Pay Run " + run->pay_run_number;
    // Without a check of its own the paycheck was paid as part of the run's net pay line, so it is
    // that line whose clearing matters.
    if (!*check) {
        std::optional<std::int64_t> net_line;
        if (run->journal_entry_id) {
            auto g = db::lock_connection(db);
            auto found = g->query_optional(
                "SELECT id FROM journal_entry_lines WHERE journal_entry_id = ?1 AND description = ?2 ORDER BY id",
                void_svc_int, *run->journal_entry_id, net_pay_description);
            if (!found) return fail(AppError::from_sqlite(found.error()));
            net_line = *found;
        }
        // No entry or no such line means that there is nothing that could have cleared, and the
        // void goes on.
        if (net_line) {
            auto cleared = cleared_in_finalized_reconciliation(db, {*net_line});
            if (!cleared) return fail(cleared.error());
            if (*cleared)
                return fail(AppError::validation(name +
                                                 "'s pay went out with the run's net pay, which has cleared the bank "
                                                 "in a finalized reconciliation, so it can't be voided."));
        }
    } else {
        // With a check of its own only that line is tested, so other pay of the run may have
        // cleared without blocking this void.
        const auto& [line_id, account_id, description] = **check;
        auto cleared = cleared_in_finalized_reconciliation(db, {line_id});
        if (!cleared) return fail(cleared.error());
        if (*cleared)
            return fail(AppError::validation(description +
                                             " has cleared the bank in a finalized reconciliation, so it can't be "
                                             "voided."));
        // The reversal credits back the bank account that paid the check.
        for (auto& l : *lines)
            if (l.description.value_or("") == net_pay_description) {
                l.account_id = account_id;
                // The reversal then names the check as the books do, not the run's net pay.
                l.description = description;
                // The build makes at most one net pay line, so the search can end here.
                break;
            }
    }

    auto when = void_posting_date(db, run->pay_date);
    if (!when) return fail(when.error());
    // Each reversal line names the employee, since the rebuilt descriptions mention only the run;
    // the closed-period note follows if there is one.
    const std::string suffix = " (" + name + ")" + when->second.value_or("");
    std::vector<models::JournalEntryLine> reversal;
    for (const auto& l : *lines) reversal.push_back(ledger::void_reversal_line(l, suffix));
    const std::string why = void_svc_trimmed(reason);

    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto entry_id =
            post_void_entry(db, when->first, "Void paycheck \u2014 " + name + ", " + models::pay_run_name(run->pay_date, run->run_type == "off_cycle"),
                            "paycheck_void", item_id, std::move(reversal));
        if (!entry_id) return entry_id;
        // The reversal rows are stored under the original run, where reverse_run_pto looks for
        // them if the whole run is voided later.
        if (auto s = reverse_run_pto(db, pay_run_id, employee_id, when->first,
                                     "Paycheck on the " + models::pay_run_name(run->pay_date, run->run_type == "off_cycle") + " voided");
            !s)
            return fail(s.error());
        {
            auto g = db::lock_connection(db);
            // Numbers the voids of this run: with two already made the count is 2, and the new
            // run's number ends in "-V3".
            auto k = g->query_row("SELECT COUNT(*) FROM pay_runs WHERE voids_run_id = ?1", void_svc_int, pay_run_id);
            if (!k) return fail(AppError::from_sqlite(k.error()));
            const std::string run_type = run->run_type.empty() ? std::string("regular") : run->run_type;
            const double employer_taxes =
                item->employer_social_security + item->employer_medicare + item->employer_futa + item->employer_suta;
            // The new run copies the period and pay date of the original and takes its totals from
            // the one paycheck. It is stored as void from the start, with version 2 as the lowest
            // that has stamped classes.
            auto ins = g->execute(
                "INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status, "
                "total_gross_pay, total_deductions, total_net_pay, total_employer_taxes, run_type, posting_version, "
                "voided_at, void_reason, voids_run_id, void_journal_entry_id) VALUES (?1, ?2, ?3, ?4, 'void', ?5, "
                "?6, ?7, ?8, ?9, 2, datetime('now'), ?10, ?11, ?12)",
                run->pay_run_number + "-V" + std::to_string(*k + 1), run->pay_period_start, run->pay_period_end,
                run->pay_date, item->gross_pay, item->total_deductions, item->net_pay, employer_taxes, run_type, why,
                pay_run_id, *entry_id);
            if (!ins) return fail(AppError::from_sqlite(ins.error()));
            // Read under the same guard right after the insert, since a later insert on this
            // connection would replace the value.
            const std::int64_t void_run_id = g->last_insert_rowid();
            // From here on the paycheck belongs to the void run and no longer to the original.
            auto moved = g->execute("UPDATE payroll_items SET pay_run_id = ?1 WHERE id = ?2", void_run_id, item_id);
            if (!moved) return fail(AppError::from_sqlite(moved.error()));
        }
        // Must follow the move, or the refreshed totals would still include the voided paycheck.
        if (auto s = repo::refresh_pay_run_totals(db, pay_run_id); !s) return fail(s.error());
        json::Value before = json::Value::object();
        // The log keeps the original run's id, which the paycheck row itself no longer holds after
        // the move.
        before.set("pay_run_id", json::Value(pay_run_id));
        json::Value after = json::Value::object();
        after.set("reason", json::Value(why));
        after.set("voided", json::Value(true));
        void_svc_audit(db, "payroll_items", item_id, std::move(before), std::move(after));
        return entry_id;
    });
}

Result<std::vector<models::VoidedPaycheck>> get_voided_paychecks(db::Database& db, std::int64_t pay_run_id) {
    auto g = db::lock_connection(db);
    // The left join keeps a paycheck whose employee row is gone. In SQL joining text with NULL
    // gives NULL, so a missing first or last name also leaves the whole name empty. The latest
    // void comes first.
    return rows::mapped(g->query_all(
        "SELECT pi.employee_id, COALESCE(e.first_name || ' ' || e.last_name, ''), pi.gross_pay, pi.net_pay, "
        "pi.check_number, pr.voided_at, pr.void_reason FROM pay_runs pr JOIN payroll_items pi ON "
        "pi.pay_run_id = pr.id LEFT JOIN employees e ON e.id = pi.employee_id WHERE pr.voids_run_id = ?1 "
        "ORDER BY pr.id DESC",
        repo::read_voided_paycheck_row, pay_run_id));
}

}  // namespace qv::payroll
