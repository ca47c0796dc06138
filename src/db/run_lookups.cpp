/*
 * Stores answers by id, by text key and as growing answers, next to an index from tables and rows
 * to the answers that rest on them. Remembering fills both; SQLite's update hook then leads
 * through changed() and that index to the answers to drop, while a rollback empties everything.
 * Callers come in through run_lookups(), which checks thread, connection, transaction and other
 * writers before it hands out the memo.
 */
#include "db/run_lookups.hpp"

#include <algorithm>
#include <cstring>
#include <cstdint>

#include <sqlite3.h>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// Set only by a constructor that won the hooks. Being per thread, it is cleared properly only if
// the object is destroyed on the thread that made it.
thread_local RunLookups* t_active = nullptr;

// Ids from 0 up to this are indexed directly (util/id_slots.hpp): at most
// 4 MiB a question.
constexpr std::int64_t kRunMemoDirectIds = std::int64_t{1} << 20;

// Runs inside the statement that writes, where SQLite forbids the hook to use the connection, so
// changed() touches memory only. Tables of temp or attached databases may share a name with a main
// one and are passed over.
void run_lookups_row_changed(void* arg, int, const char* database, const char* table, sqlite3_int64 rowid) {
    if (std::strcmp(database, "main") != 0) return;
    static_cast<RunLookups*>(arg)->changed(table, rowid);
}

void run_lookups_rollback(void* arg) { static_cast<RunLookups*>(arg)->forget(); }

}  // namespace

// An object that returns early stays inactive: its finds give null and its remembers do nothing,
// so callers need no separate case.
RunLookups::RunLookups(Database& db) : db_(db) {
    if (t_active) return;
    auto g = lock_connection(db_);
    sqlite3* raw = g.conn().raw();
    // The hooks are one per connection: a run already holding them keeps them.
    if (void* other = sqlite3_update_hook(raw, run_lookups_row_changed, this); other) {
        // SQLite hands back only the old argument, not the old callback, so putting it back relies
        // on the connection's update hook being used by runs alone. The lock keeps a write from
        // being reported to the wrong object in between.
        sqlite3_update_hook(raw, run_lookups_row_changed, other);
        return;
    }
    sqlite3_rollback_hook(raw, run_lookups_rollback, this);
    conn_ = &g.conn();
    active_ = true;
    t_active = this;
}

// An inactive object must leave the hooks alone, as they may belong to another run. An active one
// removes them before its members go, because they hold a pointer to it.
RunLookups::~RunLookups() {
    if (!active_) return;
    auto g = lock_connection(db_);
    sqlite3* raw = g.conn().raw();
    sqlite3_update_hook(raw, nullptr, nullptr);
    sqlite3_rollback_hook(raw, nullptr, nullptr);
    t_active = nullptr;
}

// Slots hold the place plus one, so 0 means none: the third answer is stored as 3 and comes back
// as place 2, and an id without an answer gives -1.
std::int32_t RunLookups::answer_place(const void* question, std::int64_t id) const {
    // A run asks a handful of questions: a pass finds one.
    for (const auto& q : by_id_)
        if (q.question == question) return q.slot.get(id) - 1;
    return -1;
}

// A dropped answer keeps its place and is filled again here, so asking about the same id
// repeatedly does not lengthen answers_. A new place may move the vector, which ends pointers
// given out by find().
std::size_t RunLookups::make_answer_place(const void* question, std::int64_t id) {
    if (const std::int32_t at = answer_place(question, id); at >= 0) return static_cast<std::size_t>(at);
    auto q = std::find_if(by_id_.begin(), by_id_.end(), [&](const ByIdQuestion& e) { return e.question == question; });
    if (q == by_id_.end()) q = by_id_.insert(by_id_.end(), ByIdQuestion{question, util::IdSlots(kRunMemoDirectIds)});
    answers_.emplace_back();
    q->slot.set(id, static_cast<std::int32_t>(answers_.size()));
    return answers_.size() - 1;
}

const RunLookupAnswer* RunLookups::find(const void* question, std::int64_t id) const {
    if (!active_) return nullptr;
    const std::int32_t at = answer_place(question, id);
    if (at < 0) return nullptr;
    const auto& answer = answers_[static_cast<std::size_t>(at)];
    return answer ? &*answer : nullptr;
}

// Watchers left from an earlier remember of the same id may still stand; they can cause one
// needless drop and a fresh read, but no stale answer.
void RunLookups::remember(const void* question, std::int64_t id, RunLookupAnswer answer,
                          std::initializer_list<RunLookupRow> rows) {
    if (!active_) return;
    answers_[make_answer_place(question, id)] = std::move(answer);
    watch(Watcher{question, id, -1}, rows);
}

const RunLookupAnswer* RunLookups::find_text(const void* question, std::string_view key) const {
    if (!active_) return nullptr;
    // Each question and key pair has one entry, so a match whose answer was dropped ends the
    // search with null.
    for (const auto& e : by_text_)
        if (e.question == question && e.key == key) return e.answer ? &*e.answer : nullptr;
    return nullptr;
}

