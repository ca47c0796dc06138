// The start-up step never loses the current books: real company files, the
// standard-error lines read word for word.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "lib/app_state.hpp"
#include "services/company_files/staged_restore.hpp"
#include "lib/setup_hook.hpp"
#include "services/company_files/backup_digest.hpp"
#include "services/company_files/backup_files.hpp"
#include "services/company_files/leftover_sweep.hpp"
#include "services/company_files/restore_notice.hpp"
#include "services/company_files/restore_staging.hpp"
#include "services/ledger/posting.hpp"
#include "support/backup_files.hpp"
#include "support/ledger_company.hpp"
#include "support/temp_dir.hpp"

namespace qv::lib {
namespace {

namespace fs = std::filesystem;

// Gives back what one start wrote to standard error. The capture must be ended before another
// begins, so nothing may return between the two calls. The state is local and is destroyed on
// return, before the caller looks at the files. A failed start is reported but still returns its
// text.
std::string run_hook(const fs::path& company) {
    AppState state;
    testing::internal::CaptureStderr();
    auto r = setup_hook(state, company, company);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r) << (r ? "" : r.error().text);
    return err;
}

// Lists the folder's own level, side files such as -wal and -shm included, as a copy that later
// changes in the folder don't affect.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// Takes a LIKE pattern: "AFTER-%" counts AFTER-1 and AFTER-2, while a number without wildcards
// counts just itself. A file that can't be opened or queried gives -1, so it can't pass for one
// with 0 entries.
std::int64_t count_entries(const fs::path& file, const std::string& like) {
    auto c = db::Connection::open(file.string(), db::Connection::read_only_flags());
    if (!c) return -1;
    auto n = (*c)->query_row("SELECT COUNT(*) FROM journal_entries WHERE entry_number LIKE ?1",
                             [](db::Stmt& s) { return s.get_int64(0); }, like);
    return n ? *n : -1;
}

// Posts a balanced entry of 10 between the first two accounts by id. Its number is the marker the
// tests later look for to tell which books a file holds.
Status post(db::Database& db, const std::string& number) {
    auto g = db::lock_connection(db);
    auto cash = g->query_row("SELECT id FROM accounts ORDER BY id LIMIT 1", [](db::Stmt& s) { return s.get_int64(0); });
    auto other =
        g->query_row("SELECT id FROM accounts ORDER BY id LIMIT 1 OFFSET 1", [](db::Stmt& s) { return s.get_int64(0); });
    if (!cash || !other) return fail(AppError::database("no accounts"));
    auto e = test::entry(number, "2026-03-01", {test::line(*cash, 10, 0, 0), test::line(*other, 0, 10, 1)});
    auto id = ledger::post_new_journal_entry(db, e);
    if (!id) return fail(id.error());
    return {};
}

// A company folder with its database and a verified backup of it staged.
struct StagedCompany {
    // Declared first, so the path below can be built from it and the folder is destroyed last,
    // after this object has let go of its database.
    test::TempDir dir;
    fs::path db_path = dir / "accounting.db";
    std::shared_ptr<db::Database> db;

