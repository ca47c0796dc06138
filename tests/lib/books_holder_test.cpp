// Two copies of the program on one company folder: the first holds the books;
// the second is told who holds them and may only look; a restore, a rebuild
// or the start's restore is refused while the other copy holds them; a hold
// left by a copy that ended is taken over in words.
#include "services/company_files/books_holder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/setup_hook.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/company_files/file_steps.hpp"
#include "services/company_files/rebuild.hpp"
#include "services/company_files/restore_notice.hpp"
#include "services/company_files/restore_staging.hpp"
#include "services/company_files/staged_restore.hpp"
#include "support/backup_files.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"

namespace qv::lib {
namespace {

namespace fs = std::filesystem;
namespace cf = company_files;

std::expected<void, StartRefusal> start(AppState& state, const fs::path& dir, BooksAccess access = BooksAccess::Change) {
    testing::internal::CaptureStderr();
    auto r = setup_hook(state, dir, dir / "data", access);
    (void)testing::internal::GetCapturedStderr();
    if (r) state.active_dir = ActiveCompanyDir{dir};
    return r;
}

std::int64_t count_rows(db::Database& db, const std::string& sql) {
    auto guard = db::lock_connection(db);
    return guard->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); }).value_or(-1);
}

class TwoCopies : public ::testing::Test {
protected:
    test::TempDir dir;
    AppState first;
    fs::path books() const { return dir / "accounting.db"; }
    void SetUp() override { ASSERT_TRUE(start(first, dir.path())); }
};

TEST_F(TwoCopies, TheSecondIsToldWhoHoldsTheBooksAndMayOnlyLook) {
    AppState second;
    auto refused = start(second, dir.path());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().title, "These books are open in another copy of Quorvane");
    const std::string pid = "(process " + std::to_string(::getpid()) + ")";
    EXPECT_NE(refused.error().text.find(pid), std::string::npos) << refused.error().text;
    EXPECT_NE(refused.error().text.find(", since "), std::string::npos) << refused.error().text;
    ASSERT_EQ(refused.error().offers.size(), 1u);
    EXPECT_EQ(refused.error().offers[0].kind, StartOffer::Kind::OpenReadOnly);
    EXPECT_EQ(second.database, nullptr);

    // Read-only: the holder's saves are seen, its own are refused.
    ASSERT_TRUE(start(second, dir.path(), BooksAccess::LookOnly));
    auto notices = second.database->shared_state<cf::StartNotices>().take(books());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, "read_only");
    EXPECT_NE(notices[0].text.find("open in another copy of Quorvane (Quorvane on "), std::string::npos)
        << notices[0].text;
    const std::string seen = "SELECT count(*) FROM company_settings WHERE company_name = 'Seen'";
    EXPECT_EQ(count_rows(*second.database, seen), 0);
    {
        auto guard = db::lock_connection(*first.database);
        ASSERT_TRUE(guard->exec_batch("UPDATE company_settings SET company_name = 'Seen'"));
    }
    EXPECT_EQ(count_rows(*second.database, seen), 1);
    {
        auto guard = db::lock_connection(*second.database);
        EXPECT_FALSE(guard->exec_batch("UPDATE company_settings SET company_name = 'Lost'"));
    }

    // A restore or a rebuild from the copy that only looks is refused in words.
    test::TempDir out;
    ASSERT_TRUE(cf::create_database_backup(*first.database, out / "b.db"));
    auto restore = test::dispatch_and_wait(second, "restore_database_backup",
                                           R"({"backupPath":")" + (out / "b.db").string() + R"("})");
    EXPECT_FALSE(restore.ok);
    EXPECT_NE(restore.body.find("These books are open in another copy of Quorvane"), std::string::npos)
        << restore.body;
    EXPECT_FALSE(fs::exists(dir / "accounting.db.restore-staged"));
    auto rebuilt = cf::rebuild_database(*second.database, (out / "rebuilt.db").string());
    ASSERT_FALSE(rebuilt);
    EXPECT_NE(rebuilt.error().find("can't rebuild them now"), std::string::npos) << rebuilt.error();
    EXPECT_FALSE(fs::exists(out / "rebuilt.db"));
    // The holder itself may.
    EXPECT_TRUE(cf::restore_database_backup(*first.database, out / "b.db"));
}

TEST_F(TwoCopies, ARestoreWaitingAtTheStartIsNotAppliedUnderTheHolder) {
    test::TempDir out;
    ASSERT_TRUE(cf::create_database_backup(*first.database, out / "b.db"));
    ASSERT_TRUE(cf::restore_database_backup(*first.database, out / "b.db"));
    {
        auto guard = db::lock_connection(*first.database);
        ASSERT_TRUE(guard->exec_batch("UPDATE company_settings SET company_name = 'After'"));
    }
    // A second copy starting now would set the holder's open file aside.
    AppState second;
    auto refused = start(second, dir.path());
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().text.find("did not apply the restore waiting beside them (it stays staged)"),
              std::string::npos)
        << refused.error().text;
    EXPECT_TRUE(fs::exists(dir / "accounting.db.restore-staged"));
    EXPECT_FALSE(fs::exists(dir / "accounting.db.pre-restore"));
    const std::string after = "SELECT count(*) FROM company_settings WHERE company_name = 'After'";
    EXPECT_EQ(count_rows(*first.database, after), 1);

    // Once the holder has closed, the next start applies it.
    first.database.reset();
    ASSERT_TRUE(start(second, dir.path()));
    EXPECT_TRUE(fs::exists(dir / "accounting.db.pre-restore"));
    EXPECT_EQ(count_rows(*second.database, after), 0);
}

