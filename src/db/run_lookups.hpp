// A bulk run's memo of the answers its save path asks again for every
// document or line (a product's income account, a settings column, whether a
// row exists), so each is read once per run instead of once per use.
//
// Scope: made by one run (an import) on its own thread; `run_lookups(c)`
// gives it only to that thread, only for its own connection and only inside
// an open transaction, so every other caller (the window's single saves, the
// LAN sessions, other companies) reads the books exactly as before. It lives
// as long as the RunLookups object: never across runs or companies.
//
// Never stale. Each answer names the rows it was read from (a table and
// rowid, or any row of a table) and is dropped as soon as SQLite reports a
// change of one of them on this connection (the update hook: inserts,
// updates and deletes, those made by triggers and foreign-key actions
// included, by this thread or any other). Everything is dropped on a
// rollback (the rollback hook), on a rollback to a savepoint (the caller says
// so with forget(); WriteBatch does for its units: rows written after the
// savepoint vanish without a report), and when another connection has
// committed since this one last looked (PRAGMA data_version, asked whenever
// the file has changed since the last use; a use before the transaction has
// read anything gets no memo). Tables named as a dependency must be rowid
// tables whose `id` is the rowid, and the run must not delete their rows by
// REPLACE (SQLite does not report those).
//
// A second run on the same connection while one holds the hooks, or one
// nested inside a run on the same thread, gets no memo and reads as before.
// Every use holds the connection lock (the hooks run under the writer's).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/id_slots.hpp"

namespace qv::db {

class Connection;
class Database;

// A row an answer was read from; no rowid: any row of the table.
struct RunLookupRow {
    std::string_view table;
    std::optional<std::int64_t> rowid;
};

// A remembered answer: a number, a text, or neither (the question found
// nothing); or a whole value the asker built from the rows (`held`, read
// back as the type that asker stored under its question).
struct RunLookupAnswer {
    std::optional<std::int64_t> number;
    std::optional<std::string> text;
    bool flag = false;
    std::shared_ptr<const void> held = nullptr;
};

// An answer read from the rows of one table up to row id `through`, carried
// over the rows added after them: those rows' ids are listed in `since` (in
// the order they were reported, possibly more than once) for the asker to
// read and fold in, after which it raises `through` and clears `since`.
struct RunLookupGrowth {
    RunLookupAnswer answer;
    std::int64_t through = 0;
    std::vector<std::int64_t> since;
};

class RunLookups {
public:
    explicit RunLookups(Database& db);
    ~RunLookups();
    RunLookups(const RunLookups&) = delete;
    RunLookups& operator=(const RunLookups&) = delete;

    // False when another run already holds this connection's hooks, or one
    // is active on this thread: then nothing is remembered.
    bool active() const { return active_; }

    // The answer to `question` (the address of a tag of the asking code) for
    // a row id, or null when not remembered. The pointer holds until the next
    // remember(), change or forget(): read it at once.
    const RunLookupAnswer* find(const void* question, std::int64_t id) const;
    // Remembers it until one of `rows` changes.
    void remember(const void* question, std::int64_t id, RunLookupAnswer answer,
                  std::initializer_list<RunLookupRow> rows);
    // The same for a question keyed by a short text (a column, an account
    // number); meant for a few dozen keys a run at most.
    const RunLookupAnswer* find_text(const void* question, std::string_view key) const;
    void remember_text(const void* question, std::string_view key, RunLookupAnswer answer,
                       std::initializer_list<RunLookupRow> rows);
    // A whole value of type T the asker built from the rows, under a
    // question only ever asked with that T, until one of `rows` changes;
    // null when not remembered (the pointer holds as find_text's does).
    template <class T>
    const T* find_held(const void* question) const {
        const RunLookupAnswer* known = find_text(question, "");
        return known && known->held ? static_cast<const T*>(known->held.get()) : nullptr;
    }
    template <class T>
    void remember_held(const void* question, T value, std::initializer_list<RunLookupRow> rows) {
        RunLookupAnswer kept;
        kept.held = std::make_shared<const T>(std::move(value));
        remember_text(question, "", std::move(kept), rows);
    }
    // An answer over the rows of `table` (keyed by a short text, a few a
    // run at most) that a change of a row above its `through` does not drop
    // but lists in its `since`; a change of any other row of the table drops
    // it. Null when not remembered; the pointer holds until the next
    // remember_grown(), change or forget().
    RunLookupGrowth* find_grown(const void* question, std::string_view key);
    void remember_grown(const void* question, std::string_view key, std::string_view table, RunLookupGrowth growth);
    // Drops every answer (after a rollback to a savepoint).
    void forget();

    // Called by the hooks and run_lookups only.
    Connection* connection() const { return conn_; }
    void changed(std::string_view table, std::int64_t rowid);
    // False when the check itself failed (then the memo is not used).
    bool check_other_writers();

private:
    // One question's answers by id, found by indexing for most table ids
    // (a node-based hash table missed the cache at every find once the run's
    // page cache had pushed the memo out).
    struct ByIdQuestion {
        const void* question;
        util::IdSlots slot;  // by id: 1 + place in answers_
    };
    struct TextEntry {
        const void* question;
        std::string key;
        std::optional<RunLookupAnswer> answer;
    };
    // Who to drop when a watched row changes: a by-id answer, or a text slot.
    struct Watcher {
        const void* question;
        std::int64_t id;
        std::int32_t text_slot;  // -1: by id
    };
    struct TableWatch {
        std::string table;
        std::vector<Watcher> any_row;
        std::unordered_map<std::int64_t, std::vector<Watcher>> by_row;
    };
    void watch(const Watcher& w, std::initializer_list<RunLookupRow> rows);
    void drop(const Watcher& w);

    Database& db_;
    Connection* conn_ = nullptr;
    bool active_ = false;
    std::optional<unsigned int> file_version_;
    std::optional<std::int64_t> data_version_;
    // The place of (question, id) in answers_: -1 when it has none / made
    // when it has none.
    std::int32_t answer_place(const void* question, std::int64_t id) const;
    std::size_t make_answer_place(const void* question, std::int64_t id);
    std::vector<ByIdQuestion> by_id_;
    std::vector<std::optional<RunLookupAnswer>> answers_;  // empty: dropped
    std::vector<TextEntry> by_text_;
    // The few tables answers were read from, in first-use order.
    std::vector<TableWatch> watched_;
    struct GrownEntry {
        const void* question;
        std::string key;
        std::string table;
        std::optional<RunLookupGrowth> growth;
    };
    std::vector<GrownEntry> grown_;
};

// This thread's active run memo on `c` while a transaction is open; null
// otherwise. The first call in a transaction checks for other writers.
RunLookups* run_lookups(Connection& c);

// forget() on this thread's memo on `c`, if any.
void forget_run_lookups(Connection& c);

}  // namespace qv::db
