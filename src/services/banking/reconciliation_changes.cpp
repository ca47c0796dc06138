// The changes of a started reconciliation: clearing lines, finalizing,
// reopening, deleting and its notes. Each runs its guards and writes in one
// transaction.
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "json/json.hpp"
#include "models/banking/reconciliation.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_reconciliation.hpp"
#include "services/banking/reconciliation_steps.hpp"
#include "services/audit/audit_log.hpp"

namespace qv::banking {

namespace {

// Half a cent, because the difference comes from doubles: a leftover of 0.004 still finalizes, a
// real cent of 0.01 does not.
constexpr double kFinalizeTolerance = 0.005;

Status touch(db::Connection& c, std::int64_t id) {
    auto r = c.execute("UPDATE bank_reconciliations SET updated_at = datetime('now') WHERE id = ?1", id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

// True when the line is on `ledger` and dated on or before `date`: the lines
// the worksheet of this reconciliation can offer.
Result<bool> line_in_register(db::Connection& c, std::int64_t line_id, std::int64_t ledger, const std::string& date) {
    // The id picks at most one line, so the count is 0 or 1. Entry dates compare as text, which is
    // calendar order for "YYYY-MM-DD", and the statement date itself is included.
    auto n = c.query_row(
        "SELECT COUNT(*) FROM journal_entry_lines jel JOIN journal_entries je ON je.id = jel.journal_entry_id "
        "WHERE jel.id = ?1 AND jel.account_id = ?2 AND je.entry_date <= ?3 AND " QV_SQL_ENTRY_POSTED(je),
        [](db::Stmt& st) { return rows::read_integer(st, 0); }, line_id, ledger, date);
    if (!n) return fail(AppError::from_sqlite(n.error()));
    return *n > 0;
}

Status clear_line(db::Connection& c, const models::BankReconciliation& rec, std::int64_t line_id) {
    // Items hold ledger lines, not bank rows, so the bank account is first turned into its ledger
    // account. `rec.id` must be set, as it is for a loaded reconciliation.
    auto ledger = detail::reconciliation_ledger_account(c, rec.bank_account_id);
    if (!ledger) return fail(ledger.error());
    auto in_register = line_in_register(c, line_id, *ledger, rec.statement_date);
    if (!in_register) return fail(in_register.error());
    if (!*in_register)
        return fail(AppError::validation("That line isn't in this reconciliation's register on or before the "
                                         "statement date, so it can't be cleared here."));
    auto ins = c.execute("INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) VALUES "
                         "(?1, ?2)",
                         *rec.id, line_id);
    // A failed insert isn't yet a refusal. If the line is already an item of this reconciliation,
    // ticking it again counts as done; otherwise the line is reported as held by another one.
    if (ins) return {};
    auto here = c.query_row(
        "SELECT COUNT(*) FROM bank_reconciliation_items WHERE reconciliation_id = ?1 AND journal_entry_line_id = ?2",
        [](db::Stmt& st) { return rows::read_integer(st, 0); }, *rec.id, line_id);
    if (here && *here > 0) return {};
    return fail(AppError::validation("That transaction is already cleared in another reconciliation."));
}

}  // namespace

Status set_line_cleared(db::Database& db, std::int64_t reconciliation_id, std::int64_t journal_entry_line_id,
                        bool cleared) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto rec = load_reconciliation(db, reconciliation_id);
        if (!rec) return fail(rec.error());
        // The status is read in the same transaction as the change, so the reconciliation can't be
        // finalized between this test and the write.
        if (rec->status != "draft")
            return fail(AppError::validation("This reconciliation is finalized and can no longer be edited."));
        if (cleared) {
            if (auto r = clear_line(c, *rec, journal_entry_line_id); !r) return r;
        } else {
            // Unticking skips the register check, so a line that no longer falls within the
            // register can still be taken off. Removing a line that isn't ticked deletes nothing
            // and succeeds.
            auto del = c.execute(
                "DELETE FROM bank_reconciliation_items WHERE reconciliation_id = ?1 AND journal_entry_line_id = ?2",
                reconciliation_id, journal_entry_line_id);
            if (!del) return fail(AppError::from_sqlite(del.error()));
        }
        // Reached after either change, and also when a tick found the line already cleared here,
        // so updated_at moves in that case too.
        return touch(c, reconciliation_id);
    });
}

