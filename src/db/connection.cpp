#include "db/connection.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "db/busy_timeout.hpp"
#include "db/change_mark.hpp"
#include "db/commit_note.hpp"
#include "db/log_checkpointer.hpp"
#include "db/migrations.hpp"
#include "db/page_cache.hpp"
#include "db/planner_statistics.hpp"
#include "db/side_tables.hpp"
#include "db/speed_indexes.hpp"
#include "db/sqlite_memory.hpp"
#include "db/write_lock_wait.hpp"

namespace qv::db {

namespace {

// Once per process, before the library's first use (a later call is refused
// by SQLite and changes nothing): no memory statistics. Nothing here reads
// them (memory used, heap limits), and keeping them takes a process-wide
// mutex around every allocation and release the library makes.
void configure_sqlite_once() {
    // Both before SQLite starts: it starts with the first connection.
    static const int configured = (install_sqlite_memory(), sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0));
    (void)configured;
}

int collate_natural(void*, int na, const void* a, int nb, const void* b) {
    return natural_sort_compare(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                                std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

}  // namespace

int Connection::default_flags() {
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
}
int Connection::read_only_flags() { return SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX; }

DbResult<std::unique_ptr<Connection>> Connection::open(const std::string& path, int flags) {
    return open(path, flags, std::string());
}

DbResult<std::unique_ptr<Connection>> Connection::open(const std::string& path, int flags, const std::string& vfs) {
    if (path.find('\0') != std::string::npos) {
        return std::unexpected(DbError{SQLITE_MISUSE, "path contains a NUL byte", false});
    }
    configure_sqlite_once();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, vfs.empty() ? nullptr : vfs.c_str());
    if (rc != SQLITE_OK) {
        DbError e{rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc), true};
        if (raw) e.code = sqlite3_extended_errcode(raw);
        sqlite3_close_v2(raw);
        return std::unexpected(std::move(e));
    }
    sqlite3_extended_result_codes(raw, 1);
    // Every connection knows the program's natural order of numbers: speed
    // indexes are built in it, and a connection without it could neither
    // write the tables they cover nor check the file.
    if (const int c = sqlite3_create_collation_v2(raw, "NATURALSORT", SQLITE_UTF8, nullptr, collate_natural, nullptr);
        c != SQLITE_OK) {
        DbError e{c, sqlite3_errmsg(raw), true};
        sqlite3_close_v2(raw);
        return std::unexpected(std::move(e));
    }
    return std::unique_ptr<Connection>(new Connection(raw));
}

Connection::~Connection() {
    for (auto& c : cache_) sqlite3_finalize(c.stmt);
    cache_.clear();
    by_key_.clear();
    by_stmt_.clear();
    sqlite3_close_v2(db_);
}

DbError Connection::last_error(int rc) const {
    (void)rc;
    return DbError{sqlite3_extended_errcode(db_), sqlite3_errmsg(db_), true};
}

namespace {

// A cheap first test of a statement's text: its length and a few of its bytes
// (at the start, the middle and the end, where texts of one length differ
// most). Equal texts give equal keys; a match is confirmed on the whole text.
std::uint64_t statement_key(std::string_view sql) {
    std::uint64_t k = sql.size();
    if (sql.empty()) return k;
    const auto byte_at = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(sql[i])); };
    k = k * 1099511628211ULL ^ byte_at(sql.size() / 2);
    k = k * 1099511628211ULL ^ byte_at(sql.size() - 1);
    k = k * 1099511628211ULL ^ byte_at(sql.size() * 3 / 4);
    k = k * 1099511628211ULL ^ byte_at(sql.size() / 4);
    return k;
}

}  // namespace

