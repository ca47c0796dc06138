// A paycheck's hours split over classes and wage accounts, and the pay-run
// screen's hidden columns. Checks run before anything is written; each save
// is one transaction (joining a caller's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/payroll_args.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// The paycheck's splits by sort order, then id; an unknown paycheck: none.
Result<std::vector<models::PayrollItemSplit>> list_item_splits(db::Database& db, std::int64_t payroll_item_id);
inline Result<std::vector<models::PayrollItemSplit>> list_payroll_item_splits(db::Database& db, std::int64_t id) {
    return list_item_splits(db, id);
}

// Refuses a paycheck on no run ("That paycheck isn't on a pay run."), a
// processed or void run, and any split with negative, infinite or NaN hours
// (the whole save), a class or account that does not exist ("Class {id} not
// found", "Account {id} not found"); keeps the splits with hours above 0 in order, stores
// them (hours to cents, sort order 0, 1, ...) and answers the stored list.
// Draft and approved runs may change.
Result<std::vector<models::PayrollItemSplit>> save_item_splits(db::Database& db, std::int64_t payroll_item_id,
                                                               const std::vector<models::PayrollItemSplit>& splits);
inline Result<std::vector<models::PayrollItemSplit>> replace_payroll_item_splits(
    db::Database& db, std::int64_t id, const std::vector<models::PayrollItemSplit>& splits) {
    return save_item_splits(db, id, splits);
}

// The stored rows replaced by `splits` as given (no checks).
Status replace_item_splits(db::Database& db, std::int64_t payroll_item_id,
                           const std::vector<models::PayrollItemSplit>& splits);

// The eleven column keys, in screen order.
const std::vector<std::string>& pay_run_column_keys();

// The hidden keys stored, known ones only, by key.
Result<std::vector<std::string>> get_pay_run_columns(db::Database& db);
inline Result<std::vector<std::string>> list_hidden_pay_run_columns(db::Database& db) {
    return get_pay_run_columns(db);
}

// Refuses the whole list at its first unknown key (exact case); else stores
// the set and answers get_pay_run_columns.
Result<std::vector<std::string>> save_pay_run_columns(db::Database& db, const std::vector<std::string>& keys);
inline Result<std::vector<std::string>> set_hidden_pay_run_columns(db::Database& db,
                                                                   const std::vector<std::string>& keys) {
    return save_pay_run_columns(db, keys);
}

}  // namespace qv::payroll
