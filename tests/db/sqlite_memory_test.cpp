// SQLite's memory through the block cache: sizes at and around every edge of
// the size classes keep what was written in them across growing and
// shrinking, blocks freed on another thread are taken again, and a company
// file is written and read with the cache in place.
#include "db/sqlite_memory.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "support/company_db.hpp"

namespace qv::db {
namespace {

// Installs the methods before this test process starts SQLite; a sanitizer
// build keeps the plain allocator and has nothing to test here.
bool memory_ready() {
    install_sqlite_memory();
    return sqlite_memory_installed();
}

void fill(unsigned char* p, std::size_t n, unsigned seed) {
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(seed + i * 7);
}

bool holds(const unsigned char* p, std::size_t n, unsigned seed) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    return true;
}

TEST(SqliteMemory, BlocksKeepTheirBytesAcrossEveryClassEdge) {
    if (!memory_ready()) GTEST_SKIP() << "the plain allocator is in use (sanitizer build)";
    const std::size_t sizes[] = {1,    15,   16,   17,   1000, 1023, 1024,  1025,  1151,  1152,  1153,
                                 2048, 2049, 4000, 4096, 4097, 9494, 39784, 65535, 65536, 65537, 1 << 20};
    for (int round = 0; round < 3; ++round) {  // the later rounds take blocks from the cache
        std::vector<void*> kept;
        for (std::size_t n : sizes) {
            auto* p = static_cast<unsigned char*>(sqlite3_malloc64(n));
            ASSERT_NE(p, nullptr) << n;
            ASSERT_GE(sqlite3_msize(p), n) << n;
            fill(p, n, static_cast<unsigned>(n));
            // Grown (within its class and beyond it, over the cached limit too)
            // and shrunk again, the first bytes stay.
            for (std::size_t m : {n + 1, n * 2 + 70000, n}) {
                auto* q = static_cast<unsigned char*>(sqlite3_realloc64(p, m));
                ASSERT_NE(q, nullptr) << n << " -> " << m;
                ASSERT_GE(sqlite3_msize(q), m);
                ASSERT_TRUE(holds(q, n, static_cast<unsigned>(n))) << n << " -> " << m;
                p = q;
            }
            kept.push_back(p);
        }
        // Every block its own memory: none was handed out twice.
        for (std::size_t i = 0; i < kept.size(); ++i)
            EXPECT_TRUE(holds(static_cast<unsigned char*>(kept[i]), sizes[i], static_cast<unsigned>(sizes[i]))) << i;
        for (void* p : kept) sqlite3_free(p);
    }
}

TEST(SqliteMemory, BlocksFreedOnAnotherThreadAreTakenAgain) {
    if (!memory_ready()) GTEST_SKIP() << "the plain allocator is in use (sanitizer build)";
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i) blocks.push_back(sqlite3_malloc(1024));
    std::thread([&] {
        for (void* p : blocks) sqlite3_free(p);
        // This thread's cache now holds (at most 1 MiB of) them.
        std::vector<void*> again;
        for (int i = 0; i < 3000; ++i) {
            auto* p = static_cast<unsigned char*>(sqlite3_malloc(1000));
            ASSERT_NE(p, nullptr);
            fill(p, 1000, static_cast<unsigned>(i));
            again.push_back(p);
        }
        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE(holds(static_cast<unsigned char*>(again[i]), 1000, static_cast<unsigned>(i))) << i;
        for (void* p : again) sqlite3_free(p);
    }).join();  // the thread's end gives its cache back to the heap
}

TEST(SqliteMemory, ACompanyIsWrittenAndReadWithTheCache) {
    memory_ready();
    test::CompanyDb company;
    company.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); CREATE INDEX t_v ON t(v)");
    std::thread writer([&] {
        auto g = lock_connection(company.db());
        ASSERT_TRUE(g->exec_batch("BEGIN"));
        for (int i = 0; i < 2000; ++i)
            ASSERT_TRUE(g->execute("INSERT INTO t (v) VALUES (?1)", std::string(static_cast<std::size_t>(i % 300), 'x') +
                                                                       std::to_string(i)));
        ASSERT_TRUE(g->exec_batch("SAVEPOINT s; DELETE FROM t WHERE id % 3 = 0; ROLLBACK TO s; RELEASE s; COMMIT"));
    });
    writer.join();
    auto g = lock_connection(company.db());
    auto n = g->query_row("SELECT COUNT(*), SUM(LENGTH(v)) FROM t", [](Stmt& s) {
        return std::pair<std::int64_t, std::int64_t>(s.get_int64(0), s.get_int64(1));
    });
    ASSERT_TRUE(n);
    std::int64_t length = 0;
    for (int i = 0; i < 2000; ++i) length += i % 300 + static_cast<std::int64_t>(std::to_string(i).size());
    EXPECT_EQ(n->first, 2000);
    EXPECT_EQ(n->second, length);
}

}  // namespace
}  // namespace qv::db
