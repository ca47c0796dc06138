/*
 * Makes a connection's automatic WAL checkpoints rarer for the length of a run, then restores the
 * earlier spacing and moves the log's pages into the database file.
 */
#include "db/checkpoint_spacing.hpp"

#include <string>

#include "db/connection.hpp"

namespace qv::db {

// With spacing 1000 and `pages` 8000 this returns 1000; at 8000 or above it returns nothing, so
// there is nothing to restore.
std::optional<std::int64_t> raise_checkpoint_spacing(Connection& conn, std::int64_t pages) {
    auto now = conn.query_row("PRAGMA wal_autocheckpoint", [](Stmt& st) { return st.get_int64(0); });
    // 0 or less: the connection does not checkpoint on its own; leave it so.
    if (!now || *now <= 0 || *now >= pages) return std::nullopt;
    if (!conn.exec_batch("PRAGMA wal_autocheckpoint = " + std::to_string(pages))) return std::nullopt;
    return *now;
}

void restore_checkpoint_spacing(Connection& conn, std::int64_t was, std::int64_t pages) {
    auto now = conn.query_row("PRAGMA wal_autocheckpoint", [](Stmt& st) { return st.get_int64(0); });
    // A spacing changed by someone else meanwhile is kept.
    if (now && *now == pages) (void)conn.exec_batch("PRAGMA wal_autocheckpoint = " + std::to_string(was));
    // PASSIVE copies what it can without waiting for readers or writers.
    if (conn.autocommit()) (void)conn.exec_batch("PRAGMA wal_checkpoint(PASSIVE)");
}

RunCheckpointSpacing::RunCheckpointSpacing(Database& db, std::int64_t pages) : db_(db) {
    // Held for this constructor only, so the destructor locks again.
    auto g = lock_connection(db_);
    const auto was = raise_checkpoint_spacing(g.conn(), pages);
    if (!was) return;
    was_ = *was;
    pages_ = pages;
    raised_ = true;
}

RunCheckpointSpacing::~RunCheckpointSpacing() {
    if (!raised_) return;
    auto g = lock_connection(db_);
    restore_checkpoint_spacing(g.conn(), was_, pages_);
}

}  // namespace qv::db