// A tidy-up or a sync tool deletes the holder file while the first copy has
// the books open: the lock on the company file itself still keeps a second
// copy out, and the holder is named from the system's table of locks.
TEST_F(TwoCopies, TheHolderFileDeletedUnderTheHolderStillKeepsASecondCopyOut) {
    ASSERT_TRUE(fs::remove(cf::holder_file(books())));
    AppState second;
    auto refused = start(second, dir.path());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().title, "These books are open in another copy of Quorvane");
    const std::string pid = "(process " + std::to_string(::getpid()) + ")";
    EXPECT_NE(refused.error().text.find(pid), std::string::npos) << refused.error().text;
    EXPECT_EQ(second.database, nullptr);
    // The refused start left no holder file of its own behind.
    EXPECT_FALSE(fs::exists(cf::holder_file(books())));

    // It may look, and its restore is refused as the holder's copy would be.
    ASSERT_TRUE(start(second, dir.path(), BooksAccess::LookOnly));
    test::TempDir out;
    ASSERT_TRUE(cf::create_database_backup(*first.database, out / "b.db"));
    auto restore = cf::restore_database_backup(*second.database, out / "b.db");
    ASSERT_FALSE(restore);
    EXPECT_NE(restore.error().find("These books are open in another copy of Quorvane (Quorvane on "), std::string::npos)
        << restore.error();
    EXPECT_FALSE(fs::exists(dir / "accounting.db.restore-staged"));
    // The holder works on.
    EXPECT_TRUE(db::with_transaction(*first.database, [](db::Connection& c) -> Status {
        if (auto u = c.exec_batch("UPDATE company_settings SET company_name = 'Still mine'"); !u) {
            return fail(AppError::from_sqlite(u.error()));
        }
        return {};
    }));
}

// A restore staged by the holder waits while another copy has the books open
// only to look: applying it would leave that copy on the books set aside.
TEST_F(TwoCopies, ARestoreWaitsWhileAnotherCopyLooksAtTheBooks) {
    AppState reader;
    ASSERT_TRUE(start(reader, dir.path(), BooksAccess::LookOnly));
    test::TempDir out;
    ASSERT_TRUE(cf::create_database_backup(*first.database, out / "b.db"));
    ASSERT_TRUE(cf::restore_database_backup(*first.database, out / "b.db"));
    first.database.reset();

    AppState restarted;
    ASSERT_TRUE(start(restarted, dir.path()));
    auto notices = restarted.database->shared_state<cf::StartNotices>().take(books());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, "restore_not_applied");
    EXPECT_TRUE(notices[0].can_cancel_restore);
    EXPECT_NE(notices[0].text.find("open read-only in another copy of Quorvane"), std::string::npos)
        << notices[0].text;
    EXPECT_TRUE(fs::exists(dir / "accounting.db.restore-staged"));
    EXPECT_FALSE(fs::exists(dir / "accounting.db.pre-restore"));

    // Once the reader has closed, the next start applies it.
    restarted.database.reset();
    reader.database.reset();
    AppState last;
    ASSERT_TRUE(start(last, dir.path()));
    EXPECT_TRUE(fs::exists(dir / "accounting.db.pre-restore"));
    EXPECT_FALSE(fs::exists(dir / "accounting.db.restore-staged"));
}

