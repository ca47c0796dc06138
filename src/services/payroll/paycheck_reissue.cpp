// Replacing a printed paycheck's check by a new number on the same account.
#include <string>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/audit/audit_log.hpp"
#include "services/banking/bank_reconciliation.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/payroll/paycheck_service.hpp"
#include "util/field_checks.hpp"
#include "util/unicode_space.hpp"
#include "models/payroll/pay_run.hpp"

namespace qv::payroll {

namespace {

// Reads column 0 as an integer, for both the EXISTS test, which yields 0 or 1, and the look-up of
// the new credit line's id.
DbResult<std::int64_t> reissue_int(const db::Stmt& st) { return rows::read_integer(st, 0); }

// The checks and the writes of record_paycheck_reissue; the caller holds the
// transaction, so no other write lands between a check and the writes.
Result<models::PrintedPaycheck> reissue_in_transaction(db::Database& db, const models::ReissuePaycheck& request) {
    auto run = repo::load_pay_run(db, request.pay_run_id);
    if (!run) return fail(run.error());
    if (run->status != models::PayRunStatus::Processed)
        return fail(AppError::business_rule("Only a paycheck on a processed pay run can be reissued."));
    const models::PayrollItem* item = nullptr;
    // The pointer refers into run->items, so it stays valid only while `run` is alive and its
    // items are left alone.
    for (const auto& i : run->items)
        if (i.employee_id == request.employee_id) {
            item = &i;
            break;
        }
    if (!item) return fail(AppError::not_found("That employee isn't paid on this run."));
    if (!item->id) return fail(AppError::not_found("paycheck not found"));
    const std::string name = item->employee_name.value_or("");
    // The number is what gets voided and the account is where the new number has to be unused, so
    // a paycheck lacking either has nothing to reissue.
    if (!item->check_number || !item->check_bank_account_id)
        return fail(AppError::validation(name +
                                         "'s pay on this run wasn't printed as a check, so there's no check to "
                                         "reissue."));
    const std::string old_number = *item->check_number;
    const std::int64_t bank_account_id = *item->check_bank_account_id;
    // Trimming comes first so that stray blanks around the digits don't fail the check below. The
    // number stays text throughout: " 00125 " becomes "00125", not 125.
    const std::string new_number(util::trim_unicode_space(request.new_check_number));
    if (!is_check_number_text(new_number))
        return fail(AppError::validation("Enter the number of the new check (digits only)."));

    std::int64_t line_id = 0, account_id = 0;
    double amount = 0.0;
    {
        // The amount and account come from the journal line that posted the check, not from the
        // item's net pay, so the reissue takes back exactly what was booked.
        auto g = db::lock_connection(db);
        auto line = g->query_row("SELECT check_line_id FROM payroll_items WHERE id = ?1",
                                 [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); }, *item->id);
        if (!line) return fail(AppError::from_sqlite(line.error()));
        // Two different failures: an error in the outer result means the query failed, while an
        // empty inner value means the item names no check line.
        if (!*line) return fail(AppError::not_found("Check #" + old_number + "'s posting is missing."));
        line_id = **line;
        auto stored = g->query_row(
            "SELECT account_id, credit_amount FROM journal_entry_lines WHERE id = ?1",
            [](const db::Stmt& st) -> DbResult<std::pair<std::int64_t, double>> {
                rows::RowReader r(st);
                std::pair<std::int64_t, double> p{r.integer(0), r.real(1)};
                return r.finish(std::move(p));
            },
            line_id);
        if (!stored) return fail(AppError::from_sqlite(stored.error()));
        account_id = stored->first;
        amount = stored->second;
    }
    // check_line_id follows the newest check, so a paycheck that was reissued before is tested on
    // the line of its latest check and not on the voided one.
    auto cashed = banking::count_line_reconciliations(db, line_id);
    if (!cashed) return fail(cashed.error());
    if (*cashed)
        return fail(AppError::validation("Check #" + old_number +
                                         " cleared the bank in a reconciliation, so it was cashed and can't be "
                                         "reissued."));
    {
        auto g = db::lock_connection(db);
        // The first EXISTS sees the numbers paychecks carry now, this one's included, so reissuing
        // under the same number is refused. The second sees numbers given up by earlier reissues.
        // After #1041 is reissued as #1050, both stay taken on that account: 1041 through
        // old_check_number and 1050 through payroll_items.
        auto used = g->query_row(
            "SELECT EXISTS (SELECT 1 FROM payroll_items WHERE check_bank_account_id = ?1 AND check_number = ?2) OR "
            "EXISTS (SELECT 1 FROM paycheck_reissues WHERE bank_account_id = ?1 AND old_check_number = ?2)",
            reissue_int, bank_account_id, new_number);
        if (!used) return fail(AppError::from_sqlite(used.error()));
        auto other = number_on_other_checks(db, bank_account_id, new_number);
        if (!other) return fail(other.error());
        if (*used || *other)
            return fail(AppError::validation("Check #" + new_number +
                                             " is already used on this account. Use the next blank check's number."));
    }
    // A text comparison, correct only because days and months are zero-padded: "09" sorts before
    // "10", but a bare "9" would sort after it. The pay date itself is allowed.
    if (request.date < run->pay_date)
        return fail(AppError::validation("A paycheck can't be reissued before its pay date (" + run->pay_date + ")."));
    // It is the reissue date's period that must be open, since the entry is dated then; the period
    // of the original pay date is not tested here.
    if (auto s = ledger::ensure_open_period(db, request.date, "reissuing a paycheck"); !s) return fail(s.error());
    const std::string reason(util::trim_unicode_space(request.reason.value_or("")));
    // A reason of only blanks counts as none. With the reason "lost" the text ends in "(lost;
    // reissued as #1050)", without one in "(reissued as #1050)".
    const std::string memo = reason.empty() ? "VOID: Paycheck #" + old_number + " \u2014 " + name +
                                                  " (reissued as #" + new_number + ")"
                                            : "VOID: Paycheck #" + old_number + " \u2014 " + name + " (" + reason +
                                                  "; reissued as #" + new_number + ")";

