#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_error.hpp"
#include "db/commit_note.hpp"
#include "db/connection.hpp"
#include "db/read_connection.hpp"
#include "db/write_batch.hpp"
#include "support/company_db.hpp"
#include "support/temp_dir.hpp"

using namespace qv;
using namespace qv::db;

namespace {

std::shared_ptr<Database> open_fresh(const qv::test::TempDir& dir) {
    auto db = open_company_database((dir / "accounting.db").string());
    EXPECT_TRUE(db) << (db ? "" : db.error().message);
    return db ? *db : nullptr;
}

std::int64_t count_rows(Database& db, const char* table) {
    auto g = lock_connection(db);
    auto n = g->query_row(std::string("SELECT COUNT(*) FROM ") + table, [](Stmt& s) { return s.get_int64(0); });
    return n ? *n : -1;
}

}  // namespace

TEST(Connection, OpensWithWalForeignKeysAndBusyTimeout) {
    qv::test::TempDir dir;
    auto db = open_fresh(dir);
    ASSERT_TRUE(db);
    auto g = lock_connection(*db);
    auto mode = g->query_row("PRAGMA journal_mode", [](Stmt& s) { return s.get_text(0); });
    ASSERT_TRUE(mode);
    EXPECT_EQ(*mode, "wal");
    auto fk = g->query_row("PRAGMA foreign_keys", [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(fk);
    EXPECT_EQ(*fk, 1);
    auto bt = g->query_row("PRAGMA busy_timeout", [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(bt);
    EXPECT_EQ(*bt, 5000);
    // 2: savepoint journals in memory, not a file written page by page.
    auto temp = g->query_row("PRAGMA temp_store", [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(temp);
    EXPECT_EQ(*temp, 2);
    ASSERT_TRUE(database_folder(*db));
    EXPECT_EQ(std::filesystem::weakly_canonical(*database_folder(*db)), std::filesystem::weakly_canonical(dir.path()));
}

TEST(Connection, InMemoryDatabaseHasNoFolder) {
    auto db = open_company_database(":memory:");
    ASSERT_TRUE(db);
    EXPECT_FALSE(database_folder(**db));
}

TEST(Connection, PathWithNulIsRefused) {
    auto db = open_company_database(std::string("a\0b", 3));
    EXPECT_FALSE(db);
}

TEST(Connection, QueryRowWithoutRowsWordsItsError) {
    auto db = *open_company_database(":memory:");
    auto g = lock_connection(*db);
    auto r = g->query_row("SELECT 1 WHERE 0", [](Stmt& s) { return s.get_int64(0); });
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(AppError::from_sqlite(r.error())), "Database error: Query returned no rows");
}

TEST(Transaction, NestedCallsShareTheOuterTransaction) {
    qv::test::TempDir dir;
    auto db = open_fresh(dir);
    ASSERT_TRUE(db);
    {
        auto g = lock_connection(*db);
        ASSERT_TRUE(g->exec_batch("CREATE TABLE t(v INTEGER NOT NULL UNIQUE)"));
    }
    auto insert = [&](int v) {
        return with_transaction(*db, [&](Connection& c) -> Status {
            if (auto r = c.execute("INSERT INTO t(v) VALUES (?1)", v); !r) return fail(AppError::from_sqlite(r.error()));
            return {};
        });
    };

    // Outer commits both inner inserts at once.
    auto ok = with_transaction(*db, [&]() -> Status {
        if (auto r = insert(1); !r) return r;
        EXPECT_EQ(count_rows(*db, "t"), 1);
        return insert(2);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(count_rows(*db, "t"), 2);

    // An inner failure passed on rolls back everything, the inner success too.
    auto bad = with_transaction(*db, [&]() -> Status {
        if (auto r = insert(3); !r) return r;
        return insert(1);  // unique violation
    });
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), AppError::Kind::Database);
    EXPECT_NE(format_app_error(bad.error()).find("UNIQUE constraint failed"), std::string::npos);
    EXPECT_EQ(count_rows(*db, "t"), 2);

    // An inner failure the outer work swallows is committed with the rest.
    auto swallowed = with_transaction(*db, [&]() -> Status {
        (void)insert(1);
        return insert(4);
    });
    ASSERT_TRUE(swallowed);
    EXPECT_EQ(count_rows(*db, "t"), 3);
    auto g = lock_connection(*db);
    EXPECT_TRUE(g->autocommit());
}

TEST(Transaction, FailedCommitLeavesNoOpenTransaction) {
    qv::test::TempDir dir;
    auto db = open_fresh(dir);
    ASSERT_TRUE(db);
    {
        auto g = lock_connection(*db);
        ASSERT_TRUE(g->exec_batch(
            "CREATE TABLE p(id INTEGER PRIMARY KEY);"
            "CREATE TABLE c(p_id INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED);"));
    }
    // A deferred foreign key makes COMMIT itself fail.
    auto r = with_transaction(*db, [&](Connection& c) -> Status {
        if (auto e = c.execute("INSERT INTO c(p_id) VALUES (42)"); !e) return fail(AppError::from_sqlite(e.error()));
        return {};
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()), "Database error: FOREIGN KEY constraint failed");
    auto g = lock_connection(*db);
    EXPECT_TRUE(g->autocommit());
    EXPECT_EQ(count_rows(*db, "c"), 0);
}

TEST(ConnectionLock, ReentrantOnOneThreadWhileAnotherWaits) {
    auto db = *open_company_database(":memory:");
    std::atomic<bool> other_got_it{false};
    std::thread other;
    {
        auto outer = lock_connection(*db);
        {
            auto inner = lock_connection(*db);  // same thread: no wait
            EXPECT_TRUE(db->connection_lock().held_by_this_thread());
            other = std::thread([&] {
                auto g = lock_connection(*db);
                other_got_it = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(other_got_it);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(other_got_it) << "one release of two holds must keep the lock";
    }
    other.join();
    EXPECT_TRUE(other_got_it);
    EXPECT_FALSE(db->connection_lock().held_by_this_thread());
}

// The holder is told when another thread waits for its turn, and not for a
// turn given up after a time-out nor once the waiter has had it.
TEST(ConnectionLock, TellsItsHolderWhenAnotherWaits) {
    auto db = *open_company_database(":memory:");
    auto& lock = db->connection_lock();
    lock.lock();
    EXPECT_FALSE(lock.others_waiting());
    std::thread impatient([&] { EXPECT_FALSE(lock.try_lock_for(std::chrono::milliseconds(20))); });
    impatient.join();
    EXPECT_FALSE(lock.others_waiting()) << "a turn given up";
    std::thread waiter([&] {
        lock.lock();
        lock.unlock();
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!lock.others_waiting() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    EXPECT_TRUE(lock.others_waiting());
    lock.unlock();
    waiter.join();
    lock.lock();
    EXPECT_FALSE(lock.others_waiting()) << "the waiter has had its turn";
    lock.unlock();
}

// A thread that lets the lock go and asks for it again at once waits behind
// the one already waiting; a turn given up after a time-out is passed over.
TEST(ConnectionLock, ThreadsTakeItInTheOrderTheyAsked) {
    auto db = *open_company_database(":memory:");
    auto& lock = db->connection_lock();
    std::vector<std::string> order;
    std::atomic<bool> asking{false};
    lock.lock();
    std::thread waiter([&] {
        asking = true;
        lock.lock();
        order.push_back("waiter");
        lock.unlock();
    });
    while (!asking) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the waiter is in line by now
    lock.unlock();
    lock.lock();  // again at once: behind the waiter
    order.push_back("holder");
    lock.unlock();
    waiter.join();
    EXPECT_EQ(order, (std::vector<std::string>{"waiter", "holder"}));

    lock.lock();
    bool timed_out_got_it = true;
    std::thread impatient([&] { timed_out_got_it = lock.try_lock_for(std::chrono::milliseconds(20)); });
    impatient.join();
    EXPECT_FALSE(timed_out_got_it);
    EXPECT_TRUE(lock.try_lock_for(std::chrono::milliseconds(0)));  // this thread's: taken again
    lock.unlock();
    lock.unlock();
    std::atomic<bool> next_got_it{false};
    std::thread next([&] {
        lock.lock();  // the given-up turn does not hold it
        next_got_it = true;
        lock.unlock();
    });
    next.join();
    EXPECT_TRUE(next_got_it);
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(DamagedFile, CorruptAndForeignFilesGiveTheDamagedText) {
    qv::test::TempDir dir;
    // A foreign file: not a database at all.
    const auto foreign = dir / "foreign.db";
    {
        std::ofstream(foreign) << std::string(8192, 'x');
    }
    auto f = open_company_database(foreign.string());
    ASSERT_FALSE(f);
    const std::string foreign_text = format_app_error(AppError::from_sqlite(f.error()));
    EXPECT_EQ(foreign_text, std::string(kDamagedFileText));

    // A real database whose table pages are overwritten.
    const auto path = dir / "damaged.db";
    {
        auto c = Connection::open(path.string(), Connection::default_flags());
        ASSERT_TRUE(c);
        ASSERT_TRUE((*c)->exec_batch("PRAGMA page_size=1024; CREATE TABLE t(x TEXT);"));
        for (int i = 0; i < 200; ++i) ASSERT_TRUE((*c)->execute("INSERT INTO t VALUES (?1)", std::string(200, 'a')));
    }
    {
        std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(3 * 1024);
        const std::string junk(4096, '\x7f');
        io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    auto c = Connection::open(path.string(), Connection::default_flags());
    ASSERT_TRUE(c);
    auto r = (*c)->query_all("SELECT x FROM t", [](Stmt& s) { return s.get_text(0); });
    ASSERT_FALSE(r);
    const AppError e = AppError::from_sqlite(r.error());
    EXPECT_EQ(e.kind(), AppError::Kind::DamagedFile);
    EXPECT_EQ(format_app_error(e), std::string(kDamagedFileText));
}

TEST(AppErrorText, EachKindHasItsPattern) {
    struct Case {
        AppError e;
        const char* text;
    } cases[] = {
        {AppError::database("x"), "Database error: x"},
        {AppError::validation("x"), "Validation error: x"},
        {AppError::not_found("Invoice 7 not found"), "Not found: Invoice 7 not found"},
        {AppError::business_rule("x"), "Business rule violation: x"},
        {AppError::from_io(ENOENT), "IO error: No such file or directory"},
        {AppError::damaged_file("x"), "x"},
        {AppError::json("bad at line 1 column 2"), "bad at line 1 column 2"},
        {AppError::storage("The disk that holds the file is full. Free some space and try again."),
         "The disk that holds the file is full. Free some space and try again."},
    };
    for (const auto& c : cases) EXPECT_EQ(format_app_error(c.e), c.text);
}

// Units of a write batch: a failed unit leaves nothing of itself, the others
// stay; an error that ends the whole transaction marks the batch lost.
namespace {

std::int64_t write_batch_count(test::CompanyDb& c, const char* sql) {
    auto g = lock_connection(c.db());
    auto r = g->query_row(sql, [](Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(r);
    return r ? *r : -1;
}

Status write_batch_note(WriteBatch& batch, const std::string& name) {
    auto r = batch.conn().execute("INSERT INTO classes (name) VALUES (?1)", name);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

TEST(WriteBatch, AFailedUnitLeavesNothingAndALostBatchIsSaid) {
    test::CompanyDb company;
    company.exec("CREATE TEMP TRIGGER write_batch_gone BEFORE INSERT ON classes WHEN NEW.name = 'gone' "
                 "BEGIN SELECT RAISE(ROLLBACK, 'gone'); END;");
    const auto before = write_batch_count(company, "SELECT COUNT(*) FROM classes");
    {
        WriteBatch batch(company.db(), std::chrono::milliseconds(60'000), false);
        EXPECT_TRUE(batch.unit([&] { return write_batch_note(batch, "kept 1"); }));
        auto failed = batch.unit([&]() -> Status {
            if (auto r = write_batch_note(batch, "undone"); !r) return r;
            return fail(AppError::validation("refused"));
        });
        EXPECT_FALSE(failed);
        EXPECT_FALSE(batch.lost());
        EXPECT_TRUE(batch.is_open());
        EXPECT_FALSE(batch.due());
        EXPECT_TRUE(batch.commit());
        EXPECT_EQ(write_batch_count(company, "SELECT COUNT(*) FROM classes WHERE name IN ('kept 1', 'undone')"), 1);

        EXPECT_TRUE(batch.unit([&] { return write_batch_note(batch, "lost with the batch"); }));
        EXPECT_FALSE(batch.unit([&] { return write_batch_note(batch, "gone"); }));
        EXPECT_TRUE(batch.lost());
        EXPECT_FALSE(batch.is_open());
        // A unit that carries on past a statement that gave up the whole
        // transaction is refused in a sentence, not in SQLite's words.
        auto abandoned = batch.unit([&]() -> Status {
            (void)write_batch_note(batch, "gone");
            return {};
        });
        ASSERT_FALSE(abandoned);
        EXPECT_EQ(format_app_error(abandoned.error()),
                  "This change could not be saved: the books gave up the whole change before it was finished, so "
                  "nothing of it was kept. Try again.");
        EXPECT_TRUE(batch.lost());

        batch.commit_each(true);
        EXPECT_TRUE(batch.unit([&] { return write_batch_note(batch, "kept 2"); }));
        EXPECT_TRUE(batch.due());
    }  // the destructor commits the open unit
    EXPECT_EQ(write_batch_count(company, "SELECT COUNT(*) FROM classes"), before + 2);
    EXPECT_EQ(write_batch_count(company, "SELECT COUNT(*) FROM classes WHERE name = 'lost with the batch'"), 0);
}

// Bare units: no savepoint each, so the first failed one takes its whole
// batch with it (lost, for the run to replay); from then on each unit has its
// savepoint again, and a failed one costs only itself. Joined to the
// caller's transaction a unit always has its savepoint.
TEST(WriteBatch, BareUnitsLoseTheirBatchOnTheFirstFailureThenHaveSavepoints) {
    test::CompanyDb company;
    const auto before = write_batch_count(company, "SELECT COUNT(*) FROM classes");
    const auto refused = [](WriteBatch& batch, const char* name) {
        return batch.unit([&]() -> Status {
            if (auto r = write_batch_note(batch, name); !r) return r;
            return fail(AppError::validation("refused"));
        });
    };
    {
        WriteBatch batch(company.db(), std::chrono::milliseconds(60'000), false);
        batch.bare_units(true);
        EXPECT_TRUE(batch.unit([&] { return write_batch_note(batch, "bare 1"); }));
        EXPECT_TRUE(batch.unit([&] { return write_batch_note(batch, "bare 2"); }));
        EXPECT_FALSE(refused(batch, "bare undone"));
        EXPECT_TRUE(batch.lost());
        EXPECT_FALSE(batch.is_open());
        EXPECT_EQ(write_batch_count(company, "SELECT COUNT(*) FROM classes"), before);

        EXPECT_TRUE(batch.unit([&] { return write_batch_note(batch, "kept 1"); }));
        EXPECT_FALSE(refused(batch, "undone"));
        EXPECT_FALSE(batch.lost());
        EXPECT_TRUE(batch.is_open());
        EXPECT_TRUE(batch.unit([&] { return write_batch_note(batch, "kept 2"); }));
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(write_batch_count(company, "SELECT COUNT(*) FROM classes"), before + 2);
    EXPECT_EQ(write_batch_count(company, "SELECT COUNT(*) FROM classes WHERE name IN ('kept 1', 'kept 2')"), 2);
    {
        auto g = lock_connection(company.db());
        ASSERT_TRUE(g->exec_batch("BEGIN"));
    }
    {
        WriteBatch joined(company.db(), std::chrono::milliseconds(60'000), false);
        joined.bare_units(true);
        EXPECT_TRUE(joined.unit([&] { return write_batch_note(joined, "joined kept"); }));
        EXPECT_FALSE(refused(joined, "joined undone"));
        EXPECT_FALSE(joined.lost());
        EXPECT_TRUE(joined.commit());
    }
    {
        auto g = lock_connection(company.db());
        ASSERT_TRUE(g->exec_batch("COMMIT"));
    }
    EXPECT_EQ(write_batch_count(company, "SELECT COUNT(*) FROM classes WHERE name LIKE 'joined%'"), 1);
}

}  // namespace

namespace {

int live_statements(Connection& c) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(c.raw(), nullptr); s; s = sqlite3_next_stmt(c.raw(), s)) ++n;
    return n;
}

std::int64_t first_int(Stmt& s) {
    auto row = s.step();
    EXPECT_TRUE(row && *row);
    return s.get_int64(0);
}

}  // namespace

TEST(StatementCache, AStatementComesBackResetUnboundAndIsLentToOneUserAtATime) {
    auto conn = Connection::open(":memory:", Connection::default_flags());
    ASSERT_TRUE(conn);
    Connection& c = **conn;
    const std::string counting = "SELECT value FROM (SELECT 1 AS value UNION ALL SELECT 2) ORDER BY value";
    sqlite3_stmt* first = nullptr;
    {
        auto a = c.prepare(counting);
        ASSERT_TRUE(a);
        first = a->raw();
        EXPECT_EQ(first_int(*a), 1);  // left with a row pending
        // The same text while the first is out: a statement of its own.
        auto b = c.prepare(counting);
        ASSERT_TRUE(b);
        EXPECT_NE(b->raw(), first);
        EXPECT_EQ(first_int(*b), 1);
        EXPECT_EQ(first_int(*a), 2);
    }
    auto again = c.prepare(counting);
    ASSERT_TRUE(again);
    EXPECT_EQ(first_int(*again), 1);  // reset when handed back

    auto bound = c.prepare("SELECT ?1");
    ASSERT_TRUE(bound && bound->bind(1, std::int64_t{7}));
    const sqlite3_stmt* bound_raw = bound->raw();
    *bound = Stmt();
    auto unbound = c.prepare("SELECT ?1");
    ASSERT_TRUE(unbound);
    EXPECT_EQ(unbound->raw(), bound_raw);
    ASSERT_TRUE(unbound->step());
    EXPECT_TRUE(unbound->is_null(0));

    // Texts of one length that differ only where the quick test does not
    // look are still told apart.
    auto text_a = c.prepare("SELECT 'a', 1");
    auto text_b = c.prepare("SELECT 'b', 1");
    ASSERT_TRUE(text_a && text_b);
    ASSERT_TRUE(text_a->step() && text_b->step());
    EXPECT_EQ(text_a->get_text(0), "a");
    EXPECT_EQ(text_b->get_text(0), "b");
}

TEST(StatementCache, IdleStatementsLentLongestAgoGoFirstAndALentOneStays) {
    auto conn = Connection::open(":memory:", Connection::default_flags());
    ASSERT_TRUE(conn);
    Connection& c = **conn;
    auto held = c.prepare("SELECT 'held'");
    ASSERT_TRUE(held);
    const auto text = [](int i) { return "SELECT " + std::to_string(i); };
    std::vector<sqlite3_stmt*> raw;
    for (int i = 0; i < 200; ++i) {
        auto s = c.prepare(text(i));
        ASSERT_TRUE(s);
        EXPECT_EQ(first_int(*s), i);
        raw.push_back(s->raw());
    }
    EXPECT_LE(live_statements(c), static_cast<int>(Connection::kStatementCacheSize));
    // The most recent ones are still compiled; the oldest were finalized.
    for (int i = 199; i >= 190; --i) {
        auto s = c.prepare(text(i));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->raw(), raw[static_cast<std::size_t>(i)]) << i;
    }
    ASSERT_TRUE(held->step());
    EXPECT_EQ(held->get_text(0), "held");

    // More statements out at once than the cache holds: each one works.
    std::vector<Stmt> out;
    for (int i = 0; i < 100; ++i) {
        auto s = c.prepare(text(1000 + i));
        ASSERT_TRUE(s);
        out.push_back(std::move(*s));
    }
    for (int i = 0; i < 100; ++i) EXPECT_EQ(first_int(out[static_cast<std::size_t>(i)]), 1000 + i);
    out.clear();
    auto after = c.prepare(text(5000));
    ASSERT_TRUE(after);
    EXPECT_EQ(first_int(*after), 5000);
    EXPECT_LE(live_statements(c), static_cast<int>(Connection::kStatementCacheSize));
}

TEST(StatementCache, TextsOfTheOneCallHelpersAreStoredAsGivenWithoutACopy) {
    auto conn = Connection::open(":memory:", Connection::default_flags());
    ASSERT_TRUE(conn);
    Connection& c = **conn;
    ASSERT_TRUE(c.exec_batch("CREATE TABLE t (k INTEGER, v TEXT)"));
    const std::string kept = "kept string";
    const std::optional<std::string> some = std::string("optional string");
    const std::optional<std::string_view> none;
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?1, ?2)", 1, kept));
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?1, ?2)", 2, std::string_view(kept).substr(0, 4)));
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?1, ?2)", 3, some));
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?1, ?2)", 4, none));
    // A temporary lives as long as the call; the next use of the statement
    // binds afresh.
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?1, ?2)", 5, std::string(40, 'x')));
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?1, ?2)", 6, "literal"));
    auto read = c.query_all("SELECT COALESCE(v, 'NULL') FROM t ORDER BY k", [](Stmt& s) { return s.get_text(0); });
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector<std::string>{"kept string", "kept", "optional string", "NULL",
                                                std::string(40, 'x'), "literal"}));
    // A borrowed text read back through the statement that bound it.
    auto echo = c.query_row("SELECT ?1 || '!'", [](Stmt& s) { return s.get_text(0); }, std::string("echo"));
    ASSERT_TRUE(echo);
    EXPECT_EQ(*echo, "echo!");
}

// A thread's commit note goes into every transaction the thread commits on
// the target connection after writing, and into none other: a write inside
// db::with_transaction, a batch, and a plain write outside a transaction all
// carry it; a transaction that only read, another thread's write, and writes
// after the scope ended do not. A failing note leaves nothing of the work.
namespace {

class CommitNotes : public ::testing::Test {
protected:
    qv::test::CompanyDb company;
    Database& db = company.db();
    void SetUp() override {
        auto g = lock_connection(db);
        ASSERT_TRUE(g->exec_batch("CREATE TEMP TABLE work (n INTEGER); CREATE TEMP TABLE notes (n INTEGER)"));
    }
    std::int64_t count(std::string_view table) {
        auto g = lock_connection(db);
        return *g->query_row("SELECT COUNT(*) FROM " + std::string(table), [](Stmt& s) { return s.get_int64(0); });
    }
    static CommitNoteWriter note() {
        return [](Connection& c) -> DbResult<void> {
            auto r = c.execute("INSERT INTO notes (n) VALUES (1)");
            if (!r) return std::unexpected(r.error());
            // Written inside the work's transaction, never in one of its own.
            if (c.autocommit()) return std::unexpected(DbError{1, "the note was written outside a transaction", false});
            return {};
        };
    }
};

TEST_F(CommitNotes, EachWritingCommitOfTheThreadCarriesTheNote) {
    struct Case {
        std::string_view name;
        std::function<void(Database&)> work;
        std::int64_t work_rows;
        std::int64_t notes;
    };
    const Case cases[] = {
        {"a write in a transaction",
         [](Database& d) {
             ASSERT_TRUE(with_transaction(d, [](Connection& c) -> Status {
                 (void)c.execute("INSERT INTO work (n) VALUES (1)");
                 (void)c.execute("INSERT INTO work (n) VALUES (2)");
                 return {};
             }));
         },
         2, 1},
        {"a transaction that only read",
         [](Database& d) {
             ASSERT_TRUE(with_transaction(d, [](Connection& c) -> Status {
                 (void)c.query_row("SELECT COUNT(*) FROM work", [](Stmt& s) { return s.get_int64(0); });
                 return {};
             }));
         },
         0, 0},
        {"a plain write outside a transaction",
         [](Database& d) {
             auto g = lock_connection(d);
             ASSERT_TRUE(g->execute("INSERT INTO work (n) VALUES (3)"));
             EXPECT_TRUE(g->autocommit());
         },
         1, 1},
        {"a plain update that matched nothing",
         [](Database& d) {
             auto g = lock_connection(d);
             ASSERT_TRUE(g->execute("UPDATE work SET n = 0 WHERE n < 0"));
         },
         0, 0},
        {"a write batch",
         [](Database& d) {
             WriteBatch batch(d, std::chrono::hours(1), false);
             for (int i = 0; i < 3; ++i) {
                 ASSERT_TRUE(batch.unit([&d]() -> Status {
                     auto g = lock_connection(d);
                     (void)g->execute("INSERT INTO work (n) VALUES (4)");
                     return {};
                 }));
             }
             ASSERT_TRUE(batch.commit());
         },
         3, 1},
        {"another thread's write",
         [](Database& d) {
             std::thread([&d] {
                 auto g = lock_connection(d);
                 (void)g->execute("INSERT INTO work (n) VALUES (5)");
             }).join();
         },
         1, 0},
    };
    for (const Case& c : cases) {
        const std::int64_t work_before = count("work"), notes_before = count("notes");
        {
            const CommitNoteScope scope(db.unlocked_connection(), note());
            c.work(db);
        }
        EXPECT_EQ(count("work") - work_before, c.work_rows) << c.name;
        EXPECT_EQ(count("notes") - notes_before, c.notes) << c.name;
    }
    // After the scope: no note.
    {
        auto g = lock_connection(db);
        ASSERT_TRUE(g->execute("INSERT INTO work (n) VALUES (6)"));
    }
    EXPECT_EQ(count("notes"), 3);
}

TEST_F(CommitNotes, AFailingNoteLeavesNothingOfTheWork) {
    const CommitNoteScope scope(db.unlocked_connection(), [](Connection&) -> DbResult<void> {
        return std::unexpected(DbError{1, "stopped", false});
    });
    auto saved = with_transaction(db, [](Connection& c) -> Status {
        (void)c.execute("INSERT INTO work (n) VALUES (1)");
        return {};
    });
    EXPECT_FALSE(saved);
    {
        auto g = lock_connection(db);
        EXPECT_FALSE(g->execute("INSERT INTO work (n) VALUES (2)"));
        EXPECT_TRUE(g->autocommit());
    }
    EXPECT_EQ(count("work"), 0);
}

}  // namespace

// --- the reading connection (db/read_connection.hpp) ---------------------

namespace {

// The one row of a table of the test's own, as a read through `guard` sees it.
std::optional<std::string> read_connection_word(db::ReadGuard& guard) {
    auto w = guard->query_row("SELECT word FROM read_words WHERE id = 1", [](db::Stmt& s) { return s.get_text(0); });
    return w ? std::optional<std::string>(*w) : std::nullopt;
}

struct ReadWordsBooks {
    test::CompanyDb books;
    ReadWordsBooks() {
        books.exec("CREATE TABLE read_words (id INTEGER PRIMARY KEY, word TEXT); "
                   "INSERT INTO read_words VALUES (1, 'first')");
    }
};

}  // namespace

// A read asked while another thread holds the connection lock inside a write
// of its own neither waits for that write nor sees it; once it is committed,
// the next read does.
TEST(ReadConnection, AReadWaitsForNoWriteUnderWayAndSeesEveryCommitBeforeIt) {
    ReadWordsBooks w;
    db::Database& db = w.books.db();
    {
        // The company's first read opens the reader (the lock is free).
        db::ReadGuard first(db);
        EXPECT_TRUE(first.on_reader());
    }
    std::atomic<bool> written{false}, read_done{false};
    std::thread writer([&] {
        auto g = db::lock_connection(db);
        ASSERT_TRUE(g->exec_batch("BEGIN IMMEDIATE; UPDATE read_words SET word = 'second' WHERE id = 1"));
        written = true;
        // Holds the lock and its open write until the read is done (or a
        // second passes: the read then waited for the lock).
        for (int i = 0; i < 1000 && !read_done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(read_done) << "the read waited for the write under way";
        ASSERT_TRUE(g->exec_batch("COMMIT"));
    });
    while (!written) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        db::ReadGuard r(db);
        EXPECT_TRUE(r.on_reader());
        EXPECT_EQ(read_connection_word(r), "first");
    }
    read_done = true;
    writer.join();
    db::ReadGuard after(db);
    EXPECT_EQ(read_connection_word(after), "second");
}

// A thread inside a transaction of its own reads on the books' connection:
// its writes not yet committed are in what it reads.
TEST(ReadConnection, AThreadHoldingTheLockReadsItsOwnWrites) {
    ReadWordsBooks w;
    db::Database& db = w.books.db();
    auto g = db::lock_connection(db);
    ASSERT_TRUE(g->exec_batch("BEGIN; UPDATE read_words SET word = 'mine' WHERE id = 1"));
    {
        db::ReadGuard r(db);
        EXPECT_FALSE(r.on_reader());
        EXPECT_EQ(read_connection_word(r), "mine");
    }
    ASSERT_TRUE(g->exec_batch("ROLLBACK"));
}

// The reading connection writes nothing, whatever it is asked.
TEST(ReadConnection, TheReaderRefusesEveryWrite) {
    ReadWordsBooks w;
    db::Database& db = w.books.db();
    const char* writes[] = {"UPDATE read_words SET word = 'changed'", "INSERT INTO read_words VALUES (2, 'new')",
                            "CREATE TABLE read_more (x)", "DELETE FROM read_words"};
    for (const char* sql : writes) {
        db::ReadGuard r(db);
        ASSERT_TRUE(r.on_reader());
        EXPECT_FALSE(r->exec_batch(sql)) << sql;
    }
    auto g = db::lock_connection(db);
    auto rows = g->query_row("SELECT COUNT(*) || ':' || MAX(word) FROM read_words",
                             [](db::Stmt& s) { return s.get_text(0); });
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, "1:first");
    auto more = g->query_row("SELECT COUNT(*) FROM sqlite_master WHERE name = 'read_more'",
                             [](db::Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(more);
    EXPECT_EQ(*more, 0);
}

// Books with no file have no second connection: reads go to the books' own.
TEST(ReadConnection, BooksInMemoryReadOnTheirOwnConnection) {
    auto c = db::open_configured_connection(":memory:");
    ASSERT_TRUE(c);
    ASSERT_TRUE((*c)->exec_batch("CREATE TABLE read_words (id INTEGER PRIMARY KEY, word TEXT); "
                                 "INSERT INTO read_words VALUES (1, 'only')"));
    auto db = std::make_shared<db::Database>(std::move(*c));
    db::ReadGuard r(*db);
    EXPECT_FALSE(r.on_reader());
    EXPECT_EQ(read_connection_word(r), "only");
}

// Opened ahead (a background thread's work), the reading connection is open
// and reads; while another thread holds the lock past the wait it is left
// unopened, and opened at the next try; books in memory never have one.
TEST(ReadConnection, OpenedAheadOnlyWhenTheLockComesSoon) {
    {
        ReadWordsBooks w;
        db::Database& db = w.books.db();
        EXPECT_FALSE(db::reading_connection_open(db));
        std::atomic<bool> holding{false}, tried{false};
        std::thread holder([&] {
            auto g = db::lock_connection(db);
            holding = true;
            while (!tried) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        db::open_reading_connection_ahead(db);  // gives up after its wait
        EXPECT_FALSE(db::reading_connection_open(db));
        tried = true;
        holder.join();
        db::open_reading_connection_ahead(db);
        EXPECT_TRUE(db::reading_connection_open(db));
        db::ReadGuard r(db);
        EXPECT_TRUE(r.on_reader());
        EXPECT_EQ(read_connection_word(r), "first");
    }
    auto c = db::open_configured_connection(":memory:");
    ASSERT_TRUE(c);
    auto memory = std::make_shared<db::Database>(std::move(*c));
    db::open_reading_connection_ahead(*memory);
    EXPECT_FALSE(db::reading_connection_open(*memory));
}
