#include "db/checkpoint_spacing.hpp"

#include <string>

#include "db/connection.hpp"

namespace qv::db {

RunCheckpointSpacing::RunCheckpointSpacing(Database& db, std::int64_t pages) : db_(db) {
    auto g = lock_connection(db_);
    auto now = g->query_row("PRAGMA wal_autocheckpoint", [](Stmt& st) { return st.get_int64(0); });
    // 0 or less: the connection does not checkpoint on its own; leave it so.
    if (!now || *now <= 0 || *now >= pages) return;
    was_ = *now;
    raised_ = g->exec_batch("PRAGMA wal_autocheckpoint = " + std::to_string(pages)).has_value();
}

RunCheckpointSpacing::~RunCheckpointSpacing() {
    if (!raised_) return;
    auto g = lock_connection(db_);
    (void)g->exec_batch("PRAGMA wal_autocheckpoint = " + std::to_string(was_));
    if (g->autocommit()) (void)g->exec_batch("PRAGMA wal_checkpoint(PASSIVE)");
}

}  // namespace qv::db
