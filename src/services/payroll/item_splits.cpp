/*
 * Saves how a paycheck's hours are divided, and which pay-run columns are hidden. Both saves
 * refuse bad input before writing, replace the stored set in one transaction, then read it back,
 * so the caller receives what the database holds. The unchecked replace_item_splits is the last
 * step of save_item_splits; a caller using it directly must do the checks itself.
 */
#include "services/payroll/item_splits.hpp"

#include <algorithm>
#include <cmath>

#include "db/connection.hpp"
#include "repositories/payroll/pay_run_posting_rows.hpp"

namespace qv::payroll {

Result<std::vector<models::PayrollItemSplit>> list_item_splits(db::Database& db, std::int64_t payroll_item_id) {
    return repo::list_item_split_rows(db, payroll_item_id);
}

Status replace_item_splits(db::Database& db, std::int64_t payroll_item_id,
                           const std::vector<models::PayrollItemSplit>& splits) {
    return repo::replace_item_split_rows(db, payroll_item_id, splits);
}

Result<std::vector<models::PayrollItemSplit>> save_item_splits(db::Database& db, std::int64_t payroll_item_id,
                                                               const std::vector<models::PayrollItemSplit>& splits) {
    // The run's status is read in the transaction that writes, so the run cannot become processed
    // between the check and the replacement.
    auto saved = db::with_transaction(db, [&]() -> Status {
        auto status = repo::item_pay_run_status(db, payroll_item_id);
        if (!status) return fail(status.error());
        // An empty optional is a successful read that found no run, unlike the failed read above.
        if (!*status) return fail(AppError::not_found("That paycheck isn't on a pay run."));
        if (**status == "processed" || **status == "void")
            return fail(AppError::business_rule(
                "This pay run has been processed: its checks have posted where they were charged."));
        // Splits of 8, 0 and 4 hours keep the 8 and the 4; 8, 0 and -1 refuse the whole save. If
        // every split has zero hours, the list stays empty and the paycheck ends up with no
        // splits.
        std::vector<models::PayrollItemSplit> kept;
        for (const auto& s : splits) {
            // -0 passes as zero; NaN fails the comparison.
            if (!(std::isfinite(s.hours) && s.hours >= 0.0))
                return fail(AppError::validation("Hours on a split can't be negative."));
            if (s.hours > 0.0) kept.push_back(s);
        }
        // Checked here so that a mistyped id is named, not a broken reference.
        for (const auto& s : kept) {
            // Class and account are each optional; one left unset is not looked up.
            if (s.class_id) {
                auto found = repo::class_exists(db, *s.class_id);
                if (!found) return fail(found.error());
                if (!*found) return fail(AppError::not_found("Class " + std::to_string(*s.class_id) + " not found"));
            }
            if (s.account_id) {
                auto found = repo::account_exists(db, *s.account_id);
                if (!found) return fail(found.error());
                if (!*found)
                    return fail(AppError::not_found("Account " + std::to_string(*s.account_id) + " not found"));
            }
        }
        return replace_item_splits(db, payroll_item_id, kept);
    });
    if (!saved) return fail(saved.error());
    return list_item_splits(db, payroll_item_id);
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Both functions below test keys against this list, so a new column has to be added here
// before it can be hidden.
const std::vector<std::string>& pay_run_column_keys() {
    static const std::vector<std::string> keys = {"overtime", "double_time", "vacation",       "sick",
                                                  "bonus",    "commission",  "tips",           "cash_tips",
                                                  "reimbursements", "advance", "repay"};
    return keys;
}

Result<std::vector<std::string>> get_pay_run_columns(db::Database& db) {
    auto stored = repo::hidden_pay_run_column_rows(db);
    if (!stored) return stored;
    const auto& known = pay_run_column_keys();
    // A stored key that is no longer known is dropped from the answer without an error; its row is
    // not touched here.
    std::erase_if(*stored,
                  [&](const std::string& k) { return std::find(known.begin(), known.end(), k) == known.end(); });
    return stored;
}

Result<std::vector<std::string>> save_pay_run_columns(db::Database& db, const std::vector<std::string>& keys) {
    const auto& known = pay_run_column_keys();
    // The keys are checked before the transaction opens, so a refused list leaves the stored set
    // as it was.
    for (const auto& k : keys)
        if (std::find(known.begin(), known.end(), k) == known.end())
            return fail(AppError::validation("There's no pay-run column called \"" + k + "\"."));
    auto saved = db::with_transaction(db, [&]() -> Status { return repo::replace_hidden_pay_run_columns(db, keys); });
    if (!saved) return fail(saved.error());
    return get_pay_run_columns(db);
}

}  // namespace qv::payroll