DbResult<Stmt> Connection::prepare(std::string_view sql) {
    const std::uint64_t key = statement_key(sql);
    for (auto [it, end] = by_key_.equal_range(key); it != end; ++it) {
        CachedStmt& c = cache_[it->second];
        if (c.lent || c.sql != sql) continue;
        c.lent = true;
        c.used = ++clock_;
        return Stmt(this, c.stmt);
    }
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                                      &tail);
    if (rc != SQLITE_OK) {
        DbError e = last_error(rc);
        sqlite3_finalize(s);
        return std::unexpected(std::move(e));
    }
    if (!s) return std::unexpected(DbError{SQLITE_MISUSE, "empty SQL statement", false});
    if (tail) {
        const char* end = sql.data() + sql.size();
        for (const char* p = tail; p < end; ++p) {
            if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';') {
                sqlite3_finalize(s);
                return std::unexpected(DbError{SQLITE_MISUSE, "multiple statements provided", false});
            }
        }
    }
    evict_idle_statement();
    cache_.push_back(CachedStmt{std::string(sql), s, key, ++clock_, true});
    index_statement(cache_.size() - 1);
    return Stmt(this, s);
}

void Connection::index_statement(std::size_t at) {
    by_key_.emplace(cache_[at].key, at);
    by_stmt_[cache_[at].stmt] = at;
}

void Connection::unindex_statement(std::size_t at) {
    for (auto [it, end] = by_key_.equal_range(cache_[at].key); it != end; ++it)
        if (it->second == at) {
            by_key_.erase(it);
            break;
        }
    by_stmt_.erase(cache_[at].stmt);
}

void Connection::evict_idle_statement() {
    while (cache_.size() >= kStatementCacheSize) {
        auto oldest = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (!it->lent && (oldest == cache_.end() || it->used < oldest->used)) oldest = it;
        // Every cached statement lent out at once: the cache grows past its
        // size until they come back.
        if (oldest == cache_.end()) return;
        const auto at = static_cast<std::size_t>(oldest - cache_.begin());
        const std::size_t last = cache_.size() - 1;
        unindex_statement(at);
        sqlite3_finalize(oldest->stmt);
        if (at != last) {
            unindex_statement(last);
            *oldest = std::move(cache_.back());
            cache_.pop_back();
            index_statement(at);
        } else {
            cache_.pop_back();
        }
    }
}

void Connection::give_back(sqlite3_stmt* s) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (auto it = by_stmt_.find(s); it != by_stmt_.end()) {
        cache_[it->second].lent = false;
        return;
    }
    sqlite3_finalize(s);  // not (or no longer) cached
}

namespace {
thread_local CommitNoteScope* t_commit_note = nullptr;
thread_local bool t_writing_commit_note = false;

bool starts_with_sql_word(std::string_view sql, std::string_view word) {
    if (sql.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char ch = sql[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != word[i]) return false;
    }
    return sql.size() == word.size() || sql[word.size()] == ' ' || sql[word.size()] == ';';
}

// Runs each statement of `text` to its end, as sqlite3_exec does, except that
// a write that meets the write lock held a moment by another connection
// waits for it (db/write_lock_wait.hpp). The error is SQLite's for the
// statement that failed.
DbResult<void> run_text(sqlite3* db, const char* text) {
    const auto failed = [db] { return std::unexpected(DbError{sqlite3_extended_errcode(db), sqlite3_errmsg(db), true}); };
    const char* rest = text;
    while (*rest) {
        sqlite3_stmt* s = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(db, rest, -1, &s, &next) != SQLITE_OK) return failed();
        rest = next;
        if (s == nullptr) continue;  // only a comment or white space
        int rc = sqlite3_step(s);
        while (rc == SQLITE_ROW) rc = sqlite3_step(s);
        std::chrono::steady_clock::time_point first_busy{};
        while (rc == SQLITE_BUSY && !sqlite3_stmt_readonly(s)) {
            // Kept before the pause, which runs a statement of its own.
            DbError busy{sqlite3_extended_errcode(db), sqlite3_errmsg(db), true};
            if (!pause_for_write_lock(db, rc, first_busy)) {
                sqlite3_finalize(s);
                return std::unexpected(std::move(busy));
            }
            sqlite3_reset(s);
            do rc = sqlite3_step(s);
            while (rc == SQLITE_ROW);
        }
        if (rc != SQLITE_DONE) {
            auto e = failed();
            sqlite3_finalize(s);
            return e;
        }
        sqlite3_finalize(s);
    }
    return {};
}
}  // namespace

