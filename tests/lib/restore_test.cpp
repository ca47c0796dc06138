/*
 * Follows a restore from the staged copy to the next start. A backup is copied beside the books as
 * accounting.db.restore-staged; setup_hook then either swaps it in and keeps the old books as
 * accounting.db.pre-restore, or leaves the books as they are and says why. The restore tests build
 * real files in a TempDir, run the start with a fresh AppState and compare the stderr text, the
 * files left in the folder and the rows of table t. The value in t is what tells one database from
 * another once files have been renamed.
 */
#include "services/company_files/staged_restore.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <set>
#include <string>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/setup_hook.hpp"
#include "services/company_files/restore_notice.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

namespace qv::lib {
namespace {

using company_files::apply_staged_restore;
using company_files::sibling_path;
using company_files::stage_backup_for_restore;

namespace fs = std::filesystem;

// A company's books (the start opens nothing else) with one more table
// holding one text value.
void make_db(const fs::path& p, const std::string& value) {
    std::error_code ec;
    // Lets the helper be used again on the same path. With the error_code overload a failed
    // removal does not throw, and a path with nothing at it is no error.
    fs::remove(p, ec);
    test::copy_company_template(p);
    auto c = db::open_configured_connection(p.string());
    // A fatal assertion in a helper ends only the helper: the failure is recorded, but the calling
    // test goes on with whatever file is there.
    ASSERT_TRUE(c) << c.error().message;
    ASSERT_TRUE((*c)->exec_batch("CREATE TABLE t(v TEXT)"));
    ASSERT_TRUE((*c)->execute("INSERT INTO t(v) VALUES (?1)", value));
}

// The values of table t, joined by commas ("" when the file cannot be read).
std::string read_values(const fs::path& p) {
    auto c = db::Connection::open(p.string(), db::Connection::read_only_flags());
    // An unreadable file, a missing table and an empty table all give "". The tests therefore
    // compare with a text that is not empty, so that none of these can pass for a match.
    if (!c) return "";
    // Rowid order is insertion order here, which is what makes an expected text such as
    // "old,in-log" stable.
    auto rows = (*c)->query_all("SELECT v FROM t ORDER BY rowid", [](db::Stmt& st) { return st.get_text(0); });
    if (!rows) return "";
    std::string out;
    for (const auto& v : *rows) out += (out.empty() ? "" : ",") + v;
    return out;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are on file before the caller goes on. A file already there is replaced.
void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// One start's stderr text together with its result, so that a test can check both once capturing
// has ended.
struct Captured {
    std::string err;
    std::expected<void, StartRefusal> result;
};

// The capture is ended before returning because gtest allows only one stderr capture at a time; a
// test may call this again for a second start.
Captured run_hook(AppState& state, const fs::path& company, const fs::path& data) {
    testing::internal::CaptureStderr();
    auto r = setup_hook(state, company, data);
    return Captured{testing::internal::GetCapturedStderr(), std::move(r)};
}

TEST(SiblingPath, NamesFilesBesideTheDatabase) {
    EXPECT_EQ(sibling_path("/c/accounting.db", "restore-staged"), fs::path("/c/accounting.db.restore-staged"));
    EXPECT_EQ(sibling_path("/c/accounting.db", "pre-restore"), fs::path("/c/accounting.db.pre-restore"));
    // A path that ends in a slash has no file name, so accounting.db is filled in before the
    // suffix. The suffix goes after the whole name and does not replace ".db".
    EXPECT_EQ(sibling_path("/c/", "pre-restore"), fs::path("/c/accounting.db.pre-restore"));
    EXPECT_EQ(sibling_path("books.db", "x"), fs::path("books.db.x"));
}

TEST(StageBackup, CopiesAndReplacesAndReportsFailure) {
    test::TempDir dir;
    const fs::path db = dir / "accounting.db";
    write_file(dir / "b1", "first");
    write_file(dir / "b2", "second");
    ASSERT_TRUE(stage_backup_for_restore(dir / "b1", db));
    // The second staging meets the first one's file at the same target and has to replace it,
    // where a plain copy would fail on an existing file.
    ASSERT_TRUE(stage_backup_for_restore(dir / "b2", db));
    std::ifstream in(dir / "accounting.db.restore-staged");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "second");

    auto missing = stage_backup_for_restore(dir / "nope", db);
    ASSERT_FALSE(missing);
    // The missing source is reported as a fixed lead-in followed by the system's own text for the
    // error.
    EXPECT_EQ(missing.error(), "Could not stage the backup for restore: No such file or directory");
}

// A disk with no room for the staged copy, simulated by a file-size limit
// (which makes the copy fail as a full disk does): the refusal is in words and
// names the folder, and no partial copy is left.
TEST(StageBackup, AFullDiskIsSaidInWordsAndLeavesNoCopy) {
    test::TempDir dir;
    const fs::path db = dir / "accounting.db";
    write_file(dir / "backup.db", std::string(512 * 1024, 'b'));
    // An earlier staged copy is put in place first, so the test also shows that a failed staging
    // neither overwrites nor removes it.
    write_file(dir / "accounting.db.restore-staged", "an earlier staged copy");

    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // The backup has 512 KiB and the limit is 64 KiB, so the copy can begin and then fails part
    // way, the case in which a partial file could be left. Only the soft limit is lowered; the
    // hard one stays, so the old value can be set again without privileges.
    small.rlim_cur = 64 * 1024;
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error instead, and the copy can report it.
    auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the signal handling hold for the whole process, so both are put back before
    // the first assertion that could leave the test early.
    auto staged = stage_backup_for_restore(dir / "backup.db", db);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(staged);
    EXPECT_EQ(staged.error(), "The disk that holds " + dir.path().string() +
                                  " is full. Nothing was restored and your books are as they were; free some space "
                                  "and try again.");
    // Comparing the full set of names catches a leftover under a name the test does not know. A
    // set is used because directory order is unspecified.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"backup.db", "accounting.db.restore-staged"}));
    std::ifstream in(dir / "accounting.db.restore-staged");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "an earlier staged copy");
}

TEST(StagedRestore, NoneStagedWritesNothingAndOpensTheDatabase) {
    test::TempDir dir;
    make_db(dir / "accounting.db", "current");
    AppState state;
    auto out = run_hook(state, dir.path(), dir / "data");
    ASSERT_TRUE(out.result) << out.result.error().text;
    EXPECT_EQ(out.err, "");
    ASSERT_NE(state.database, nullptr);
    EXPECT_EQ(read_values(dir / "accounting.db"), "current");
    EXPECT_FALSE(fs::exists(dir / "accounting.db.pre-restore"));
    // Every state is under management as the hook leaves it.
    EXPECT_FALSE(state.session_key.has_value());
    EXPECT_FALSE(state.app_session.unlocked());
    EXPECT_FALSE(state.host.running());
    EXPECT_FALSE(state.client.connected());
    // The hook was given two different folders here, dir and dir/data, so mixing them up would
    // show.
    EXPECT_EQ(state.active_dir.path, dir.path());
    EXPECT_EQ(state.data_root.path, dir / "data");
}

TEST(StagedRestore, PassingFileIsSwappedInAndCommittedLogWorkIsKept) {
    test::TempDir dir;
    const fs::path db = dir / "accounting.db";
    make_db(db, "old");
    // Leave committed work in the old database's log only, as after a crash:
    // copy the file and its log while a connection still holds them.
    {
        test::TempDir snap;
        auto c = db::open_configured_connection(db.string());
        ASSERT_TRUE(c);
        // Without automatic checkpoints the next insert stays in the -wal file and is not moved
        // into the main file.
        ASSERT_TRUE((*c)->exec_batch("PRAGMA wal_autocheckpoint = 0"));
        ASSERT_TRUE((*c)->execute("INSERT INTO t(v) VALUES (?1)", std::string("in-log")));
        fs::copy_file(db, snap / "d");
        fs::copy_file(fs::path(db.string() + "-wal"), snap / "w");
        // Closing the last connection makes SQLite checkpoint the log and delete it. The copies
        // are therefore taken before this line and put back after it: "d" lacks the new row and
        // "w" holds it.
        c->reset();
        fs::copy_file(snap / "d", db, fs::copy_options::overwrite_existing);
        fs::copy_file(snap / "w", fs::path(db.string() + "-wal"), fs::copy_options::overwrite_existing);
    }
    ASSERT_GT(fs::file_size(fs::path(db.string() + "-wal")), 0u);
    make_db(dir / "backup.db", "restored");
    ASSERT_TRUE(stage_backup_for_restore(dir / "backup.db", db));

    AppState state;
    auto out = run_hook(state, dir.path(), dir.path());
    ASSERT_TRUE(out.result) << out.result.error().text;
    const fs::path kept = dir / "accounting.db.pre-restore";
    EXPECT_EQ(out.err, "Restore applied; the previous database is kept at " + kept.string() + "\n");
    EXPECT_FALSE(fs::exists(dir / "accounting.db.restore-staged"));
    state.database.reset();  // close before reading the files
    EXPECT_EQ(read_values(db), "restored");
    // "old" was in the main file and "in-log" only in its log, so both together show that the
    // log's work was kept with the old database. Moving the main file alone would have given just
    // "old".
    EXPECT_EQ(read_values(kept), "old,in-log");
}

TEST(StagedRestore, TwoRestoresInARowReplaceTheKeptDatabase) {
    test::TempDir dir;
    const fs::path db = dir / "accounting.db";
    make_db(db, "first");
    for (const char* value : {"second", "third"}) {
        make_db(dir / value, value);
        ASSERT_TRUE(stage_backup_for_restore(dir / value, db));
        // A new state for each pass stands for a new start. The first start sets "first" aside and
        // the second sets "second" aside over it, so one kept database remains, the latest.
        AppState state;
        auto out = run_hook(state, dir.path(), dir.path());
        ASSERT_TRUE(out.result);
        // rfind with position 0 can match only at the beginning, so this is a prefix test; the
        // rest of the line holds a path.
        EXPECT_EQ(out.err.rfind("Restore applied; ", 0), 0u) << out.err;
    }
    EXPECT_EQ(read_values(db), "third");
    EXPECT_EQ(read_values(dir / "accounting.db.pre-restore"), "second");
}

TEST(StagedRestore, DamagedCurrentFileIsSetAsideAsItIs) {
    test::TempDir dir;
    const fs::path db = dir / "accounting.db";
    // These bytes carry no SQLite header, so the current file cannot be opened as a database. The
    // restore must go ahead all the same.
    write_file(db, std::string(8192, 'x'));
    make_db(dir / "backup.db", "restored");
    ASSERT_TRUE(stage_backup_for_restore(dir / "backup.db", db));

    AppState state;
    auto out = run_hook(state, dir.path(), dir.path());
    ASSERT_TRUE(out.result) << out.result.error().text;
    EXPECT_EQ(out.err.rfind("Restore applied; ", 0), 0u) << out.err;
    state.database.reset();
    EXPECT_EQ(read_values(db), "restored");
    EXPECT_EQ(fs::file_size(dir / "accounting.db.pre-restore"), 8192u);
}

TEST(StagedRestore, FileThatIsNoDatabaseIsDiscarded) {
    test::TempDir dir;
    const fs::path db = dir / "accounting.db";
    make_db(db, "current");
    // Staging only copies, as the plain text files in the StageBackup tests show. Whether the
    // staged file is a database is found out at the start.
    write_file(dir / "accounting.db.restore-staged", "id,name\n1,Acme\n2,Globex and some more text to fill a page\n");

    AppState state;
    auto out = run_hook(state, dir.path(), dir.path());
    ASSERT_TRUE(out.result);
    EXPECT_EQ(out.err,
              "Staged restore not applied: The staged restore failed verification and was discarded; your current "
              "data is untouched. (could not be checked: file is not a database)\n");
    // A file that fails the check is removed, so the next start does not meet it again. A failed
    // rename, in contrast, keeps the staged file for another try.
    EXPECT_FALSE(fs::exists(dir / "accounting.db.restore-staged"));
    EXPECT_FALSE(fs::exists(dir / "accounting.db.pre-restore"));
    state.database.reset();
    EXPECT_EQ(read_values(db), "current");
}

TEST(StagedRestore, RenameFailureKeepsTheStagedFileAndTheDatabase) {
    test::TempDir dir;
    const fs::path db = dir / "accounting.db";
    make_db(db, "current");
    make_db(dir / "backup.db", "restored");
    ASSERT_TRUE(stage_backup_for_restore(dir / "backup.db", db));
    // A folder (not empty) where the kept database would go.
    fs::create_directories(dir / "accounting.db.pre-restore" / "x");

    AppState state;
    auto out = run_hook(state, dir.path(), dir.path());
    ASSERT_TRUE(out.result);
    // The tail is the system's text for renaming a file onto a folder. The step that fails comes
    // before the staged file is moved, so both databases are still whole.
    EXPECT_EQ(out.err,
              "Staged restore not applied: Could not set the current database aside: Is a directory\n");
    EXPECT_TRUE(fs::exists(dir / "accounting.db.restore-staged"));
    state.database.reset();
    EXPECT_EQ(read_values(db), "current");

    // The next start, with the obstacle gone, applies it.
    fs::remove_all(dir / "accounting.db.pre-restore");
    AppState again;
    out = run_hook(again, dir.path(), dir.path());
    EXPECT_EQ(out.err.rfind("Restore applied; ", 0), 0u) << out.err;
    again.database.reset();
    EXPECT_EQ(read_values(db), "restored");
}

TEST(SetupHook, CreatesAMissingDatabaseAndReportsAnUnopenableOne) {
    test::TempDir dir;
    AppState state;
    auto out = run_hook(state, dir.path(), dir.path());
    ASSERT_TRUE(out.result);
    EXPECT_TRUE(fs::exists(dir / "accounting.db"));

    test::TempDir other;
    fs::create_directories(other / "accounting.db" / "x");  // a folder cannot be opened as the database
    AppState failed;
    out = run_hook(failed, other.path(), other.path());
    ASSERT_FALSE(out.result);
    EXPECT_EQ(out.result.error().title, "The company file could not be opened");
    EXPECT_NE(out.result.error().text.find((other / "accounting.db").string() + " because it could not be opened (it "
                                           "is not a file)."),
              std::string::npos)
        << out.result.error().text;
    EXPECT_EQ(failed.database, nullptr);
    EXPECT_TRUE(fs::is_directory(other / "accounting.db" / "x"));
}

// A restore the start could not apply is kept for the window, which may
// cancel it: the next start then opens the books as they are.
TEST(StagedRestore, ARestoreNotAppliedIsToldAndCanBeCancelled) {
    test::TempDir dir;
    const fs::path db = dir / "accounting.db";
    make_db(db, "current");
    make_db(dir / "backup.db", "restored");
    ASSERT_TRUE(stage_backup_for_restore(dir / "backup.db", db));
    fs::create_directories(dir / "accounting.db.pre-restore" / "x");

    AppState state;
    auto out = run_hook(state, dir.path(), dir.path());
    ASSERT_TRUE(out.result) << out.result.error().text;
    // The notices hang on the open database object, so they have to be read before state.database
    // is reset.
    auto notices = state.database->shared_state<company_files::StartNotices>().take(db);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, "restore_not_applied");
    EXPECT_TRUE(notices[0].can_cancel_restore);
    EXPECT_EQ(notices[0].text.rfind("The restore you asked for did not happen. Could not set the current database "
                                    "aside: Is a directory. These are your books as they were before it.",
                                    0),
              0u)
        << notices[0].text;
    // Still told on a later look (a reload), until it is cancelled.
    EXPECT_EQ(state.database->shared_state<company_files::StartNotices>().take(db).size(), 1u);

    ASSERT_TRUE(company_files::cancel_staged_restore(db));
    // Cancelling takes two steps: the call above removes the staged file, and this one drops the
    // notice that is still kept in memory.
    state.database->shared_state<company_files::StartNotices>().restore_cancelled();
    EXPECT_TRUE(state.database->shared_state<company_files::StartNotices>().take(db).empty());
    EXPECT_FALSE(fs::exists(dir / "accounting.db.restore-staged"));
    EXPECT_TRUE(fs::exists(dir / "backup.db"));  // the chosen backup itself stays
    state.database.reset();

    // With the obstacle gone, a staged file left behind would now be swapped in. Silence on stderr
    // and the value "current" show that the cancelling lasted.
    fs::remove_all(dir / "accounting.db.pre-restore");
    AppState again;
    out = run_hook(again, dir.path(), dir.path());
    ASSERT_TRUE(out.result);
    EXPECT_EQ(out.err, "");
    again.database.reset();
    EXPECT_EQ(read_values(db), "current");
}

}  // namespace
}  // namespace qv::lib
