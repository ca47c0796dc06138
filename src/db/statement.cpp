/*
 * Runs SQLite statements through a movable handle: values are bound, step() or run() executes, and
 * column getters read the row the last step left. Failures come back as DbError values carrying
 * SQLite's code and message, read from the connection before another call on it can replace them.
 * Steps that may write also feed the calling thread's row count, and may open a transaction of
 * their own or wait for a write lock. When a handle lets go, its statement returns to the owning
 * connection, or is finalized if it has no owner.
 */
#include "db/statement.hpp"

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "db/change_mark.hpp"
#include "db/commit_note.hpp"
#include "db/connection.hpp"
#include "db/write_lock_wait.hpp"

namespace qv::db {

// Emptying the source leaves its destructor nothing to give back, so the statement is returned
// once.
Stmt::Stmt(Stmt&& o) noexcept
    : owner_(std::exchange(o.owner_, nullptr)), stmt_(std::exchange(o.stmt_, nullptr)) {}

Stmt& Stmt::operator=(Stmt&& o) noexcept {
    if (this != &o) {
        // The statement held until now goes back first; overwriting the pointer would leak it.
        release();
        owner_ = std::exchange(o.owner_, nullptr);
        stmt_ = std::exchange(o.stmt_, nullptr);
    }
    return *this;
}

Stmt::~Stmt() { release(); }

void Stmt::release() {
    if (!stmt_) return;
    if (owner_) owner_->give_back(stmt_);
    else sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    owner_ = nullptr;
}

// SQLite gives no connection for a null statement, so the message then comes from the code alone.
DbError Stmt::error_from_code(int rc) const {
    sqlite3* db = sqlite3_db_handle(stmt_);
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return DbError{rc, msg ? msg : sqlite3_errstr(rc), true};
}

static DbResult<void> check_bind(const Stmt& s, int rc) {
    if (rc == SQLITE_OK) return {};
    sqlite3* db = sqlite3_db_handle(s.raw());
    return std::unexpected(DbError{rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), true});
}

DbResult<void> Stmt::bind(int index, std::int64_t v) { return check_bind(*this, sqlite3_bind_int64(stmt_, index, v)); }
DbResult<void> Stmt::bind(int index, double v) { return check_bind(*this, sqlite3_bind_double(stmt_, index, v)); }
DbResult<void> Stmt::bind(int index, std::string_view v) {
    // A null pointer would bind SQL NULL, so a view without data is bound as "" and stays an empty
    // text. SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns.
    return check_bind(*this, sqlite3_bind_text64(stmt_, index, v.data() ? v.data() : "", v.size(), SQLITE_TRANSIENT,
                                                 SQLITE_UTF8));
}
// SQLite keeps the pointer and makes no copy: the caller's bytes must stay alive and unchanged
// until the parameter is bound again or the statement is finalized.
DbResult<void> Stmt::bind_borrowed(int index, std::string_view v) {
    return check_bind(*this, sqlite3_bind_text64(stmt_, index, v.data() ? v.data() : "", v.size(), SQLITE_STATIC,
                                                 SQLITE_UTF8));
}
DbResult<void> Stmt::bind(int index, std::nullptr_t) { return check_bind(*this, sqlite3_bind_null(stmt_, index)); }
DbResult<void> Stmt::bind(int index, Blob v) {
    // An empty span may have a null pointer, which would bind NULL; this address keeps it a blob
    // of zero bytes.
    static const std::uint8_t empty = 0;
    const void* p = v.bytes.empty() ? &empty : v.bytes.data();
    return check_bind(*this, sqlite3_bind_blob64(stmt_, index, p, v.bytes.size(), SQLITE_TRANSIENT));
}

namespace {

// A single-row-set write whose transaction can end as soon as it is done:
// INSERT, UPDATE, DELETE or REPLACE as its first word, without RETURNING.
bool is_plain_row_write(sqlite3_stmt* st) {
    const char* sql = sqlite3_sql(st);
    if (!sql) return false;
    std::string_view text(sql);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t')) text.remove_prefix(1);
    // The letters up to the first other character, upper-cased: "  insert into t" gives INSERT. A
    // statement opening with WITH or a comment fails the test below and takes step()'s ordinary
    // path.
    std::string word;
    for (const char ch : text) {
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) break;
        word.push_back(static_cast<char>(ch >= 'a' ? ch - 'a' + 'A' : ch));
    }
    if (word != "INSERT" && word != "UPDATE" && word != "DELETE" && word != "REPLACE") return false;
    std::string upper(text);
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return upper.find("RETURNING") == std::string::npos;
}

}  // namespace