CommitNoteScope::CommitNoteScope(const Connection& target, CommitNoteWriter write)
    : rows_at_begin(rows_written_by_this_thread()), outer_(t_commit_note), target_(&target), write_(std::move(write)) {
    t_commit_note = this;
}

CommitNoteScope::~CommitNoteScope() { t_commit_note = outer_; }

CommitNoteScope* commit_note_for(const Connection& c) {
    if (t_commit_note == nullptr || t_commit_note->target() != &c || t_writing_commit_note) return nullptr;
    return t_commit_note;
}

DbResult<void> Connection::exec_batch(std::string_view sql) {
    if (CommitNoteScope* note = commit_note_for(*this)) {
        if (autocommit() && starts_with_sql_word(sql, "BEGIN")) note->rows_at_begin = rows_written_by_this_thread();
        if (!autocommit() && (starts_with_sql_word(sql, "COMMIT") || starts_with_sql_word(sql, "END")) &&
            rows_written_by_this_thread() != note->rows_at_begin && note->writer()) {
            const std::int64_t before = rows_written_by_this_thread();
            t_writing_commit_note = true;
            DbResult<void> written = note->writer()(*this);
            t_writing_commit_note = false;
            // The note is the caller's own record, not a row the work wrote.
            detail::count_rows_written_by_this_thread(before - rows_written_by_this_thread());
            if (!written) return written;
        }
    }
    const std::string text(sql);
    const std::int64_t before = sqlite3_total_changes64(db_);
    auto ran = run_text(db_, text.c_str());
    detail::count_rows_written_by_this_thread(sqlite3_total_changes64(db_) - before);
    return ran;
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }
std::optional<bool> Connection::schema_answer(const void* key) {
    last_cookie_.reset();
    auto cookie = query_row("PRAGMA schema_version", [](Stmt& s) { return s.get_int64(0); });
    if (!cookie) return std::nullopt;
    last_cookie_ = *cookie;
    for (const auto& a : schema_answers_)
        if (a.key == key && a.cookie == *cookie) return a.answer;
    return std::nullopt;
}

void Connection::remember_schema_answer(const void* key, bool answer) {
    if (!last_cookie_) return;
    for (auto& a : schema_answers_)
        if (a.key == key) {
            a = SchemaAnswer{key, *last_cookie_, answer, {}};
            return;
        }
    schema_answers_.push_back(SchemaAnswer{key, *last_cookie_, answer, {}});
}

std::optional<std::string> Connection::schema_text_answer(const void* key) {
    if (!schema_answer(key)) return std::nullopt;
    for (const auto& a : schema_answers_)
        if (a.key == key) return a.text;
    return std::nullopt;
}

void Connection::remember_schema_text_answer(const void* key, std::string answer) {
    remember_schema_answer(key, true);
    for (auto& a : schema_answers_)
        if (a.key == key) a.text = std::move(answer);
}

bool Connection::autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

std::optional<std::string> Connection::filename() const {
    const char* f = sqlite3_db_filename(db_, "main");
    if (!f || !*f) return std::nullopt;
    return std::string(f);
}

// --- the connection lock ---------------------------------------------------

void ConnectionLock::lock() {
    const auto me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
        if (count_ == UINT64_MAX) std::abort();  // cannot happen short of a runaway recursion
        ++count_;
        return;
    }
    {
        std::unique_lock turns(turns_mutex_);
        const std::uint64_t mine = next_turn_++;
        turn_passed_.wait(turns, [&] { return serving_ == mine; });
    }
    owner_.store(me, std::memory_order_relaxed);
    count_ = 1;
}

