#include "db/row_write_note.hpp"

#include <cstring>
#include <string_view>
#include <mutex>

// The pre-update hook is declared only where SQLite is built with it, as
// Debian's library is (the build defines this for the program's sources).
#include <sqlite3.h>

#include "db/connection.hpp"

namespace qv::db {

namespace {

thread_local RowWriteNote* t_note = nullptr;

// Installed once per open company; its cost without a note is one test.
struct RowWriteHook {
    std::once_flag installed;
};

void on_row_write(void*, sqlite3*, int op, const char* database, const char* table, sqlite3_int64 old_id,
                  sqlite3_int64 new_id) {
    if (!t_note || std::strcmp(database, "main") != 0) return;
    t_note->noted(table, op == SQLITE_DELETE ? old_id : new_id);
}

}  // namespace

RowWriteNote::RowWriteNote(Database& db) {
    if (t_note) return;
    std::call_once(db.shared_state<RowWriteHook>().installed, [&db] {
        auto g = lock_connection(db);
        sqlite3_preupdate_hook(g.conn().raw(), &on_row_write, nullptr);
    });
    t_note = this;
    active_ = true;
}

RowWriteNote::~RowWriteNote() {
    if (active_) t_note = nullptr;
}

void RowWriteNote::noted(const char* table, std::int64_t id) {
    if (std::strncmp(table, "sqlite_", 7) == 0) return;
    const std::string_view name(table);
    const std::pair<std::string_view, std::int64_t> row{name, id};
    if (rows_.size() < kMaxRows) {
        if (!rows_.contains(row)) rows_.emplace(std::string(name), id);
        return;
    }
    // Past the kept rows a write allocates only the first time its table is
    // named: a bulk command writes many rows of few tables.
    if (past_rows_.contains(name) || rows_.contains(row)) return;
    past_rows_.emplace(name);
}

}  // namespace qv::db
