#include "db/page_cache.hpp"

#include <string>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// cache_size counts pages when positive, KiB when negative; only a KiB size
// below `kib` is raised. True when raised, with the size it had in `was`.
bool raise_page_cache(Connection& conn, std::int64_t kib, std::int64_t& was) {
    auto size = conn.query_row("PRAGMA cache_size", [](Stmt& st) { return st.get_int64(0); });
    if (!size || *size >= 0 || -*size >= kib) return false;
    was = *size;
    return conn.exec_batch("PRAGMA cache_size = -" + std::to_string(kib)).has_value();
}

void restore_page_cache(Connection& conn, std::int64_t was) {
    (void)conn.exec_batch("PRAGMA cache_size = " + std::to_string(was));
}

}  // namespace

ScopedPageCache::ScopedPageCache(Connection& conn, std::int64_t kib) : conn_(conn) {
    raised_ = raise_page_cache(conn_, kib, was_);
}

ScopedPageCache::~ScopedPageCache() {
    if (raised_) restore_page_cache(conn_, was_);
}

RunPageCache::RunPageCache(Database& db, std::int64_t kib) : db_(db) {
    auto g = lock_connection(db_);
    raised_ = raise_page_cache(g.conn(), kib, was_);
}

RunPageCache::~RunPageCache() {
    if (!raised_) return;
    auto g = lock_connection(db_);
    restore_page_cache(g.conn(), was_);
}

}  // namespace qv::db
