// A larger page cache for the length of one long read or bulk write: a
// statement that reads or changes pages all over a large company file would
// otherwise, within the default cache, read the same pages from the file
// again and again (and spill changed ones to the log mid-statement).
#pragma once

#include <cstdint>

namespace qv::db {

class Connection;
class Database;

// Raises the connection's page cache to at least `kib` KiB while it lives,
// then sets back the size it had. A failure to read or set the size leaves
// the cache as it was; the work runs the same, only slower.
class ScopedPageCache {
public:
    ScopedPageCache(Connection& conn, std::int64_t kib);
    ~ScopedPageCache();
    ScopedPageCache(const ScopedPageCache&) = delete;
    ScopedPageCache& operator=(const ScopedPageCache&) = delete;

private:
    Connection& conn_;
    std::int64_t was_ = 0;
    bool raised_ = false;
};

// The page cache a company's connection keeps from its open (KiB). SQLite's
// default (2 MiB) holds a small company's working pages but not those of a
// large one's reports, whose every run would then read the same pages from
// the file again; pages are only held once read, so a small file uses less.
inline constexpr std::int64_t kCompanyCacheKib = 32768;

// A page cache for a bulk write run (an import): 64 MiB, so that the indexes
// a large company file's imports touch stay in memory as the file grows.
inline constexpr std::int64_t kBulkRunCacheKib = 65536;

// The same for a long run that takes and gives back the connection's lock
// many times (an import's short batches): the size is raised when the run
// starts and set back when it ends, each under the lock, so no other user of
// the connection is inside a statement then.
class RunPageCache {
public:
    RunPageCache(Database& db, std::int64_t kib);
    ~RunPageCache();
    RunPageCache(const RunPageCache&) = delete;
    RunPageCache& operator=(const RunPageCache&) = delete;

private:
    Database& db_;
    std::int64_t was_ = 0;
    bool raised_ = false;
};

}  // namespace qv::db
