// The preview of a pay run's paychecks and the pay-run direct-deposit file
// with its posting.
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/payroll/direct_deposit_rows.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/audit/audit_log.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/ledger/net_pay_split.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/payroll_tax/direct_deposit_files.hpp"
#include "services/payroll_tax/direct_deposit_recording.hpp"
#include "services/payroll_tax/direct_deposit_settings.hpp"
#include "util/letter_fold.hpp"
#include "util/sha256.hpp"
#include "util/money.hpp"
#include "models/payroll/pay_run.hpp"

namespace qv::payroll_tax {

namespace {

using models::DirectDepositStatus;

// The largest amounts the fixed-width fields hold: 10 digits for one entry,
// 12 for the control totals.
constexpr std::int64_t kMaxEntryCents = 9'999'999'999LL;
constexpr std::int64_t kMaxTotalCents = 999'999'999'999LL;


std::string dollars_text(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The result points into run.items, so it is good only while the run stays unchanged; null means
// the employee has no paycheck on the run. If an employee had two, the first would be returned.
const models::PayrollItem* item_of(const models::PayRun& run, std::int64_t employee_id) {
    for (const auto& i : run.items)
        if (i.employee_id == employee_id) return &i;
    return nullptr;
}

// The refusal of a chosen paycheck whose preview status is not ready.
AppError status_refusal(DirectDepositStatus status, const std::string& name) {
    // AccountTypeUnknown and NameNotLatin would fall into the default text about a missing
    // account, which is why plan_direct_deposit_file keeps those two away from here and lets the
    // bank details read explain them.
    switch (status) {
        case DirectDepositStatus::Voided: return AppError::validation(name + "'s paycheck on this run was voided.");
        case DirectDepositStatus::InFile:
            return AppError::validation(name + "'s pay is already in a direct deposit file for this run.");
        case DirectDepositStatus::NoNetPay: return AppError::validation(name + " has no net pay on this run.");
        case DirectDepositStatus::PaidByCheck:
            return AppError::validation(name +
                                        " was paid by printed check on this run. Void the check first to pay them by "
                                        "direct deposit.");
        default:
            return AppError::validation(name +
                                        " has no bank account on file. Add their routing and account numbers on the "
                                        "employee's page.");
    }
}

// Marks one paycheck as paid by the file, only while nothing paid it yet;
// otherwise the refusal that names what did.
Status mark_paycheck_paid(db::Database& db, std::int64_t item_id, std::int64_t file_id, std::int64_t bank_account_id,
                          const std::string& name) {
    auto g = db::lock_connection(db);
    // The test and the mark are one statement, so nothing can pay the check between them. A
    // changed-row count of 1 means this file took the paycheck; 0 means that the row was already
    // taken or isn't there.
    auto u = g->execute(
        "UPDATE payroll_items SET direct_deposit_file_id = ?1, check_bank_account_id = ?2 WHERE id = ?3 AND "
        "direct_deposit_file_id IS NULL AND check_number IS NULL",
        file_id, bank_account_id, item_id);
    if (!u) return fail(AppError::from_sqlite(u.error()));
    if (*u == 1) return {};
    // Reached only when the update changed nothing. The update has two conditions besides the id,
    // so a row that is in no file must have a check number, and this one flag is enough to pick
    // the message.
    auto in_file = g->query_row("SELECT direct_deposit_file_id IS NOT NULL FROM payroll_items WHERE id = ?1",
                                [](const db::Stmt& st) { return rows::read_nonzero_flag(st, 0); }, item_id);
    if (!in_file) return fail(AppError::from_sqlite(in_file.error()));
    return fail(status_refusal(*in_file ? DirectDepositStatus::InFile : DirectDepositStatus::PaidByCheck, name));
}

}  // namespace

// Gives each paycheck one status, which plan_direct_deposit_file later uses as its gate. The
// stored bank numbers are looked at but not decrypted, so no key is needed and the preview also
// works while the app is locked. Ready therefore means that numbers are present, not that they are
// valid; load_employee_bank_details decides that during planning.
Result<models::DirectDepositPreview> build_direct_deposit_preview(db::Database& db, std::int64_t pay_run_id) {
    auto run = repo::load_pay_run(db, pay_run_id);
    if (!run) return fail(run.error());
    models::DirectDepositPreview out;
    out.pay_run_id = pay_run_id;
    out.pay_date = run->pay_date;
    for (const auto& item : run->items) {
        struct Row {
            std::optional<std::string> bank_name, type, last_four, prenote;
            bool has_details = false, voided = false;
        };
        auto g = db::lock_connection(db);
        // Parameter 1 is the employee and parameter 2 the paycheck, whose void is recognised by a
        // journal entry that names it as its source. The prenote date is the newest among the
        // employee's prenote files, and null when there is none. Both bank numbers must be
        // non-empty for the details flag to be set.
        auto row = g->query_row(
            "SELECT e.bank_name, e.bank_account_type, e.bank_account_last_four, "
            "COALESCE(e.bank_routing_number, '') <> '' AND COALESCE(e.bank_account_number, '') <> '', "
            "(SELECT MAX(f.created_at) FROM direct_deposit_entries de JOIN direct_deposit_files f ON f.id = de.file_id "
            "WHERE de.employee_id = e.id AND f.kind = 'prenote'), "
            "EXISTS (SELECT 1 FROM journal_entries WHERE source_type = 'paycheck_void' AND source_id = ?2) "
            "FROM employees e WHERE e.id = ?1",
            [](const db::Stmt& st) -> DbResult<Row> {
                rows::RowReader r(st);
                Row o;
                o.bank_name = r.opt_text(0);
                o.type = r.opt_text(1);
                o.last_four = r.opt_text(2);
                o.has_details = r.nonzero_flag(3);
                o.prenote = r.opt_text(4);
                o.voided = r.nonzero_flag(5);
                return r.finish(std::move(o));
            },
            item.employee_id, item.id);
        if (!row) return fail(AppError::from_sqlite(row.error()));
        models::DirectDepositPreviewLine line;
        line.employee_id = item.employee_id;
        line.employee_name = item.employee_name.value_or("");
        line.net_pay = item.net_pay;
        line.bank_name = row->bank_name;
        // A type that can't be read is shown as it is stored, or as empty text when null, so the
        // user can see what to correct; the status chain below then reports it as unknown.
        const auto kind = models::read_deposit_account_type(row->type);
        line.account_type = kind ? std::string(models::deposit_account_type_text(*kind)) : row->type.value_or("");
        line.account_last_four = row->last_four;
        line.file_id = item.direct_deposit_file_id;
        line.prenote_date = row->prenote;
        // The first match wins, so the order decides what the user is told. A voided paycheck that
        // is still linked to a file shows as Voided, not InFile, and a paid one isn't described by
        // its missing bank details. The 0.005 limit is half a cent: net pay of 0.004 or a negative
        // amount counts as none, while 0.01 goes on to the bank checks.
        if (row->voided || run->status == models::PayRunStatus::Void) line.status = DirectDepositStatus::Voided;
        else if (item.direct_deposit_file_id) line.status = DirectDepositStatus::InFile;
        else if (item.check_number) line.status = DirectDepositStatus::PaidByCheck;
        else if (item.net_pay < 0.005) line.status = DirectDepositStatus::NoNetPay;
        else if (!row->has_details) line.status = DirectDepositStatus::NoBankDetails;
        else if (!kind) line.status = DirectDepositStatus::AccountTypeUnknown;
        else if (!util::name_folds_to_latin(line.employee_name)) line.status = DirectDepositStatus::NameNotLatin;
        else line.status = DirectDepositStatus::Ready;
        out.lines.push_back(std::move(line));
    }
    auto settings = load_direct_deposit_settings(db);
    if (!settings) return fail(settings.error());
    out.settings_complete = settings->complete;
    auto files = repo::list_direct_deposit_files(db, pay_run_id);
    if (!files) return fail(files.error());
    out.files = std::move(*files);
    return out;
}

// Takes the offset's routing number, account type and company name from the settings passed in,
// but reads the account number from the settings row, where it may be encrypted. The key must be
// able to open it; otherwise the whole file is refused rather than made without its debit.
Result<AchEntry> build_offset_entry(db::Database& db, const crypto::SessionKey& key,
                                    const models::DirectDepositSettings& settings, std::int64_t total_cents) {
    std::optional<std::string> stored;
    {
        auto g = db::lock_connection(db);
        auto r = g->query_optional("SELECT offset_account FROM direct_deposit_settings WHERE id = 1",
                                   [](const db::Stmt& st) { return rows::read_opt_text(st, 0); });
        if (!r) return fail(AppError::from_sqlite(r.error()));
        // The outer optional is empty when there is no settings row and the inner one when the
        // column is null; both leave stored empty and end in the refusal below.
        if (*r) stored = **r;
    }
    std::string digits;
    if (stored) {
        const std::string open = crypto::decrypt_field(db, key, *stored);
        // A value that still starts with ENC: after decryption was not opened. Its digits would be
        // cipher text, not an account number, so digits stays empty and the refusal follows.
        if (!open.starts_with("ENC:")) digits = digits_only(open);
    }
    if (digits.empty())
        return fail(AppError::validation("The offset account number can't be read. Unlock the app, or enter it again "
                                         "in direct deposit settings."));
    // The fields follow the declaration order of AchEntry. An account type other than savings, a
    // missing one included, gives the checking debit 27.
    return AchEntry{settings.offset_routing.value_or(""), digits, "OFFSET", settings.company_name, total_cents,
                    static_cast<std::uint8_t>(settings.offset_account_type == "savings" ? 37 : 27)};
}

// Gathers everything the recording needs and stops at the first failed check. Nothing is written
// on the way, so a refusal at any point needs no undoing. The amounts are turned into cents once
// here, and the entries, the total and the text are built from those same cents.
Result<DirectDepositPlan> plan_direct_deposit_file(db::Database& db, const crypto::SessionKey& key,
                                                   const models::DirectDepositRequest& request) {
    DirectDepositPlan plan;
    auto run = repo::load_pay_run(db, request.pay_run_id);
    if (!run) return fail(run.error());
    if (run->status != models::PayRunStatus::Processed)
        return fail(AppError::business_rule("Direct deposits are made once the pay run has been processed."));
    // record_direct_deposit_file reads this id without testing it, so a plan must not get past
    // here without one.
    if (!run->journal_entry_id) return fail(AppError::business_rule("This pay run has no posting to pay from."));
    auto settings = load_direct_deposit_settings(db);
    if (!settings) return fail(settings.error());
    auto effective = check_effective_date(request.effective_date);
    if (!effective) return fail(effective.error());
    auto preview = build_direct_deposit_preview(db, request.pay_run_id);
    if (!preview) return fail(preview.error());
    {
        auto g = db::lock_connection(db);
        auto ledger = g->query_optional("SELECT ledger_account_id FROM bank_accounts WHERE id = ?1",
                                        [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); },
                                        request.bank_account_id);
        if (!ledger) return fail(AppError::from_sqlite(ledger.error()));
        // Three levels are peeled off in turn: no row means that the bank account is gone, a row
        // with a null link means that it has no ledger account, and the innermost value is the
        // account the deposits are posted to.
        if (!*ledger) return fail(AppError::not_found("That bank account no longer exists."));
        if (!**ledger)
            return fail(AppError::validation("That bank account isn't linked to an account in the chart of accounts, "
                                             "so deposits from it can't be posted. Link it first."));
        plan.bank_ledger_account_id = ***ledger;
    }
    if (request.employee_ids.empty())
        return fail(AppError::validation("Choose at least one employee to pay by direct deposit."));
    std::set<std::int64_t> seen;
    for (const auto employee : request.employee_ids) {
        // An employee sent twice is paid once, at the first place: a request of 7, 3, 7 gives
        // entries for 7 and then 3.
        if (!seen.insert(employee).second) continue;
        const auto* item = item_of(*run, employee);
        if (!item) return fail(AppError::not_found("One of the chosen employees isn't paid on this pay run."));
        const std::string name = item->employee_name.value_or("");
        const models::DirectDepositPreviewLine* line = nullptr;
        for (const auto& l : preview->lines)
            if (l.employee_id == employee) {
                line = &l;
                break;
            }
        // The bank details' own read says in words why a type or a name can't go in.
        const bool details_say_why = line && (line->status == DirectDepositStatus::AccountTypeUnknown ||
                                              line->status == DirectDepositStatus::NameNotLatin);
        // A paycheck passes when it is Ready or when its fault is one that the bank details read
        // names better. The call below must therefore refuse an unknown account type or a name
        // that can't be folded, since nothing after it looks at the status again.
        if (!line || (line->status != DirectDepositStatus::Ready && !details_say_why))
            return fail(status_refusal(line ? line->status : DirectDepositStatus::NoBankDetails, name));
        auto details = load_employee_bank_details(db, key, employee);
        if (!details) return fail(details.error());
        // The paycheck is copied, so the plan doesn't depend on the pointer into the run, which is
        // moved at the end.
        plan.paid.emplace_back(*item, std::move(*details));
    }
    std::string undashed;
    for (char c : run->pay_date)
        if (c != '-') undashed.push_back(c);
    // The pay date loses its dashes and its century: 2026-01-15 becomes 20260115 and then 260115,
    // the six characters the batch header has room for. A date with fewer than eight characters
    // left gives empty text, which ach_text later fills with blanks.
    auto file = begin_ach_file(db, *settings, *effective, undashed.size() < 8 ? "" : undashed.substr(2, 6));
    if (!file) return fail(file.error());
    for (const auto& [item, d] : plan.paid) {
        const std::int64_t cents = to_cents(item.net_pay);
        // This has to be refused here because ach_number keeps only the last digits of a long
        // number. A net pay of 100,000,000.00 is 10,000,000,000 cents, eleven digits, and would be
        // written as ten zeros.
        if (cents > kMaxEntryCents)
            return fail(AppError::validation(d.name + "'s net pay (" + dollars_text(item.net_pay) +
                                             ") is too large for one ACH entry."));
        plan.total_cents += cents;
        // The total is tested after each addition, so it can pass the limit by at most one entry,
        // far below what 64 bits hold.
        if (plan.total_cents > kMaxTotalCents)
            return fail(AppError::validation("The file's total is too large for one ACH file; make two files."));
        file->entries.push_back({d.routing_number, d.account_number, d.receiver_identification, d.name, cents,
                                 ach_credit_code(d.account_kind)});
    }
    // The offset goes in after the paychecks and is not added to plan.paid. The n-th paid paycheck
    // is therefore also the n-th entry of the file, and the trace numbers stored during recording
    // agree with those in the text.
    if (settings->balanced) {
        auto offset = build_offset_entry(db, key, *settings, plan.total_cents);
        if (!offset) return fail(offset.error());
        file->entries.push_back(std::move(*offset));
    }
    plan.text = ach_file_text(*file);
    plan.file = std::move(*file);
    plan.run = std::move(*run);
    plan.settings = std::move(*settings);
    plan.effective_date = request.effective_date;
    plan.bank_account_id = request.bank_account_id;
    return plan;
}

// Hands record_ach_file a callback with the database work of a pay-run file. An error returned
// from the callback ends the recording, so each step may simply return its failure. The steps
// build on each other: the file row gives the id for the marks, and the moved ledger lines give
// the ids stored with the paychecks.
Result<MadeAchFile> record_direct_deposit_file(db::Database& db, DirectDepositPlan plan,
                                               const std::optional<std::string>& file_path) {
    const auto& run = plan.run;
    const std::int64_t journal_entry_id = *run.journal_entry_id;
    auto file_id = record_ach_file(db, plan.file, plan.text, file_path, [&](const std::string& text) -> Result<std::int64_t> {
        // The open period is judged by the run's pay date, the date also given to the ledger
        // rewrite below, and not by the effective date of the deposit.
        if (auto s = ledger::ensure_open_period(db, run.pay_date, "paying a pay run by direct deposit"); !s)
            return fail(s.error());
        // The line is found by its description, so this text must stay the same as the one the pay
        // run was posted with; otherwise the net pay isn't found and the file is refused.
        auto net_line = ledger::find_net_pay_line(db, journal_entry_id, "Net Pay - Pay Run " + run.pay_run_number);
        if (!net_line) return fail(net_line.error());
        if (!*net_line)
            return fail(AppError::business_rule("The net pay of the " + models::pay_run_name(run.pay_date, run.run_type == "off_cycle") +
                                                " isn't on the line paychecks are paid from."));
        const std::int64_t net_pay_account = (*net_line)->account_id;
        std::int64_t id = 0;
        {
            auto g = db::lock_connection(db);
            // The hash is taken from the text handed to the callback, not from plan.text, because
            // the text may have been rendered again with another modifier. The count and the total
            // cover the paychecks alone, so a balanced file's offset is in neither.
            auto ins = g->execute(
                "INSERT INTO direct_deposit_files (pay_run_id, kind, file_name, file_sha256, effective_date, "
                "entry_count, total_amount, bank_account_id, net_pay_account_id) "
                "VALUES (?1, 'payroll', ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                *run.id, file_path, util::sha256_hex(text), plan.effective_date,
                static_cast<std::int64_t>(plan.paid.size()), from_cents(plan.total_cents),
                plan.bank_account_id, net_pay_account);
            if (!ins) return fail(AppError::from_sqlite(ins.error()));
            // The id must be read under the same hold of the connection as the insert, before
            // another insert on that connection replaces it.
            id = g->last_insert_rowid();
        }
        // Every paycheck is marked paid first; then the net pay of all of
        // them moves to the bank in one rewrite of the run's entry.
        std::vector<ledger::NetPaySplit> splits;
        splits.reserve(plan.paid.size());
        for (const auto& [item, d] : plan.paid) {
            if (!item.id) return fail(AppError::not_found("paycheck not found"));
            // One paycheck that was paid in the meantime refuses the whole file, and the marks
            // already set in this loop go with the rolled-back transaction.
            if (auto m = mark_paycheck_paid(db, *item.id, id, plan.bank_account_id, item.employee_name.value_or(""));
                !m)
                return fail(m.error());
            splits.push_back({item.net_pay, "Direct deposit \u2014 " + d.name});
        }
        auto lines = ledger::move_net_pay_to_bank_lines(db, run.pay_run_number, run.pay_date, journal_entry_id,
                                                        *net_line, splits, plan.bank_ledger_account_id);
        if (!lines) return fail(lines.error());
        std::int64_t n = 0;
        for (const auto& [item, d] : plan.paid) {
            const std::int64_t line = (*lines)[static_cast<std::size_t>(n)];
            ++n;
            auto g = db::lock_connection(db);
            if (auto u = g->execute("UPDATE payroll_items SET check_line_id = ?1 WHERE id = ?2", line, *item.id); !u)
                return fail(AppError::from_sqlite(u.error()));
            // The trace number is built from the ODFI identification and n, not from the modifier,
            // so it still matches the text if the modifier was drawn again.
            if (auto e = g->execute(
                    "INSERT INTO direct_deposit_entries (file_id, employee_id, payroll_item_id, amount, "
                    "account_last_four, account_type, trace_number) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                    id, item.employee_id, *item.id, round_cents(item.net_pay), d.account_last_four,
                    d.account_type, ach_trace_number(plan.file, n));
                !e)
                return fail(AppError::from_sqlite(e.error()));
        }
        // The outcome of the audit write is dropped, so a failure there does not turn into a
        // refusal of the file.
        json::Value after = json::Value::object();
        after.set("pay_run", json::Value(run.pay_run_number));
        after.set("entries", json::Value(static_cast<std::int64_t>(plan.paid.size())));
        after.set("total", json::Value(from_cents(plan.total_cents)));
        (void)ledger::write_audit_log(db, "direct_deposit_files", id, ledger::kAuditInsert, std::nullopt,
                                      json::write(after));
        return id;
    });
    if (!file_id) return fail(file_id.error());
    auto row = listed_file_row(db, run.id, *file_id, "direct deposit file");
    if (!row) return fail(row.error());
    return MadeAchFile{std::move(*row), std::move(plan.text)};
}

Result<MadeAchFile> write_direct_deposit_file(db::Database& db, const crypto::SessionKey& key,
                                              const models::DirectDepositRequest& request,
                                              const std::optional<std::string>& file_path) {
    // The plan is a picture of the database before the transaction. What may have changed since,
    // such as a closed period or a paycheck paid by check, is tested again while recording, so a
    // good plan can still be refused.
    auto plan = plan_direct_deposit_file(db, key, request);
    if (!plan) return fail(plan.error());
    return record_direct_deposit_file(db, std::move(*plan), file_path);
}

}  // namespace qv::payroll_tax
