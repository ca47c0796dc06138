// The statements of a pay run's processing and the three reads its journal
// builder makes, whatever the number of paychecks: the employees' classes by
// one IN list, every split of the run, and the employer-paid local taxes of
// the run. No transaction of their own: processing runs them in its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/payroll_args.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// Every paycheck of the run takes its employee's current class.
Status stamp_pay_run_classes(db::Database& db, std::int64_t pay_run_id);
Status set_pay_run_posting_version(db::Database& db, std::int64_t pay_run_id, std::int64_t version);
// Splits without an account take the employee's wage account; paychecks
// without a split get one (employee's class and wage account, all the
// paycheck's hours, sort order 0).
Status complete_pay_run_splits(db::Database& db, std::int64_t pay_run_id);
Status link_pay_run_entry(db::Database& db, std::int64_t pay_run_id, std::int64_t journal_entry_id);

// (employee id, current class) of the listed employees. `employee_ids` may
// repeat; an empty list runs no query.
Result<std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>>> employee_classes(
    db::Database& db, const std::vector<std::int64_t>& employee_ids);

// (payroll item id, split) of every split of the run, by item, sort order, id.
Result<std::vector<std::pair<std::int64_t, models::PayrollItemSplit>>> pay_run_split_rows(db::Database& db,
                                                                                          std::int64_t pay_run_id);

// (employee id, employer-paid local taxes over the whole run).
Result<std::vector<std::pair<std::int64_t, double>>> pay_run_employer_local_taxes(db::Database& db,
                                                                                  std::int64_t pay_run_id);

// The item's splits by sort order, then id; an unknown item: empty.
Result<std::vector<models::PayrollItemSplit>> list_item_split_rows(db::Database& db, std::int64_t payroll_item_id);
// Delete, then insert each split with its hours rounded to cents and
// sort_order 0, 1, ...; stops at the first failing statement.
Status replace_item_split_rows(db::Database& db, std::int64_t payroll_item_id,
                               const std::vector<models::PayrollItemSplit>& splits);
// Whether a class (or an account) with this id exists.
Result<bool> class_exists(db::Database& db, std::int64_t class_id);
Result<bool> account_exists(db::Database& db, std::int64_t account_id);
// The status text of the paycheck's run; none when the paycheck or run is gone.
Result<std::optional<std::string>> item_pay_run_status(db::Database& db, std::int64_t payroll_item_id);

// The hidden pay-run column keys as stored, by key.
Result<std::vector<std::string>> hidden_pay_run_column_rows(db::Database& db);
// Empties the table, then inserts each key (a repeat once).
Status replace_hidden_pay_run_columns(db::Database& db, const std::vector<std::string>& keys);


}  // namespace qv::repo