// True means a row is ready for the getters, false that the statement has finished.
DbResult<bool> Stmt::step() {
    // A statement that may write adds the rows it changed (its triggers'
    // too) to the calling thread's count; a read pays the test of its flag.
    const bool may_write = !sqlite3_stmt_readonly(stmt_);
    sqlite3* const handle = sqlite3_db_handle(stmt_);
    // A plain write outside a transaction, while the thread keeps a commit
    // note on this connection, runs in a transaction of its own: its COMMIT
    // carries the note (db/commit_note.hpp).
    if (may_write && owner_ && sqlite3_get_autocommit(handle) && commit_note_for(*owner_) &&
        is_plain_row_write(stmt_)) {
        if (auto b = owner_->exec_batch("BEGIN"); !b) return std::unexpected(b.error());
        const std::int64_t before = sqlite3_total_changes64(handle);
        const int rc = sqlite3_step(stmt_);
        detail::count_rows_written_by_this_thread(sqlite3_total_changes64(handle) - before);
        DbResult<void> ended{};
        if (rc == SQLITE_DONE) ended = owner_->exec_batch("COMMIT");
        if (rc == SQLITE_DONE && ended) return false;
        // Built before the reset and ROLLBACK below, which can replace the connection's error
        // message.
        DbError e = rc == SQLITE_DONE ? ended.error()
                                      : error_from_code(sqlite3_extended_errcode(handle));
        sqlite3_reset(stmt_);
        // Some errors make SQLite roll back by itself; autocommit is then on again and a ROLLBACK
        // would fail.
        if (!sqlite3_get_autocommit(handle)) (void)owner_->exec_batch("ROLLBACK");
        return std::unexpected(std::move(e));
    }
    const std::int64_t before = may_write ? sqlite3_total_changes64(handle) : 0;
    int rc = sqlite3_step(stmt_);
    std::optional<DbError> e;
    // A write stopped before it wrote anything, at a write lock held a
    // moment by another connection: stepped again once the lock is free.
    std::chrono::steady_clock::time_point first_busy{};
    while (rc == SQLITE_BUSY && may_write) {
        // Saved before the wait, so if the wait gives up the caller still gets the busy error.
        e = error_from_code(sqlite3_extended_errcode(handle));
        if (!pause_for_write_lock(handle, rc, first_busy)) break;
        e.reset();
        sqlite3_reset(stmt_);
        rc = sqlite3_step(stmt_);
    }
    // One difference spans all the tries, so a retried write is counted once.
    if (may_write) detail::count_rows_written_by_this_thread(sqlite3_total_changes64(handle) - before);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (!e) e = error_from_code(sqlite3_extended_errcode(handle));
    sqlite3_reset(stmt_);
    return std::unexpected(std::move(*e));
}

// Steps to the end, discarding rows. The result leaves out rows changed by triggers, and a
// statement that is no INSERT, UPDATE or DELETE leaves SQLite's earlier count in place.
DbResult<std::int64_t> Stmt::run() {
    for (;;) {
        auto r = step();
        if (!r) return std::unexpected(r.error());
        if (!*r) break;
    }
    return sqlite3_changes64(sqlite3_db_handle(stmt_));
}

// Needed before binding again once stepped, or SQLite refuses the bind as misuse. Bound values
// survive it.
void Stmt::reset() { sqlite3_reset(stmt_); }

int Stmt::column_count() const { return sqlite3_column_count(stmt_); }
std::string_view Stmt::column_name(int col) const {
    const char* n = sqlite3_column_name(stmt_, col);
    return n ? std::string_view(n) : std::string_view();
}
ColumnType Stmt::column_type(int col) const { return static_cast<ColumnType>(sqlite3_column_type(stmt_, col)); }
std::int64_t Stmt::get_int64(int col) const { return sqlite3_column_int64(stmt_, col); }
double Stmt::get_double(int col) const { return sqlite3_column_double(stmt_, col); }
// The view points into SQLite's memory and ends with the next step or reset. The text is fetched
// before its length, so the length is that of the UTF-8 form. NULL and "" both give an empty view.
std::string_view Stmt::text_view(int col) const {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    if (!t) return {};
    return {reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}
std::optional<std::string_view> Stmt::optional_text_view(int col) const {
    // One call for a NULL (no text pointer); a text of no bytes is "".
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    if (!t) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
}
std::vector<std::uint8_t> Stmt::get_blob(int col) const {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    if (!p || n <= 0) return {};
    return {p, p + n};
}
std::optional<std::string> Stmt::get_optional_text(int col) const {
    if (is_null(col)) return std::nullopt;
    return get_text(col);
}
std::optional<std::int64_t> Stmt::get_optional_int64(int col) const {
    // SQLite reads NULL as 0, so the test must come first to tell the two apart.
    if (is_null(col)) return std::nullopt;
    return get_int64(col);
}
std::optional<double> Stmt::get_optional_double(int col) const {
    if (is_null(col)) return std::nullopt;
    return get_double(col);
}

}  // namespace qv::db