// A copy that begins to look at the books while a start is between its check
// for looking copies and the swap of the restore (the step hook stands in for
// that moment) waits for the swap and then looks at the books put in place,
// never at the ones set aside.
namespace arriving_reader {
fs::path g_dir;
std::thread g_reader;
std::atomic<bool> g_waiting{false};
AppState* g_state = nullptr;
void at_step(std::string_view step) {
    if (step == "reading.waits") g_waiting = true;
    if (step != "restore.notice-written" || g_reader.joinable()) return;
    g_reader = std::thread([] { (void)setup_hook(*g_state, g_dir, g_dir / "data", BooksAccess::LookOnly); });
    // The reader is held off at its lock before the swap goes on (a reader
    // let in at once is the fault this shows, and fails below).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!g_waiting && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
}  // namespace arriving_reader

TEST_F(TwoCopies, ACopyThatBeginsToLookDuringTheSwapLooksAtTheRestoredBooks) {
    test::TempDir out;
    ASSERT_TRUE(cf::create_database_backup(*first.database, out / "b.db"));
    ASSERT_TRUE(db::with_transaction(*first.database, [](db::Connection& c) -> Status {
        if (auto u = c.exec_batch("UPDATE company_settings SET company_name = 'After the backup'"); !u) {
            return fail(AppError::from_sqlite(u.error()));
        }
        return {};
    }));
    ASSERT_TRUE(cf::restore_database_backup(*first.database, out / "b.db"));
    first.database.reset();

    AppState reader;
    arriving_reader::g_dir = dir.path();
    arriving_reader::g_state = &reader;
    cf::set_file_step_hook_for_tests(&arriving_reader::at_step);
    AppState restarted;
    testing::internal::CaptureStderr();
    auto started = setup_hook(restarted, dir.path(), dir / "data");
    (void)testing::internal::GetCapturedStderr();
    cf::set_file_step_hook_for_tests(nullptr);
    ASSERT_TRUE(arriving_reader::g_reader.joinable());
    arriving_reader::g_reader.join();
    EXPECT_TRUE(arriving_reader::g_waiting);
    ASSERT_TRUE(started);
    EXPECT_TRUE(fs::exists(dir / "accounting.db.pre-restore"));
    ASSERT_TRUE(reader.database);
    const std::string name_sql = "SELECT COUNT(*) FROM company_settings WHERE company_name = 'After the backup'";
    EXPECT_EQ(count_rows(*reader.database, name_sql), 0);   // not the books set aside
    EXPECT_EQ(count_rows(*restarted.database, name_sql), 0);
    // Its reading lock is on the books in place: a later restore waits for it.
    EXPECT_FALSE(cf::RestoreGate(books()).shut());
    reader.database.reset();
    EXPECT_TRUE(cf::RestoreGate(books()).shut());
}

// A copy that only looks is refused a change with the cause its banner
// gives, for as long as it holds: first the copy that holds the books, then,
// once that copy has closed them, that this copy must start again.
TEST_F(TwoCopies, ALookingCopysRefusalGivesTheCauseItsBannerGives) {
    AppState second;
    ASSERT_TRUE(start(second, dir.path(), BooksAccess::LookOnly));
    const std::string args = R"({"class":{"name":"Retail","is_active":true}})";
    auto refused = test::dispatch_and_wait(second, "create_class", args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.body.rfind("These books are open in another copy of Quorvane (Quorvane on ", 0), 0u)
        << refused.body;
    EXPECT_EQ(refused.body.find("may not write"), std::string::npos) << refused.body;

    first.database.reset();
    refused = test::dispatch_and_wait(second, "create_class", args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.body.rfind("This copy opened these books read-only because another copy of Quorvane had them "
                                 "open; that copy has closed them since.",
                                 0),
              0u)
        << refused.body;
}

// SQLite's "database is locked" (another program writing the file past the
// busy time-out) is said in words, never in SQLite's.
TEST(BooksHold, BusyBooksAreToldInWords) {
    for (const int code : {5 /* SQLITE_BUSY */, 6 /* SQLITE_LOCKED */, 261 /* SQLITE_BUSY_RECOVERY */}) {
        const std::string text = format_app_error(AppError::from_sqlite(DbError{code, "database is locked", true}));
        EXPECT_EQ(text.find("database is locked"), std::string::npos) << code << ": " << text;
        EXPECT_EQ(text.rfind("The books are busy: another program is changing the company file", 0), 0u) << text;
    }
}

TEST(BooksHold, AHoldLeftByACopyThatEndedIsTakenOverInWords) {
    test::TempDir dir;
    {
        AppState first;
        ASSERT_TRUE(start(first, dir.path()));
    }
    // Closed in order: nothing to take over.
    AppState again;
    ASSERT_TRUE(start(again, dir.path()));
    EXPECT_TRUE(again.database->shared_state<cf::StartNotices>().take(dir / "accounting.db").empty());
    again.database.reset();

    // A description with the lock free: its process ended without closing.
    test::write_bytes(cf::holder_file(dir / "accounting.db"),
                      "machine=office-pc\nuser=pat\nprocess=4242\nsince=2026-12-01T09:00:00-05:00\n");
    AppState taker;
    ASSERT_TRUE(start(taker, dir.path()));
    auto notices = taker.database->shared_state<cf::StartNotices>().take(dir / "accounting.db");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, "hold_taken_over");
    EXPECT_EQ(notices[0].text.rfind("These books were last opened by Quorvane on office-pc, signed in as pat (process "
                                    "4242), since Dec 1, 2026 at 9:00 AM, which ended without closing them",
                                    0),
              0u)
        << notices[0].text;
    // Told once; the file now names this copy.
    EXPECT_TRUE(taker.database->shared_state<cf::StartNotices>().take(dir / "accounting.db").empty());
    const auto holder = cf::books_held_elsewhere(dir / "accounting.db");
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->process, static_cast<std::int64_t>(::getpid()));
    taker.database.reset();
    EXPECT_FALSE(cf::books_held_elsewhere(dir / "accounting.db"));
    EXPECT_EQ(test::read_bytes(cf::holder_file(dir / "accounting.db")), "");
}

}  // namespace
}  // namespace qv::lib
