#include "db/page_cache.hpp"

#include <string>

#include "db/connection.hpp"

namespace qv::db {

ScopedPageCache::ScopedPageCache(Connection& conn, std::int64_t kib) : conn_(conn) {
    // cache_size counts pages when positive, KiB when negative; only a KiB
    // size below `kib` is raised.
    auto size = conn_.query_row("PRAGMA cache_size", [](Stmt& st) { return st.get_int64(0); });
    if (!size || *size >= 0 || -*size >= kib) return;
    was_ = *size;
    raised_ = conn_.exec_batch("PRAGMA cache_size = -" + std::to_string(kib)).has_value();
}

ScopedPageCache::~ScopedPageCache() {
    if (raised_) (void)conn_.exec_batch("PRAGMA cache_size = " + std::to_string(was_));
}

}  // namespace qv::db
