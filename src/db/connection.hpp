// One SQLite connection with its prepared-statement cache, the re-entrant
// connection lock, and the shared `Database` state of the open company.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/storage_faults.hpp"

struct sqlite3;

namespace qv::db {

namespace detail {
template <class T>
struct unwrap_db_result {
    using type = T;
};
template <class T>
struct unwrap_db_result<DbResult<T>> {
    using type = T;
};
}  // namespace detail

// The record type a row reader `F(Stmt&)` yields (R or DbResult<R>).
template <class F>
using row_type_t = typename detail::unwrap_db_result<std::invoke_result_t<F&, Stmt&>>::type;

// The open connection. Not thread-safe by itself: SQLite's own mutex is off,
// every use goes through the Database's connection lock.
class Connection {
public:
    static constexpr std::size_t kStatementCacheSize = 64;

    // Opens (creating when missing) with URI names, extended result codes and
    // the NATURALSORT collation (which speed indexes are built in). Pragmas
    // and migrations are the caller's.
    static DbResult<std::unique_ptr<Connection>> open(const std::string& path, int flags);
    // The same through the file system layer named `vfs` (SQLite's default
    // when empty).
    static DbResult<std::unique_ptr<Connection>> open(const std::string& path, int flags, const std::string& vfs);
    // Read-write, create, URI, no mutex.
    static int default_flags();
    static int read_only_flags();

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A statement from the cache (or newly compiled). Only the first
    // statement of `sql` is compiled; trailing text is an error.
    DbResult<Stmt> prepare(std::string_view sql);
    // Runs a batch of statements, discarding any rows.
    DbResult<void> exec_batch(std::string_view sql);

    // These one-call helpers bind the texts among `args` without copying
    // them (Stmt::bind_all_borrowed): the arguments live until the helper
    // returns, and the statement is reset and unbound before that.

    // Prepares, binds ?1.. from args and runs to the end: rows changed.
    template <class... A>
    DbResult<std::int64_t> execute(std::string_view sql, const A&... args) {
        auto st = prepare(sql);
        if (!st) return std::unexpected(st.error());
        if (auto b = st->bind_all_borrowed(args...); !b) return std::unexpected(b.error());
        return st->run();
    }

    // Reads the first row with `read(Stmt&)` (returning R or DbResult<R>).
    // No row: DbError "Query returned no rows".
    template <class F, class... A>
    auto query_row(std::string_view sql, F&& read, const A&... args) -> DbResult<row_type_t<F>> {
        auto o = query_optional(sql, std::forward<F>(read), args...);
        if (!o) return std::unexpected(o.error());
        if (!*o) return std::unexpected(no_rows_error());
        return std::move(**o);
    }

    template <class F, class... A>
    auto query_optional(std::string_view sql, F&& read, const A&... args)
        -> DbResult<std::optional<row_type_t<F>>> {
        auto st = prepare(sql);
        if (!st) return std::unexpected(st.error());
        if (auto b = st->bind_all_borrowed(args...); !b) return std::unexpected(b.error());
        auto has = st->step();
        if (!has) return std::unexpected(has.error());
        if (!*has) return std::optional<row_type_t<F>>{};
        auto v = call_reader(read, *st);
        if (!v) return std::unexpected(v.error());
        return std::optional<row_type_t<F>>(std::move(*v));
    }

    template <class F, class... A>
    auto query_all(std::string_view sql, F&& read, const A&... args) -> DbResult<std::vector<row_type_t<F>>> {
        auto st = prepare(sql);
        if (!st) return std::unexpected(st.error());
        if (auto b = st->bind_all_borrowed(args...); !b) return std::unexpected(b.error());
        std::vector<row_type_t<F>> out;
        for (;;) {
            auto has = st->step();
            if (!has) return std::unexpected(has.error());
            if (!*has) break;
            auto v = call_reader(read, *st);
            if (!v) return std::unexpected(v.error());
            out.push_back(std::move(*v));
        }
        return out;
    }

    std::int64_t last_insert_rowid() const;
    std::int64_t changes() const;
    // True when no transaction is open on the connection.
    bool autocommit() const;
    // The file of the "main" database; none for in-memory or unnamed ones.
    std::optional<std::string> filename() const;
    // Current SQLite error of the connection, as a DbError.
    DbError last_error(int rc) const;

    sqlite3* raw() const { return db_; }

    static DbError no_rows_error() { return DbError{1, "Query returned no rows", false}; }

    // Hands a statement back to the cache, reset and unbound (called by
    // Stmt's destructor).
    void give_back(sqlite3_stmt* s);