void RunLookups::remember_text(const void* question, std::string_view key, RunLookupAnswer answer,
                               std::initializer_list<RunLookupRow> rows) {
    if (!active_) return;
    std::size_t slot = 0;
    while (slot < by_text_.size() && !(by_text_[slot].question == question && by_text_[slot].key == key)) ++slot;
    if (slot == by_text_.size()) by_text_.push_back(TextEntry{question, std::string(key), std::nullopt});
    by_text_[slot].answer = std::move(answer);
    // The watcher keeps an index, not a pointer, because by_text_ moves as it grows. Entries are
    // not erased singly, so the index stays right until forget().
    watch(Watcher{question, 0, static_cast<std::int32_t>(slot)}, rows);
}

void RunLookups::watch(const Watcher& w, std::initializer_list<RunLookupRow> rows) {
    for (const auto& row : rows) {
        auto it = std::find_if(watched_.begin(), watched_.end(),
                               [&](const TableWatch& t) { return t.table == row.table; });
        if (it == watched_.end()) it = watched_.insert(watched_.end(), TableWatch{std::string(row.table), {}, {}});
        if (row.rowid) it->by_row[*row.rowid].push_back(w);
        else it->any_row.push_back(w);
    }
}

void RunLookups::drop(const Watcher& w) {
    // Only the answer is emptied; its entry stays, since other indexes count on its position.
    if (w.text_slot >= 0) by_text_[static_cast<std::size_t>(w.text_slot)].answer.reset();
    else if (const std::int32_t at = answer_place(w.question, w.id); at >= 0)
        answers_[static_cast<std::size_t>(at)].reset();
}

RunLookupGrowth* RunLookups::find_grown(const void* question, std::string_view key) {
    if (!active_) return nullptr;
    for (auto& e : grown_)
        if (e.question == question && e.key == key) return e.growth ? &*e.growth : nullptr;
    return nullptr;
}

void RunLookups::remember_grown(const void* question, std::string_view key, std::string_view table,
                                RunLookupGrowth growth) {
    if (!active_) return;
    for (auto& e : grown_)
        if (e.question == question && e.key == key) {
            e.table = std::string(table);
            e.growth = std::move(growth);
            return;
        }
    grown_.push_back(GrownEntry{question, std::string(key), std::string(table), std::move(growth)});
}

// The answers and watched_ must go together: a watcher left with text slot 4 would index past the
// end of an emptied by_text_. The hooks stay, so the run can fill the memo again.
void RunLookups::forget() {
    by_id_.clear();
    answers_.clear();
    by_text_.clear();
    watched_.clear();
    grown_.clear();
}

void RunLookups::changed(std::string_view table, std::int64_t rowid) {
    for (auto& e : grown_) {
        if (!e.growth || e.table != table) continue;
        // With `through` at 40, a write to row 41 is listed and one to row 12 drops the answer.
        // `through` is not raised here, so a second write to row 41 lists it again.
        if (rowid > e.growth->through) e.growth->since.push_back(rowid);
        else e.growth.reset();
    }
    const auto it =
        std::find_if(watched_.begin(), watched_.end(), [&](const TableWatch& w) { return w.table == table; });
    if (it == watched_.end()) return;
    TableWatch& watch = *it;
    // An answer may be listed under another row too; dropping it twice is harmless.
    for (const Watcher& w : watch.any_row) drop(w);
    // These watchers have done their work; kept, they would pile up with every answer remembered
    // again during the run.
    watch.any_row.clear();
    if (const auto row = watch.by_row.find(rowid); row != watch.by_row.end()) {
        for (const Watcher& w : row->second) drop(w);
        watch.by_row.erase(row);
    }
}

bool RunLookups::check_other_writers() {
    // The pager's version moves with every commit, this connection's too;
    // only then is data_version asked, which moves with other connections' only.
    unsigned int file_version = 0;
    if (sqlite3_file_control(conn_->raw(), "main", SQLITE_FCNTL_DATA_VERSION, &file_version) != SQLITE_OK)
        return false;
    if (file_version_ == file_version) return true;
    auto v = conn_->query_row("PRAGMA data_version", [](Stmt& st) { return st.get_int64(0); });
    if (!v) return false;
    // On the first check data_version_ is empty and so differs, which also leads to forget().
    if (data_version_ != *v) forget();
    data_version_ = *v;
    // Stored only once the query has succeeded, so after a failure the next call asks again
    // instead of taking the early return.
    file_version_ = file_version;
    return true;
}

// Null tells the caller to read the database itself. After a plain BEGIN the first lookup gets
// null, and its own read fixes the snapshot for those that follow.
RunLookups* run_lookups(Connection& c) {
    RunLookups* memo = t_active;
    if (!memo || memo->connection() != &c || c.autocommit()) return nullptr;
    // Until the transaction has read, its snapshot (and so what other
    // connections committed before it) is not fixed yet.
    if (sqlite3_txn_state(c.raw(), "main") == SQLITE_TXN_NONE) return nullptr;
    if (!memo->check_other_writers()) return nullptr;
    return memo;
}

// Asks for no open transaction, unlike run_lookups(), so it also works once the transaction has
// ended.
void forget_run_lookups(Connection& c) {
    if (RunLookups* memo = t_active; memo && memo->connection() == &c) memo->forget();
}

}  // namespace qv::db
