/*
 * Decides whether a review step may be applied to a bank transaction, and words the refusal when
 * it may not. One query reads the line's status together with the journal entry it points to and
 * packs both into a ReviewedLine. step_goes_on then judges that snapshot alone, and what_was_done
 * turns the same snapshot into the message, so verdict and wording cannot disagree. Nothing is
 * written here, so the caller has to make its own change under the same lock.
 */
#include "services/banking/bank_review.hpp"

#include <optional>
#include <string>

#include "db/connection.hpp"
#include "models/banking/bank_transaction.hpp"
#include "repositories/banking/bank_transaction_rows.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/ledger/entry_names.hpp"

namespace qv::banking {

namespace {

// A line's review state with the entry it holds, if any.
struct ReviewedLine {
    models::ReconciliationStatus status = models::ReconciliationStatus::Unreconciled;
    std::optional<std::int64_t> entry_id;  // kept, whether or not the entry still exists
    bool has_entry = false;
    bool own_entry = false;  // the entry was made from this line (categorized)
    std::string entry;       // as ledger::entry_reference says it
};

// match_entry_id matters to Match alone. A line matched to entry 7 is refused for 7 and goes on
// for 8; a matched line with no entry id also goes on, because an empty optional differs from any
// number.
bool step_goes_on(ReviewStep step, const ReviewedLine& line, std::int64_t match_entry_id) {
    using S = models::ReconciliationStatus;
    switch (step) {
        case ReviewStep::Categorize:
        case ReviewStep::Reconcile: return line.status == S::Unreconciled || line.status == S::Matched;
        case ReviewStep::Match:
            return line.status == S::Unreconciled || (line.status == S::Matched && line.entry_id != match_entry_id);
        case ReviewStep::Exclude: return line.status == S::Unreconciled;
        case ReviewStep::Undo: return line.status != S::Unreconciled || line.entry_id.has_value();
    }
    return false;
}

// Called once step_goes_on has refused. An unreconciled line is refused by Undo alone, and then
// only if it holds no entry id, which is why the last sentence can speak of undoing.
std::string what_was_done(const ReviewedLine& line) {
    using S = models::ReconciliationStatus;
    const std::string start = "This bank transaction is already ";
    switch (line.status) {
        case S::Excluded: return start + "excluded.";
        case S::Matched: return start + (line.has_entry ? "matched to " + line.entry + "." : "matched.");
        case S::Reconciled:
            if (!line.has_entry) return start + "reconciled.";
            return start + (line.own_entry ? "categorized on " : "reconciled with ") + line.entry + ".";
        case S::Unreconciled: break;
    }
    return start + "unreconciled: there is nothing to undo.";
}

}  // namespace

Status check_review_step(db::Connection& c, std::int64_t bank_transaction_id, ReviewStep step,
                         std::int64_t match_entry_id) {
    // The LEFT JOIN keeps the line when its entry no longer exists; je.id is then null, has_entry
    // stays false and the message names no entry.
    auto line = c.query_optional(
        "SELECT bt.reconciliation_status, bt.matched_journal_entry_id, je.id, je.entry_number, je.source_type, "
        "je.source_id, je.entry_date FROM bank_transactions bt "
        "LEFT JOIN journal_entries je ON je.id = bt.matched_journal_entry_id WHERE bt.id = ?1",
        [bank_transaction_id](db::Stmt& st) -> DbResult<ReviewedLine> {
            rows::RowReader r(st);
            ReviewedLine l;
            l.status = repo::parse_reconciliation_status(r.opt_text(0).value_or(""));
            l.entry_id = r.opt_integer(1);
            const bool holds = l.entry_id.has_value();
            const bool found = r.opt_integer(2).has_value();
            const std::string number = r.opt_text(3).value_or("");
            const std::string source = r.opt_text(4).value_or("");
            const std::optional<std::int64_t> source_id = r.opt_integer(5);
            const std::string day = r.opt_text(6).value_or("");
            l.has_entry = holds && found;
            // An entry without a source id never counts as the line's own, since an empty optional
            // is unequal to the transaction id.
            l.own_entry = found && source == "bank_transaction" && source_id == bank_transaction_id;
            if (l.has_entry) l.entry = ledger::entry_reference(number, source, day);
            return r.finish(std::move(l));
        },
        bank_transaction_id);
    if (!line) return fail(AppError::from_sqlite(line.error()));
    // The outer result tells whether the query ran, the inner optional whether the row was there.
    if (!*line) return fail(AppError::not_found("Bank transaction " + std::to_string(bank_transaction_id) + " not found"));
    if (step_goes_on(step, **line, match_entry_id)) return {};
    return fail(AppError::validation(what_was_done(**line)));
}

}  // namespace qv::banking
