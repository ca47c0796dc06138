// Taking back a direct-deposit file that was never sent.
#include <algorithm>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/payroll/direct_deposit_rows.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_reconciliation.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/payroll_tax/direct_deposit_files.hpp"

namespace qv::payroll_tax {

namespace {

// The columns of a file's row that decide how it is taken back: the kind picks the short or the
// long path, the pay run leads to the journal entry, and the account is where a re-created net-pay
// line goes.
struct FileRow {
    std::optional<std::int64_t> pay_run_id;
    std::string kind;
    std::optional<std::int64_t> net_pay_account_id;
};

// Entries go first, since they point at the file row through file_id. Both callers run this inside
// a transaction, so a failure at the second delete doesn't leave a file without its entries.
Status delete_file_rows(db::Database& db, std::int64_t file_id) {
    auto g = db::lock_connection(db);
    if (auto d = g->execute("DELETE FROM direct_deposit_entries WHERE file_id = ?1", file_id); !d)
        return fail(AppError::from_sqlite(d.error()));
    if (auto d = g->execute("DELETE FROM direct_deposit_files WHERE id = ?1", file_id); !d)
        return fail(AppError::from_sqlite(d.error()));
    return {};
}

// The file may still be taken back: no paycheck of it voided since and no
// deposit in a bank reconciliation.
Status check_file_paychecks(db::Database& db,
                            const std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>>& items) {
    // Each pair is a payroll item id and the journal line of its deposit, if it has one. The void
    // check covers every item; the reconciliation check needs a line, so items without one skip
    // it.
    for (const auto& [item, line] : items) {
        {
            auto g = db::lock_connection(db);
            auto voided = g->query_row(
                "SELECT EXISTS (SELECT 1 FROM journal_entries WHERE source_type = 'paycheck_void' AND source_id = ?1)",
                [](const db::Stmt& st) { return rows::read_nonzero_flag(st, 0); }, item);
            if (!voided) return fail(AppError::from_sqlite(voided.error()));
            if (*voided)
                return fail(
                    AppError::business_rule("A paycheck in this file was voided since, so the file stays on record."));
        }
        if (!line) continue;
        auto reconciled = banking::count_line_reconciliations(db, *line);
        if (!reconciled) return fail(reconciled.error());
        // Any count above zero refuses the whole file, even when just one of its deposits is
        // reconciled.
        if (*reconciled)
            return fail(AppError::validation("A deposit in this file is in a bank reconciliation, so it has been sent. "
                                             "Remove it from the reconciliation first if it really wasn't."));
    }
    return {};
}

}  // namespace

// Moves each deposit's credit from its bank line back to the run's net-pay line, then unlinks the
// paychecks and deletes the file's rows. The caller must have checked that `run` has a journal
// entry, because its id is dereferenced here without a test. The entry's total credit stays the
// same: what leaves a bank line is added to the net-pay line.
Status take_back_direct_deposit_file(db::Database& db, const models::PayRun& run,
                                     std::optional<std::int64_t> net_pay_account_id, std::int64_t file_id,
                                     const std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>>& items) {
    return db::with_transaction(db, [&]() -> Status {
        // The entry about to change belongs to the run's pay date, so that date's period has to be
        // open before anything is loaded or rewritten.
        if (auto s = ledger::ensure_open_period(db, run.pay_date, "taking back a direct deposit file"); !s) return s;
        const std::string net_pay_description = "Net Pay - Pay Run " + run.pay_run_number;
        auto entry = ledger::load_journal_entry(db, *run.journal_entry_id);
        if (!entry) return fail(entry.error());
        auto& lines = entry->lines;
        std::int32_t next_order = 0;
        // Starts from the highest line order in use, so a re-created line sorts after the existing
        // ones: with orders 1 to 6 it gets 7.
        for (const auto& l : lines) next_order = std::max(next_order, l.line_order);
        for (const auto& [item, check_line] : items) {
            // An item without a line has no bank credit in the entry to give back.
            if (!check_line) continue;
            auto bank = std::find_if(lines.begin(), lines.end(),
                                     [&](const models::JournalEntryLine& l) { return l.id == check_line; });
            // Going on without the line would lose its credit and leave the entry out of balance,
            // so the take-back stops here with nothing rewritten.
            if (bank == lines.end())
                return fail(AppError::database("The bank line " + std::to_string(*check_line) +
                                               " of a paycheck in this file is missing."));
            // Amount and account are copied out first, because the erase invalidates `bank`.
            const double credit = bank->credit_amount;
            const std::int64_t bank_account = bank->account_id;
            lines.erase(bank);
            // The run's net-pay line: the lowest stored id, a line re-created
            // by this take-back after every stored one.
            models::JournalEntryLine* net = nullptr;
            // The search runs afresh for each item, since the erase and push_back on `lines` can
            // move its elements and leave an older pointer dangling.
            for (auto& l : lines) {
                if (l.description != net_pay_description || l.credit_amount <= 0) continue;
                // A line without an id was added by this loop, so any stored line wins over it,
                // and among stored lines the lowest id wins. Ids 12 and 9 give 9; a new line and
                // 12 give 12.
                if (!net || (l.id && (!net->id || *l.id < *net->id))) net = &l;
            }
            if (net) {
                // With a net-pay line of 200.00 and deposits of 500.00 and 300.00, the line grows
                // to 700.00 and then to 1000.00.
                net->credit_amount += credit;
            } else {
                // No net-pay line with a credit is left, so one is made. The next item finds it by
                // its description: deposits of 500.00 and 300.00 end as one new line of 800.00,
                // not two.
                models::JournalEntryLine back;
                // A file row without a net-pay account falls back to the account of the bank line
                // just removed.
                back.account_id = net_pay_account_id.value_or(bank_account);
                back.description = net_pay_description;
                back.credit_amount = credit;
                back.line_order = ++next_order;
                lines.push_back(std::move(back));
            }
        }
        // The entry is written back once, after every deposit has been moved, so a missing bank
        // line found halfway leaves the stored entry untouched.
        if (auto w = ledger::rewrite_journal_entry(db, *entry); !w) return w;
        auto g = db::lock_connection(db);
        // Clears the link to the file together with the bank account and line, as the lines these
        // items named are gone from the entry. It runs before the file's rows are deleted, so no
        // item is left naming a deleted file.
        if (auto u = g->execute("UPDATE payroll_items SET direct_deposit_file_id = NULL, check_bank_account_id = NULL, "
                                "check_line_id = NULL WHERE direct_deposit_file_id = ?1",
                                file_id);
            !u)
            return fail(AppError::from_sqlite(u.error()));
        return delete_file_rows(db, file_id);
    });
}

// Reads the file's row first, then takes one of two paths: a prenote file just loses its rows,
// while a pay run's file has to pass the checks before its journal entry is put back.
Status remove_direct_deposit_file(db::Database& db, std::int64_t file_id) {
    std::optional<FileRow> file;
    {
        auto g = db::lock_connection(db);
        auto r = g->query_optional("SELECT pay_run_id, kind, net_pay_account_id FROM direct_deposit_files WHERE id = ?1",
                                   [](const db::Stmt& st) -> DbResult<FileRow> {
                                       rows::RowReader r(st);
                                       FileRow f{r.opt_integer(0), r.text(1), r.opt_integer(2)};
                                       return r.finish(std::move(f));
                                   },
                                   file_id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        file = std::move(*r);
    }
    if (!file) return fail(AppError::not_found("That direct deposit file no longer exists."));
    // A prenote file skips the pay run, void and reconciliation checks, and no journal entry is
    // changed for it.
    if (file->kind == "prenote") return db::with_transaction(db, [&]() -> Status { return delete_file_rows(db, file_id); });

    auto run = repo::load_pay_run(db, file->pay_run_id.value_or(0));
    if (!run) return fail(run.error());
    // Captures `run` by reference, so the second call, inside the transaction, judges the reloaded
    // run and not the first copy.
    const auto checks = [&]() -> Status {
        if (run->status == models::PayRunStatus::Void)
            return fail(AppError::business_rule(
                "The pay run was voided after this file was made, so the file stays on record."));
        // The take-back dereferences this id, so a run without a posting must stop here.
        if (!run->journal_entry_id) return fail(AppError::not_found("pay run posting"));
        return {};
    };
    if (auto s = checks(); !s) return s;
    // The checks run again inside the transaction, so a void or a
    // reconciliation made meanwhile still keeps the file.
    return db::with_transaction(db, [&]() -> Status {
        auto fresh = repo::load_pay_run(db, *run->id);
        if (!fresh) return fail(fresh.error());
        run = std::move(*fresh);
        if (auto s = checks(); !s) return s;
        // The same list serves the check and the take-back, so the deposits that get moved are
        // exactly the ones that were checked.
        auto items = repo::list_direct_deposit_file_items(db, file_id);
        if (!items) return fail(items.error());
        if (auto s = check_file_paychecks(db, *items); !s) return s;
        return take_back_direct_deposit_file(db, *run, file->net_pay_account_id, file_id, *items);
    });
}

}  // namespace qv::payroll_tax