void ConnectionLock::pass_turn() {
    ++serving_;
    // Turns given up are passed over.
    for (auto it = std::find(given_up_.begin(), given_up_.end(), serving_); it != given_up_.end();
         it = std::find(given_up_.begin(), given_up_.end(), serving_)) {
        given_up_.erase(it);
        ++serving_;
    }
}

void ConnectionLock::unlock() {
    if (--count_ == 0) {
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        {
            std::lock_guard turns(turns_mutex_);
            pass_turn();
            let_go_at_ = std::chrono::steady_clock::now();
        }
        turn_passed_.notify_all();
    }
}

bool ConnectionLock::try_lock() {
    const auto me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
        if (count_ == UINT64_MAX) std::abort();
        ++count_;
        return true;
    }
    {
        std::lock_guard turns(turns_mutex_);
        if (serving_ != next_turn_) return false;  // held, or others wait for it
        ++next_turn_;
    }
    owner_.store(me, std::memory_order_relaxed);
    count_ = 1;
    return true;
}

bool ConnectionLock::try_lock_for(std::chrono::milliseconds wait) {
    const auto me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
        if (count_ == UINT64_MAX) std::abort();
        ++count_;
        return true;
    }
    {
        std::unique_lock turns(turns_mutex_);
        const std::uint64_t mine = next_turn_++;
        if (!turn_passed_.wait_for(turns, wait, [&] { return serving_ == mine; })) {
            given_up_.push_back(mine);
            return false;
        }
    }
    owner_.store(me, std::memory_order_relaxed);
    count_ = 1;
    return true;
}

bool ConnectionLock::others_waiting() {
    std::lock_guard turns(turns_mutex_);
    // The turns after the one served, less those given up.
    const auto given_up = std::count_if(given_up_.begin(), given_up_.end(), [&](std::uint64_t t) { return t > serving_; });
    return next_turn_ - serving_ > 1 + static_cast<std::uint64_t>(given_up);
}

std::chrono::steady_clock::duration ConnectionLock::rested_for() {
    std::lock_guard turns(turns_mutex_);
    // Free with no one waiting: every turn given has been served (turns
    // given up are passed over as they come up).
    if (serving_ != next_turn_) return std::chrono::steady_clock::duration::zero();
    return std::chrono::steady_clock::now() - let_go_at_;
}

bool ConnectionLock::held_by_this_thread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

Database::Database(std::unique_ptr<Connection> c) : conn_(std::move(c)) {}
// The last user is gone: the planner's statistics are brought up to date
// before the connection closes (SQLite's advice), waiting for another writer
// of the file only briefly. Under the lock: a shared state's thread (stopped
// with the states, after this) may still be using the connection.
// Then the shared states stop (their threads may still commit), then the
// log's checkpointer, so that the books' connection closes as the last one
// on the file: that close copies what is left of the log and removes it.
Database::~Database() {
    if (!conn_) return;
    lock_.lock();
    keep_planner_statistics(*conn_, 250);
    lock_.unlock();
    std::vector<State> states;
    {
        std::lock_guard guard(states_mutex_);
        states.swap(states_);
    }
    // Newest first: a state made after another may use it (a background
    // thread's work reading on the company's reading connection), so it
    // ends, its thread joined, before that one goes.
    while (!states.empty()) states.pop_back();
    if (checkpointer_) checkpointer_->stop();
}

void Database::checkpoint_log_in_background() {
    if (!checkpointer_) checkpointer_ = std::make_unique<LogCheckpointer>(conn_->raw(), lock_);
}

ConnectionGuard::ConnectionGuard(Database& db) : db_(&db), conn_(&db.unlocked_connection()) {
    db_->connection_lock().lock();
}
ConnectionGuard::~ConnectionGuard() { db_->connection_lock().unlock(); }

// --- opening ---------------------------------------------------------------

