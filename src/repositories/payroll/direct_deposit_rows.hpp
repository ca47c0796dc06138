// Rows of direct_deposit_files and the paychecks one file paid. Each
// function takes the connection lock for its own statement (joining a
// caller's transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/payroll/direct_deposit.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// (id, pay_run_id, kind, file_name, effective_date, entry_count,
// total_amount, created_at) by position.
DbResult<models::DirectDepositFile> read_direct_deposit_file_row(const db::Stmt& st);

// (payroll item id, check line id) by position.
DbResult<std::pair<std::int64_t, std::optional<std::int64_t>>> read_direct_deposit_file_item_row(const db::Stmt& st);

// The files of one pay run, or with none the files of no pay run (the
// prenote files); newest first by id.
Result<std::vector<models::DirectDepositFile>> list_direct_deposit_files(db::Database& db,
                                                                          std::optional<std::int64_t> pay_run_id);

// The paychecks a file paid: (payroll item id, check line id).
Result<std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>>> list_direct_deposit_file_items(
    db::Database& db, std::int64_t file_id);

// Names the file a client saves (the host writes no file of its own). An id
// naming no row changes nothing.
Status set_direct_deposit_file_name(db::Database& db, std::int64_t file_id, const std::string& file_name);

}  // namespace qv::repo
