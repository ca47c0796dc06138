// Garnishment rows. Each function holds the connection lock for its one
// statement and opens no transaction.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/payroll/payroll_records.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// One garnishment row by column name; `is_active` true only for 1.
DbResult<models::Garnishment> read_garnishment_row(const db::Stmt& st);

// Every garnishment of the employee, active or not, by priority, then id.
Result<std::vector<models::Garnishment>> list_garnishment_rows(db::Database& db, std::int64_t employee_id);
// The new id (`id` and `created_at` of the record ignored).
Result<std::int64_t> insert_garnishment_row(db::Database& db, const models::Garnishment& g);
// Rewrites the row of the record's id (never its employee); no row: no change.
Status update_garnishment_row(db::Database& db, const models::Garnishment& g);
// Deletes the row; NotFound "Garnishment {id} not found" when there is none.
Status delete_garnishment_row(db::Database& db, std::int64_t id);

}  // namespace qv::repo
