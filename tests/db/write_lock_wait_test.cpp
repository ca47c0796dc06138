#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "support/temp_dir.hpp"

using namespace qv;
using namespace qv::db;
using namespace std::chrono_literals;

namespace {

enum class Holder { GivesBack, Commits };
enum class Write { Statement, Text };

struct Case {
    const char* name;
    bool log;  // the file keeps a write-ahead log
    Holder holder;
    Write write;
    bool saved;
};

std::int64_t count(Connection& c) {
    auto n = c.query_row("SELECT COUNT(*) FROM t", [](Stmt& s) { return s.get_int64(0); });
    return n ? *n : -1;
}

}  // namespace

// A transaction reads, then writes while another connection of the file holds
// its write lock for 150 ms (as a reader re-reading a half-written log header
// does, for a moment). In a file with a log the write waits for the lock and
// the save goes through, whether the write is a statement or a text of
// statements. When the other connection wrote meanwhile, the transaction's
// view is stale: it fails in the busy words and leaves nothing. A file
// without a log fails at once as before (two such readers waiting to write
// would wait for each other).
TEST(WriteLockWait, AWriteAfterReadsWaitsForAMomentaryHolder) {
    const Case cases[] = {
        {"log, given back, statement", true, Holder::GivesBack, Write::Statement, true},
        {"log, given back, text", true, Holder::GivesBack, Write::Text, true},
        {"log, the holder wrote", true, Holder::Commits, Write::Statement, false},
        {"no log", false, Holder::GivesBack, Write::Statement, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::TempDir dir;
        const std::string file = (dir / "books.db").string();
        auto opened = open_configured_connection(file);
        ASSERT_TRUE(opened);
        Connection& c = **opened;
        if (!k.log) {
            ASSERT_TRUE(c.exec_batch("PRAGMA journal_mode = DELETE"));
        }
        ASSERT_TRUE(c.exec_batch("CREATE TABLE t (v INTEGER)"));

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        std::promise<void> take, held;
        std::thread holder([&] {
            take.get_future().wait();
            const bool got = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            held.set_value();
            if (!got) return;
            std::this_thread::sleep_for(150ms);
            if (k.holder == Holder::Commits) (void)sqlite3_exec(other, "INSERT INTO t VALUES (2)", nullptr, nullptr, nullptr);
            (void)sqlite3_exec(other, k.holder == Holder::Commits ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        });

        auto started = std::chrono::steady_clock::now();
        Status saved = with_transaction(c, [&](Connection& conn) -> Status {
            if (count(conn) != 0) return fail(AppError::json("unexpected rows"));
            take.set_value();
            held.get_future().wait();
            started = std::chrono::steady_clock::now();
            if (k.write == Write::Statement) {
                if (auto w = conn.execute("INSERT INTO t VALUES (1)"); !w) return fail(database_failure(w.error()));
            } else if (auto w = conn.exec_batch("INSERT INTO t VALUES (1);"); !w) {
                return fail(database_failure(w.error()));
            }
            return {};
        });
        const auto took = std::chrono::steady_clock::now() - started;
        holder.join();
        sqlite3_close(other);

        EXPECT_EQ(bool(saved), k.saved) << (saved ? "" : saved.error().message());
        if (k.saved) {
            EXPECT_GE(took, 100ms) << "the write did not wait for the holder";
            EXPECT_EQ(count(c), 1);
        } else {
            EXPECT_NE(saved.error().message().find("The books are busy"), std::string::npos) << saved.error().message();
            EXPECT_EQ(count(c), k.holder == Holder::Commits ? 1 : 0);
            if (!k.log) {
                EXPECT_LT(took, 100ms) << "a file without a log waited";
            }
        }
        EXPECT_TRUE(c.autocommit());
    }
}