DbResult<std::unique_ptr<Connection>> open_configured_connection(const std::string& path) {
    auto c = Connection::open(path, Connection::default_flags());
    if (!c) return std::unexpected(c.error());
    Connection& conn = **c;
    sqlite3_busy_timeout(conn.raw(), kOpenBusyTimeoutMs);
    if (auto r = conn.exec_batch("PRAGMA foreign_keys = ON;"); !r) return std::unexpected(r.error());
    if (auto r = conn.exec_batch("PRAGMA journal_mode = WAL;"); !r) return std::unexpected(r.error());
    // Savepoint journals (one per unit of a long write batch, holding each
    // page's copy from before the unit) stay in memory: on disk they cost a
    // write call per page touched. Set before any temporary object exists
    // (changing it later drops them).
    if (auto r = conn.exec_batch("PRAGMA temp_store = MEMORY;"); !r) return std::unexpected(r.error());
    return c;
}

DbResult<std::unique_ptr<Connection>> open_reading_connection(const std::string& path, const std::string& vfs) {
    auto c = Connection::open(path, Connection::default_flags(), vfs);
    if (!c) return std::unexpected(c.error());
    Connection& conn = **c;
    sqlite3_busy_timeout(conn.raw(), kOpenBusyTimeoutMs);
    // Refused writes of any kind (the file's, a schema change's) make the
    // connection's reads safe to share with the books' writer.
    if (auto r = conn.exec_batch("PRAGMA query_only = ON;"); !r) return std::unexpected(r.error());
    if (auto r = conn.exec_batch("PRAGMA temp_store = MEMORY;"); !r) return std::unexpected(r.error());
    auto mode = conn.query_row("PRAGMA journal_mode", [](Stmt& s) { return s.get_text(0); });
    if (!mode) return std::unexpected(mode.error());
    if (*mode != "wal") return std::unexpected(DbError{SQLITE_ERROR, "the books keep no write-ahead log", false});
    (void)conn.exec_batch("PRAGMA cache_size = -" + std::to_string(kCompanyCacheKib));
    return c;
}

namespace {

// Books that hold nothing yet are written from the starting schema first
// when `from_fresh_schema`: the copy is at the last step, so the steps find
// nothing to do. A copy refused leaves them empty, for the steps.
DbResult<std::shared_ptr<Database>> open_books_database(const std::string& path, bool from_fresh_schema) {
    auto c = open_configured_connection(path);
    if (!c) return std::unexpected(c.error());
    if (from_fresh_schema) (void)copy_fresh_schema(**c);
    if (auto m = run_migrations(**c); !m) {
        // The schema steps answer text; a disk that filled, failed or may not
        // be written meanwhile keeps SQLite's code (its message for that code
        // is in the text), so the caller words it as the disk's fault.
        for (const int code : {SQLITE_FULL, SQLITE_IOERR, SQLITE_READONLY}) {
            if (m.error().find(sqlite3_errstr(code)) != std::string::npos) {
                return std::unexpected(DbError{code, "migration failed: " + m.error(), true});
            }
        }
        return std::unexpected(DbError{SQLITE_ERROR, "migration failed: " + m.error(), false});
    }
    create_speed_indexes(**c);
    create_side_tables(**c);
    // A cache the size of a large company's report pages (a failure leaves
    // SQLite's default: the same reads, only slower).
    (void)(*c)->exec_batch("PRAGMA cache_size = -" + std::to_string(kCompanyCacheKib));
    auto db = std::make_shared<Database>(std::move(*c));
    db->checkpoint_log_in_background();
    return db;
}

}  // namespace

DbResult<std::shared_ptr<Database>> open_company_database(const std::string& path) {
    return open_books_database(path, false);
}

DbResult<std::shared_ptr<Database>> open_new_or_company_database(const std::string& path) {
    return open_books_database(path, true);
}

std::optional<std::filesystem::path> database_folder(Database& db) {
    ConnectionGuard g(db);
    auto name = g.conn().filename();
    if (!name) return std::nullopt;
    std::filesystem::path p(*name);
    if (!p.has_parent_path()) return std::nullopt;
    return p.parent_path();
}

}  // namespace qv::db