    // A yes/no answer about the file's schema (which objects it holds),
    // remembered under `key` (the address of what was asked) while the
    // schema cookie stays the same: every CREATE or DROP, by any connection,
    // changes it, and a rollback sets it back. schema_answer gives the
    // remembered answer, or none (then the caller asks the schema and hands
    // its answer to remember_schema_answer, which files it under the cookie
    // schema_answer read).
    std::optional<bool> schema_answer(const void* key);
    void remember_schema_answer(const void* key, bool answer);
    // The same for an answer in words (a day an index was made for, "" for
    // none): schema_text_answer reads the cookie as schema_answer does.
    std::optional<std::string> schema_text_answer(const void* key);
    void remember_schema_text_answer(const void* key, std::string answer);

private:
    template <class F>
    static DbResult<row_type_t<F>> call_reader(F& read, Stmt& st) {
        return read(st);
    }

    explicit Connection(sqlite3* db) : db_(db) {}

    // A compiled statement, idle or lent out to one Stmt. Several entries
    // can hold one text when it is in use more than once at a time.
    struct CachedStmt {
        std::string sql;
        sqlite3_stmt* stmt;
        std::uint64_t key;   // statement_key(sql)
        std::uint64_t used;  // clock_ when last lent
        bool lent;
    };

    // Makes room for one more: finalizes idle statements, those lent longest
    // ago first, until the cache is below its size or none is idle.
    void evict_idle_statement();
    // Files cache_[at] in both indexes below / takes it out of them.
    void index_statement(std::size_t at);
    void unindex_statement(std::size_t at);

    struct SchemaAnswer {
        const void* key;
        std::int64_t cookie;
        bool answer;
        std::string text;  // a schema_text_answer's
    };

    sqlite3* db_ = nullptr;
    // Every statement compiled here and not finalized; at most
    // kStatementCacheSize unless more than that are lent at once.
    std::vector<CachedStmt> cache_;
    // Positions in cache_ by text key and by statement, so that lending a
    // statement and taking it back cost one look-up each, not a pass over
    // the cache (a write makes dozens of both).
    std::unordered_multimap<std::uint64_t, std::size_t> by_key_;
    std::unordered_map<const sqlite3_stmt*, std::size_t> by_stmt_;
    std::uint64_t clock_ = 0;
    std::vector<SchemaAnswer> schema_answers_;
    std::optional<std::int64_t> last_cookie_;  // as schema_answer last read it
};

// Re-entrant lock: the owning thread takes it again with one comparison and one
// increment; other threads take it in turn, in the order they asked for it
// (a thread that lets it go and asks again at once waits behind those
// already waiting), without time-out unless they ask for one.
class ConnectionLock {
public:
    void lock();
    // Takes the lock when it is this thread's, or free with no one waiting;
    // never waits.
    bool try_lock();
    // Takes it when it is this thread's or its turn comes within `wait`;
    // else gives up its turn.
    bool try_lock_for(std::chrono::milliseconds wait);
    void unlock();
    // True when another thread waits for its turn (for the holder: someone
    // waits for it to let go).
    bool others_waiting();
    bool held_by_this_thread() const;
    // How long the lock has been free with no one waiting for it, since the
    // last thread let go of it (zero while it is held or waited for).
    std::chrono::steady_clock::duration rested_for();

private:
    // Under turns_mutex_: the turn given to the next thread that asks, the
    // turn that holds or may take the lock (the lock is free, with no one
    // waiting, when both are equal), and the turns given up while waiting.
    void pass_turn();
    std::atomic<std::thread::id> owner_{};
    std::uint64_t count_ = 0;
    std::mutex turns_mutex_;
    std::condition_variable turn_passed_;
    std::uint64_t next_turn_ = 0;
    std::uint64_t serving_ = 0;
    std::vector<std::uint64_t> given_up_;
    std::chrono::steady_clock::time_point let_go_at_{};  // under turns_mutex_
};

class Database;
class LogCheckpointer;

// One hold of the connection lock; gives access to the connection.
class ConnectionGuard {
public:
    explicit ConnectionGuard(Database& db);
    ~ConnectionGuard();
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    Connection& conn() const { return *conn_; }
    Connection* operator->() const { return conn_; }

private:
    Database* db_;
    Connection* conn_;
};

// The open company: the connection under its lock, and the shared states
// that higher layers keep per open company (the LAN host's change-notice log,
// record leases and maintenance hold). This layer owns those states without
// knowing their types: each is made on first use by `shared_state<T>()` and
// lives until the Database is destroyed (the newest first), before the
// connection closes. Each state has its own lock; holding one never needs
// the connection lock.
class Database {
public:
    explicit Database(std::unique_ptr<Connection> c);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    ConnectionLock& connection_lock() { return lock_; }
    Connection& unlocked_connection() { return *conn_; }