    StagedCompany() {
        auto opened = db::open_company_database(db_path.string());
        EXPECT_TRUE(opened);
        db = *opened;
        // The backup is taken before a test posts anything, so entries posted later exist in the
        // current books and not in the backup. The tests rely on this to tell the kept books from
        // the restored ones.
        EXPECT_TRUE(company_files::write_backup_file(*db, dir / "backup.db"));
        auto staged = company_files::restore_database_backup(*db, dir / "backup.db");
        EXPECT_TRUE(staged) << (staged ? "" : staged.error());
    }
};

TEST(RestoreKeepsCurrent, WorkDoneAfterStagingIsKeptEvenWhenOnlyInTheLog) {
    StagedCompany c;
    ASSERT_TRUE(post(*c.db, "AFTER-1"));
    {
        auto g = db::lock_connection(*c.db);
        // Turns off SQLite's automatic checkpoint, so the next entry stays in the -wal file and
        // isn't moved into the database file.
        ASSERT_TRUE(g->exec_batch("PRAGMA wal_autocheckpoint = 0"));
    }
    ASSERT_TRUE(post(*c.db, "AFTER-2"));
    // The program ends without closing: the file and its log as they are now.
    test::TempDir snap;
    // Closing the last connection normally checkpoints the log and deletes it. The copies are
    // therefore taken while the database is open and put back after the close, which leaves the
    // folder as a program that ended abruptly would.
    fs::copy_file(c.db_path, snap / "d");
    fs::copy_file(c.db_path.string() + "-wal", snap / "w");
    c.db.reset();
    fs::copy_file(snap / "d", c.db_path, fs::copy_options::overwrite_existing);
    fs::copy_file(snap / "w", c.db_path.string() + "-wal", fs::copy_options::overwrite_existing);
    // Without a log that holds something, the counts below would say nothing about work that is
    // only in the log.
    ASSERT_GT(fs::file_size(c.db_path.string() + "-wal"), 0u);

    const fs::path kept = c.dir / "accounting.db.pre-restore";
    EXPECT_EQ(run_hook(c.dir.path()), "Restore applied; the previous database is kept at " + kept.string() + "\n");
    // AFTER-2 was posted with checkpoints off, so a count of 2 needs the log's content to reach
    // the kept copy; a database file kept without its log would come up short.
    EXPECT_EQ(count_entries(kept, "AFTER-%"), 2);
    EXPECT_EQ(count_entries(c.db_path, "AFTER-%"), 0);
    EXPECT_FALSE(fs::exists(c.dir / "accounting.db.restore-staged"));
}

// The restored books bring the backup's own trail, and one row more saying
// they were restored: from which file, the backup's day, where the books
// before it are kept and by whom (this computer). A cancelled restore leaves
// no note behind.
TEST(RestoreKeepsCurrent, TheRestoredBooksTrailSaysTheyWereRestoredFromWhichBackup) {
    StagedCompany c;
    ASSERT_TRUE(fs::exists(c.dir / "accounting.db.restore-source"));
    c.db.reset();
    // Read before the start, because applying the restore uses up the staged copy that the day is
    // read from.
    const std::string day = company_files::staged_backup_day(c.db_path);
    EXPECT_EQ(run_hook(c.dir.path()).rfind("Restore applied; ", 0), 0u);
    EXPECT_FALSE(fs::exists(c.dir / "accounting.db.restore-source"));
    auto books = db::Connection::open(c.db_path.string(), db::Connection::read_only_flags());
    ASSERT_TRUE(books);
    // In SQL, joining with NULL gives NULL, so an absent JSON field would spoil the whole line
    // instead of leaving a gap. The user alone may be null, and COALESCE turns that into "this
    // computer".
    const auto rows = (*books)->query_all(
        "SELECT action || ' ' || record_id || ' ' || COALESCE(user_id, 'this computer') || ' ' || "
        "json_extract(new_values, '$.backup_file') || ' ' || json_extract(new_values, '$.backup_date') || ' ' || "
        "json_extract(new_values, '$.books_before_kept_as') FROM audit_log WHERE table_name = 'company_file'",
        [](db::Stmt& st) { return st.get_text(0); });
    ASSERT_TRUE(rows);
    // Comparing the whole list also requires that there is exactly one such row.
    EXPECT_EQ(*rows, (std::vector<std::string>{"RESTORE 0 this computer " + (c.dir / "backup.db").string() + " " + day +
                                               " accounting.db.pre-restore"}));

    // Staged again and cancelled: the next start restores nothing and says nothing of a source.
    auto reopened = db::open_company_database(c.db_path.string());
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(company_files::restore_database_backup(**reopened, c.dir / "backup.db"));
    ASSERT_TRUE(company_files::cancel_staged_restore(c.db_path));
    EXPECT_FALSE(fs::exists(c.dir / "accounting.db.restore-source"));
}

// The note of a staging's source goes with the staged copy it names: once
// that copy is gone (a staging cut short, a copy removed by hand), the
// start's sweep removes the note, and a backup put in the staged place by
// hand afterwards (or over the noted copy) is never recorded under the
// first backup's name.
TEST(RestoreKeepsCurrent, ABackupPutInPlaceByHandIsNeverTrailedUnderAnEarlierStagingsName) {
    // The first case removes the staged copy and lets the sweep run before the other backup
    // arrives; the second overwrites the copy while its note is still in place.
    for (const bool over_the_noted_copy : {false, true}) {
        SCOPED_TRACE(over_the_noted_copy ? "copied over the noted copy" : "noted copy gone first");
        StagedCompany c;
        const fs::path staged = c.dir / "accounting.db.restore-staged";
        const fs::path note = c.dir / "accounting.db.restore-source";
        ASSERT_TRUE(fs::exists(note));
        ASSERT_TRUE(company_files::write_backup_file(*c.db, c.dir / "other.db"));
        c.db.reset();
        if (!over_the_noted_copy) {
            fs::remove(staged);
            // The digest belongs to the copy just removed and must not be left to be compared with
            // the file put there next.
            company_files::remove_digest(staged);
            (void)company_files::sweep_leftovers(c.db_path);
            EXPECT_FALSE(fs::exists(note));
        } else {
            // The note stays here on purpose: the start finds it beside a file it doesn't describe
            // and must not take the name from it.
            company_files::remove_digest(staged);
        }
        fs::copy_file(c.dir / "other.db", staged, fs::copy_options::overwrite_existing);
        EXPECT_EQ(run_hook(c.dir.path()).rfind("Restore applied; ", 0), 0u);
        EXPECT_FALSE(fs::exists(note));
        auto books = db::Connection::open(c.db_path.string(), db::Connection::read_only_flags());
        ASSERT_TRUE(books);
        // COALESCE turns a row without a file name into an empty text, so it is still counted and
        // compared.
        const auto named = (*books)->query_all(
            "SELECT COALESCE(json_extract(new_values, '$.backup_file'), '') FROM audit_log "
            "WHERE table_name = 'company_file' AND action = 'RESTORE'",
            [](db::Stmt& st) { return st.get_text(0); });
        ASSERT_TRUE(named);
        ASSERT_EQ(named->size(), 1u);
        // Rules out the first backup's name and leaves open what the row says instead, if
        // anything.
        EXPECT_NE((*named)[0], (c.dir / "backup.db").string());
    }
}

TEST(RestoreKeepsCurrent, ASecondRestoreKeepsTheFirstKeptCopyUnderADatedName) {
    StagedCompany c;
    // Posted after the backup, so the first restore moves this entry into the kept copy, and the
    // restored books lack it.
    ASSERT_TRUE(post(*c.db, "FIRST-LIFE"));
    c.db.reset();
    ASSERT_EQ(run_hook(c.dir.path()).rfind("Restore applied; ", 0), 0u);

    auto reopened = db::open_company_database(c.db_path.string());
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(post(**reopened, "SECOND-LIFE"));
    ASSERT_TRUE(company_files::restore_database_backup(**reopened, c.dir / "backup.db"));
    // Lets go of the database before the start that has to replace its file.
    reopened->reset();
    ASSERT_EQ(run_hook(c.dir.path()).rfind("Restore applied; ", 0), 0u);

    // The newest kept books take the plain name, so the copy from the first restore must be the
    // one that moved to a dated name.
    EXPECT_EQ(count_entries(c.dir / "accounting.db.pre-restore", "SECOND-LIFE"), 1);
    int dated = 0;
    for (const auto& name : names_in(c.dir.path())) {
        // The prefix ends in a dash, which passes over the plain kept copy. Its side files, such
        // as accounting.db.pre-restore-wal, still match the prefix and are dropped by their
        // endings.
        if (name.rfind("accounting.db.pre-restore-", 0) != 0 || name.ends_with("-wal") || name.ends_with("-shm")) {
            continue;
        }
        ++dated;
        EXPECT_EQ(count_entries(c.dir / name, "FIRST-LIFE"), 1) << name;
    }
    EXPECT_EQ(dated, 1);
}

TEST(RestoreKeepsCurrent, AnUnusableStagedFileIsTheOnlyFileRemoved) {
    for (const char* kind : {"damaged", "newer"}) {
        SCOPED_TRACE(kind);
        test::TempDir dir;
        const fs::path db_path = dir / "accounting.db";
        {
            auto opened = db::open_company_database(db_path.string());
            ASSERT_TRUE(opened);
            ASSERT_TRUE(post(**opened, "KEEP"));
        }
        // A first start seeds the built-in data, so that the start under test
        // has nothing of its own to write.
        run_hook(dir.path());
        // Plain text and not a database: the start has no reason to read it, and any rewrite or
        // rename of the older kept copy shows in the last check.
        test::write_bytes(dir / "accounting.db.pre-restore", "an older kept copy");
        const fs::path staged = dir / "accounting.db.restore-staged";
        std::string expected;
        if (std::string(kind) == "damaged") {
            test::make_damaged_file(staged, test::Damage::TablePage);
            // Stops where the integrity check's own words begin, since those depend on the damage.
            // The other case expects its message through to the line's end.
            expected = "Staged restore not applied: The staged restore failed verification and was discarded; your "
                       "current data is untouched. (integrity check reported: ";
        } else {
            test::make_small_company_file(staged);
            // The connection closes at the end of this block, so the changed version is in the
            // file before the folder is listed and the start runs.
            auto c = db::Connection::open(staged.string(), db::Connection::default_flags());
            ASSERT_TRUE(c);
            ASSERT_TRUE((*c)->exec_batch("PRAGMA user_version = 9999"));
            expected = "Staged restore not applied: The staged restore was made by a newer Quorvane (company file "
                       "version 9999; this app reads up to " +
                       std::to_string(db::latest_schema_version()) +
                       ") and was discarded; your current data is untouched.\n";
        }
        // Taken after all the preparation and with the staged file still in it. Erasing that one
        // name below gives the exact set expected afterwards, so a file added or lost fails the
        // test.
        auto before = names_in(dir.path());
        const std::string current = test::read_bytes(db_path);

        const std::string err = run_hook(dir.path());
        // Compares just the start of the output, as long as the expected text; the full output is
        // shown if it differs.
        EXPECT_EQ(err.substr(0, expected.size()), expected) << err;
        before.erase("accounting.db.restore-staged");
        EXPECT_EQ(names_in(dir.path()), before);
        // Byte for byte, so even a harmless write to the current books during the refused restore
        // would fail. The earlier first start makes this possible.
        EXPECT_EQ(test::read_bytes(db_path), current);
        EXPECT_EQ(test::read_bytes(dir / "accounting.db.pre-restore"), "an older kept copy");
    }
}

}  // namespace
}  // namespace qv::lib
