#include "db/change_mark.hpp"

#include <sqlite3.h>

#include "db/connection.hpp"

namespace qv::db {

namespace {
thread_local std::int64_t rows_written_here = 0;
}  // namespace

ChangeMark change_mark(Connection& c) {
    ChangeMark mark;
    // A read brings the pager's version up to date with other connections'
    // commits (it is only looked at when a read begins).
    if (!c.query_row("PRAGMA schema_version", [](Stmt& st) { return st.get_int64(0); })) return mark;
    unsigned int version = 0;
    if (sqlite3_file_control(c.raw(), "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) return mark;
    mark.file_version = version;
    mark.rows_written = rows_written(c);
    mark.read = true;
    return mark;
}

std::int64_t rows_written(Connection& c) { return sqlite3_total_changes64(c.raw()); }

std::int64_t rows_written_by_this_thread() { return rows_written_here; }

void detail::count_rows_written_by_this_thread(std::int64_t rows) { rows_written_here += rows; }

}  // namespace qv::db