    // From now on the connection's log is copied into the file by a thread
    // of its own, never inside a commit (db/log_checkpointer.hpp). Called
    // once, at open, before any other thread uses the connection.
    void checkpoint_log_in_background();
    // The checkpointer, or none when the log is not kept that way.
    LogCheckpointer* log_checkpointer() { return checkpointer_.get(); }

    // The one state of type T of this company (default-made on first use).
    // Thread-safe; the reference stays valid for the Database's lifetime.
    template <class T>
    T& shared_state() {
        std::lock_guard<std::mutex> guard(states_mutex_);
        for (auto& s : states_) {
            if (s.type == &type_tag<T>) return *static_cast<T*>(s.state.get());
        }
        states_.push_back(State{&type_tag<T>, std::make_shared<T>()});
        return *static_cast<T*>(states_.back().state.get());
    }

private:
    template <class T>
    static constexpr char type_tag = 0;
    struct State {
        const char* type;
        std::shared_ptr<void> state;
    };

    ConnectionLock lock_;
    // Declared before the connection, so it outlives it (stopped first).
    std::unique_ptr<LogCheckpointer> checkpointer_;
    std::unique_ptr<Connection> conn_;
    // Declared after the connection, so destroyed before it.
    std::mutex states_mutex_;
    std::vector<State> states_;
};

// Takes the connection lock for the calling thread.
inline ConnectionGuard lock_connection(Database& db) { return ConnectionGuard(db); }

// Opens a company database: pragmas (foreign keys, WAL), busy timeout 5000 ms,
// the NATURALSORT collation, then the migrations and the read-only speed
// indexes (db/speed_indexes.hpp). Errors are the database
// library's, unworded (callers word them).
DbResult<std::shared_ptr<Database>> open_company_database(const std::string& path);

// Same connection settings and collation, no migrations (tests, fixtures and the
// migration tools use it).
DbResult<std::unique_ptr<Connection>> open_configured_connection(const std::string& path);

// A connection that only reads a company file kept with a write-ahead log
// (db/read_connection.hpp): the same collation and cache, no write of any
// kind allowed, through the file system layer `vfs` (as Connection::open).
// An error when the file cannot be opened or keeps no log.
DbResult<std::unique_ptr<Connection>> open_reading_connection(const std::string& path, const std::string& vfs);

// The folder holding the open company's database; none for in-memory ones.
std::optional<std::filesystem::path> database_folder(Database& db);

// The NATURALSORT comparison over UTF-8 bytes: -1, 0 or 1.
int natural_sort_compare(std::string_view a, std::string_view b);

namespace detail {
template <class F>
decltype(auto) invoke_work(F& work, Connection& c) {
    if constexpr (std::is_invocable_v<F&, Connection&>) return work(c);
    else return work();
}
}  // namespace detail

// Runs `work` (returning Result<T>, optionally taking Connection&) between BEGIN
// and COMMIT, with ROLLBACK when it fails. Inside an open transaction on this
// thread the work simply joins it. A failed COMMIT rolls back so that later
// calls never join a dead transaction. A failed BEGIN or COMMIT is worded by
// database_failure: a full disk or read-only books in words, else SQLite's text.
// The Connection form is for a caller that holds the connection lock already
// (a run of reads then shares one read transaction's locks and one state of
// the books, instead of each statement taking its own).
template <class F>
auto with_transaction(Connection& c, F&& work) {
    using R = decltype(detail::invoke_work(work, std::declval<Connection&>()));
    if (!c.autocommit()) return R(detail::invoke_work(work, c));
    if (auto b = c.exec_batch("BEGIN"); !b) return R(fail(database_failure(b.error())));
    R result = detail::invoke_work(work, c);
    if (result) {
        if (auto cm = c.exec_batch("COMMIT"); !cm) {
            if (!c.autocommit()) (void)c.exec_batch("ROLLBACK");
            return R(fail(database_failure(cm.error())));
        }
        return result;
    }
    if (!c.autocommit()) (void)c.exec_batch("ROLLBACK");
    return result;
}

template <class F>
auto with_transaction(Database& db, F&& work) {
    ConnectionGuard guard(db);
    return with_transaction(guard.conn(), std::forward<F>(work));
}

}  // namespace qv::db
