// Reading the accountant's journal entries (source type "accountant") with
// their lines, in the form they travel back to the business.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db
namespace qv::models {
struct SentEntry;
struct SentLine;
}  // namespace qv::models

namespace qv::accountant {

// Columns: 0 id, 1 entry_number, 2 entry_date, 3 description (text or NULL),
// 4 is_adjusting (any non-zero is true). The lines are left empty.
DbResult<models::SentEntry> read_sent_entry_row(const db::Stmt& st);

// Columns: 0 account_number, 1 account name, 2 system_role (or NULL), 3 line
// description (or NULL), 4 debit, 5 credit (reals), 6 class name, 7 location
// name (each text or NULL).
DbResult<models::SentLine> read_sent_line_row(const db::Stmt& st);

// Every entry of source type "accountant", by entry_date then id, each with
// its lines by line_order then id, under one hold of the connection lock (the
// line query prepared once). In an accountant's copy the entries the copy
// itself recorded in accountant_entries_imported (entries already in the
// business's books when the copy was made) are left out; the business's own
// books list all of them. Database kind of the service error on failure.
Result<std::vector<models::SentEntry>> collect_accountant_entries(db::Database& db);

}  // namespace qv::accountant