    // Runs inside the transaction record_paycheck_reissue has already opened. Each failing step
    // returns its error at once, so the entry, the reissue row and the paycheck's new number are
    // kept together or not at all.
    return db::with_transaction(db, [&]() -> Result<models::PrintedPaycheck> {
        models::JournalEntry entry;
        entry.entry_date = request.date;
        entry.description = "Reissue paycheck #" + old_number + " as #" + new_number + " \u2014 " + name +
                            ", " + models::pay_run_name(run->pay_date, run->run_type == "off_cycle");
        entry.source_type = "paycheck_reissue";
        entry.source_id = *item->id;
        entry.is_posted = true;
        // Both lines use the same account and amount, so the entry leaves the balance as it was: a
        // check of 812.40 is debited 812.40 as void and credited 812.40 as new. Separate lines
        // give the new check a line of its own to reconcile.
        models::JournalEntryLine back;
        back.account_id = account_id;
        back.description = memo;
        back.debit_amount = amount;
        back.line_order = 1;
        models::JournalEntryLine paid;
        paid.account_id = account_id;
        paid.description = "Paycheck #" + new_number + " \u2014 " + name;
        paid.credit_amount = amount;
        paid.line_order = 2;
        entry.lines = {back, paid};
        auto entry_id = ledger::post_journal_entry(db, entry, ledger::PostOptions{.generated_number_prefix = "JE-"});
        if (!entry_id) return fail(entry_id.error());
        auto g = db::lock_connection(db);
        // Only the `paid` line is given a credit, so this finds the id of the new check's line,
        // which is known only once the entry is posted.
        auto credit_line = g->query_row(
            "SELECT id FROM journal_entry_lines WHERE journal_entry_id = ?1 AND credit_amount > 0 ORDER BY id",
            reissue_int, *entry_id);
        if (!credit_line) return fail(AppError::from_sqlite(credit_line.error()));
        // Once payroll_items is updated below, this row is what still holds the old number, and
        // the used-number test above relies on it. A blank reason is stored as NULL.
        auto ins = g->execute(
            "INSERT INTO paycheck_reissues (payroll_item_id, bank_account_id, old_check_number, new_check_number, "
            "reissued_on, journal_entry_id, reason) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            *item->id, bank_account_id, old_number, new_number, request.date, *entry_id,
            reason.empty() ? std::optional<std::string>{} : std::optional<std::string>(reason));
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
        // Moving check_line_id along with the number makes a later reissue test and reverse the
        // new check. The NULL print time marks the new check as not yet printed.
        auto upd = g->execute(
            "UPDATE payroll_items SET check_number = ?1, check_line_id = ?2, check_printed_at = NULL WHERE id = ?3",
            new_number, *credit_line, *item->id);
        if (!upd) return fail(AppError::from_sqlite(upd.error()));
        // The status of the audit write is discarded, so a failure there does not undo the
        // reissue.
        json::Value before = json::Value::object();
        before.set("check_number", json::Value(old_number));
        json::Value after = json::Value::object();
        after.set("check_number", json::Value(new_number));
        after.set("reissued_on", json::Value(request.date));
        (void)ledger::write_audit_log(db, "payroll_items", *item->id, ledger::kAuditUpdate, json::write(before),
                                      json::write(after));
        return models::PrintedPaycheck{*item->id, item->employee_id, name, new_number, bank_account_id, amount};
    });
}

}  // namespace

// The date is stored and compared as text, so it must be a real zero-padded day.
Result<models::PrintedPaycheck> record_paycheck_reissue(db::Database& db, const models::ReissuePaycheck& request) {
    // Checked before the transaction opens, so a malformed date never reaches the text comparison
    // or the stored rows.
    if (auto s = parse_calendar_date_field(request.date, "Reissue date"); !s) return fail(s.error());
    return db::with_transaction(db, [&]() { return reissue_in_transaction(db, request); });
}

// Reissue rows name the payroll item, not the run, hence the join. A paycheck reissued twice gives
// two rows, in the order they were inserted.
Result<std::vector<models::PaycheckReissue>> list_paycheck_reissues(db::Database& db, std::int64_t pay_run_id) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_all(
        "SELECT r.payroll_item_id, pi.employee_id, r.old_check_number, r.new_check_number, r.reissued_on, r.reason "
        "FROM paycheck_reissues r JOIN payroll_items pi ON pi.id = r.payroll_item_id WHERE pi.pay_run_id = ?1 "
        "ORDER BY r.id",
        repo::read_paycheck_reissue_row, pay_run_id));
}

}  // namespace qv::payroll