Result<models::BankReconciliation> finalize_reconciliation(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::BankReconciliation> {
        // The worksheet is built anew inside the transaction, so the difference tested below
        // reflects the items as they stand now and not what a screen showed earlier.
        auto ws = build_reconciliation_worksheet(db, id);
        if (!ws) return fail(ws.error());
        if (ws->reconciliation.status != "draft")
            return fail(AppError::validation("This reconciliation is already finalized."));
        if (std::fabs(ws->difference) > kFinalizeTolerance)
            return fail(AppError::validation(
                fmt::format("Can't finalize: the cleared balance is off by {:.2f} from the statement ending "
                            "balance. Clear or un-clear items until the difference is $0.00.",
                            ws->difference)));
        // The opening balance it began from clears with it, so no later statement counts it again.
        auto opening = detail::opening_part(c, ws->reconciliation);
        // This must use the reconciliation as loaded, while still a draft: the opening lines that
        // belong to no reconciliation are included for drafts alone.
        if (!opening) return fail(opening.error());
        // Some of these lines may be items already, for example when a reopened reconciliation is
        // finalized again, since reopening removes no items. OR IGNORE passes over those and adds
        // the rest.
        for (const std::int64_t line_id : opening->line_ids)
            if (auto ins = c.execute("INSERT OR IGNORE INTO bank_reconciliation_items (reconciliation_id, "
                                     "journal_entry_line_id) VALUES (?1, ?2)",
                                     id, line_id);
                !ins)
                return fail(AppError::from_sqlite(ins.error()));
        auto up = c.execute("UPDATE bank_reconciliations SET status = 'finalized', finalized_at = datetime('now'), "
                            "updated_at = datetime('now') WHERE id = ?1",
                            id);
        if (!up) return fail(AppError::from_sqlite(up.error()));
        // It is read again so the caller gets the new status and finalized_at, not the draft
        // loaded above.
        return load_reconciliation(db, id);
    });
}

// Guards reopening and deleting alike, because each reconciliation starts from the one before.
// With January and February finalized, January is refused until February is gone; with March in
// progress, February is refused too.
Status ensure_latest_finalized(db::Database& db, const models::BankReconciliation& rec) {
    auto g = db::lock_connection(db);
    const auto latest = detail::last_finalized(g.conn(), rec.bank_account_id);
    // Finding no finalized reconciliation at all, or failing to read it, is refused in the same
    // way as finding a later one.
    if (!latest || !rec.id || latest->id != *rec.id)
        return fail(AppError::validation(
            "Only the most recent finalized reconciliation can be reopened or undone. To go further back, reopen "
            "and discard the later ones first."));
    auto drafts = detail::draft_count(g.conn(), rec.bank_account_id);
    if (drafts && *drafts > 0)
        return fail(AppError::validation(
            "Discard the in-progress reconciliation first — its beginning balance is based on this one."));
    return {};
}

Result<models::BankReconciliation> reopen_reconciliation(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::BankReconciliation> {
        auto rec = load_reconciliation(db, id);
        if (!rec) return fail(rec.error());
        if (rec->status != "finalized") return fail(AppError::validation("This reconciliation is already in progress."));
        if (auto r = ensure_latest_finalized(db, *rec); !r) return fail(r.error());
        // Just the status and its time go back; the cleared lines stay ticked, so the user
        // continues from where it was finalized.
        auto up = c.execute("UPDATE bank_reconciliations SET status = 'draft', finalized_at = NULL, "
                            "updated_at = datetime('now') WHERE id = ?1",
                            id);
        if (!up) return fail(AppError::from_sqlite(up.error()));
        // The text is put together by hand to fix the key order, while json::write still quotes
        // and escapes each value. The old and new values differ in the status alone.
        auto values = [&](std::string_view status) {
            // Keys in this order: statement_date, then status.
            return "{\"statement_date\":" + json::write(json::Value(rec->statement_date)) +
                   ",\"status\":" + json::write(json::Value(status)) + "}";
        };
        (void)ledger::write_audit_log(db, "bank_reconciliations", id, ledger::kAuditUpdate, values("finalized"),
                                      values("draft (reopened)"));
        return load_reconciliation(db, id);
    });
}

Status delete_reconciliation(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto rec = load_reconciliation(db, id);
        if (!rec) return fail(rec.error());
        // A draft can be deleted at once, as nothing later is based on it. A finalized one has to
        // pass the same guard as reopening.
        if (rec->status == "finalized")
            if (auto r = ensure_latest_finalized(db, *rec); !r) return r;
        auto del = c.execute("DELETE FROM bank_reconciliations WHERE id = ?1", id);
        if (!del) return fail(AppError::from_sqlite(del.error()));
        return {};
    });
}

Status update_reconciliation_notes(db::Database& db, std::int64_t id, std::string_view notes) {
    auto g = db::lock_connection(db);
    // The draft condition sits in the statement itself, so test and write are one step. For a
    // finalized reconciliation or an unknown id no row matches, and the call still returns
    // success.
    auto r = g->execute("UPDATE bank_reconciliations SET notes = ?2, updated_at = datetime('now') WHERE id = ?1 AND "
                        "status = 'draft'",
                        id, notes);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

// Gives a yes or no despite its name: true when the line is an item of at least one
// reconciliation, whether draft or finalized.
Result<bool> count_line_reconciliations(db::Database& db, std::int64_t journal_entry_line_id) {
    auto g = db::lock_connection(db);
    auto n = g->query_row("SELECT COUNT(*) FROM bank_reconciliation_items WHERE journal_entry_line_id = ?1",
                          [](db::Stmt& st) { return rows::read_integer(st, 0); }, journal_entry_line_id);
    if (!n) return fail(AppError::from_sqlite(n.error()));
    return *n > 0;
}

}  // namespace qv::banking
