/*
 * Tests how backups are written, checked, listed, pruned and refused as restore sources, by direct
 * calls and by dispatched commands, in temporary folders. Good, damaged and unrelated files go in,
 * and the tests compare exact refusal texts, folder contents and bytes before and after, so that a
 * check or refusal that alters something is noticed. CheckOverride swaps the check made on a newly
 * written copy, which lets a failed backup be tested without damaging one. Listing and pruning go
 * by modification time, so tests that depend on age set those times first.
 */
#include "services/company_files/backup_files.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "util/dates.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/company_files/restore_staging.hpp"
#include "support/backup_files.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;
using test::Damage;

// These texts are compared whole, so a change of wording in the service has to be made here as
// well. This one is for a check that ran and reported corruption.
const std::string kFailedVerification =
    "This backup failed integrity verification (SQLite reported corruption); restore was cancelled and your current "
    "data is untouched.";
const std::string kNotADatabase =
    "This file is not a database — it may be a JSON or CSV export, or an incomplete copy. Pick a .db backup created "
    "by Create Backup. Restore was cancelled and your current data is untouched.";
const std::string kNotOurs =
    "Not a Quorvane backup: the file is a database, but not one of ours (no company_settings table). Check you "
    "picked a .db backup rather than an export.";
// Used when SQLite could not run its check at all because the file is malformed, unlike
// kFailedVerification, where the check finished and said no.
const std::string kDamaged =
    "This backup file is itself damaged, so restoring it would restore the damage. Restore was cancelled and your "
    "current data is untouched. If this is the only copy of these books, don't delete it — contact support.";

// A larger number means an older file. Setting the time by hand avoids ties between files written
// in quick succession.
void set_mtime(const fs::path& p, int minutes_ago) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(minutes_ago));
}

// The check ran and the copy is bad.
std::expected<bool, std::string> always_failed(const fs::path&) { return false; }
std::expected<bool, std::string> never_checked(const fs::path&) { return std::unexpected(std::string("disk gone")); }

// Puts the real check back even when a test fails half-way.
struct CheckOverride {
    // Holds until the end of the enclosing scope. The destructor puts back the real check and not
    // an earlier override, so two of these should not be nested.
    explicit CheckOverride(BackupCheck c) { set_written_backup_check_for_tests(c); }
    ~CheckOverride() { set_written_backup_check_for_tests(nullptr); }
};

TEST(BackupVerification, CorruptedFilesAreRefusedAndCheckingChangesNothing) {
    test::CompanyDb company;
    test::TempDir dir;
    // Failed is a finished check that said no, and NotChecked is an error before any verdict.
    // NotPassed accepts either of them, for the file cut in half, where the case does not fix
    // which one SQLite reports.
    enum Want { Passed, Failed, NotChecked, NotPassed };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        Want verify;
        std::string verify_text;   // the start of the error, for NotChecked
        std::string restore_text;  // "" = any refusal
    } cases[] = {
        {"table page", [](const fs::path& p) { test::make_damaged_file(p, Damage::TablePage); }, Failed, "",
         kFailedVerification},
        {"index only", [](const fs::path& p) { test::make_damaged_file(p, Damage::IndexOnly); }, Failed, "",
         kFailedVerification},
        {"schema page", [](const fs::path& p) { test::make_damaged_file(p, Damage::SchemaPage); }, NotChecked,
         "Integrity check failed: database disk image is malformed", kDamaged},
        {"cut in half", [](const fs::path& p) { test::make_damaged_file(p, Damage::CutInHalf); }, NotPassed, "", ""},
        {"text file", [](const fs::path& p) { test::write_bytes(p, std::string(5000, 'x') + "\nid,name\n"); },
         NotChecked, "Integrity check failed: file is not a database", kNotADatabase},
        {"missing", [](const fs::path&) {}, NotChecked, "Failed to open backup for verification: ",
         "Backup file not found"},
        {"zero length", [](const fs::path& p) { test::write_bytes(p, ""); }, Passed, "", kNotOurs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / (std::string(c.name) + ".db");
        c.make(p);
        // The missing file is a case too: opening it must not create an empty database at that
        // path.
        const bool existed = fs::exists(p);
        const std::string before = existed ? test::read_bytes(p) : "";

        auto checked = verify_backup_file(p);
        switch (c.verify) {
            // The zero-length file lands here, because SQLite reads an empty file as a valid empty
            // database. It is the restore that turns it down, for having no company_settings
            // table.
            case Passed: EXPECT_TRUE(checked && *checked); break;
            case Failed: EXPECT_TRUE(checked && !*checked) << (checked ? "" : checked.error()); break;
            case NotChecked:
                ASSERT_FALSE(checked);
                // A match at position 0 means the error begins with the expected text; what
                // follows may differ, such as the path or SQLite's own words.
                EXPECT_EQ(checked.error().rfind(c.verify_text, 0), 0u) << checked.error();
                break;
            case NotPassed: EXPECT_FALSE(checked && *checked); break;
        }
        // The same file is then offered for restore, which must refuse it even where the plain
        // check passed.
        auto restored = restore_database_backup(company.db(), p);
        ASSERT_FALSE(restored);
        if (!c.restore_text.empty()) {
            EXPECT_EQ(restored.error(), c.restore_text);
        }

        EXPECT_EQ(fs::exists(p), existed) << "checking created or removed the file";
        if (existed) {
            EXPECT_EQ(test::read_bytes(p), before);
        }
        // Sidecar files left by a check would clutter the user's folder, and a stray journal could
        // be applied to the file at a later open.
        EXPECT_FALSE(fs::exists(p.string() + "-journal"));
        EXPECT_FALSE(fs::exists(p.string() + "-shm"));
    }
    // After all the refusals nothing may be waiting, or the next start would swap it in for the
    // books.
    EXPECT_FALSE(fs::exists(company.dir() / "accounting.db.restore-staged"));

    // A WAL-mode file (a company file copied by hand) is checked without
    // leaving an index or a log beside it.
    const fs::path wal_mode = dir / "wal-mode.db";
    {
        auto c = db::open_configured_connection(wal_mode.string());
        ASSERT_TRUE(c);
        // This one empty table is enough for the file to be accepted as ours in the restore below.
        ASSERT_TRUE((*c)->exec_batch("CREATE TABLE company_settings(id INTEGER PRIMARY KEY)"));
    }
    // Closing the last connection removed the log, so a -wal file found after the check can only
    // come from the check or the restore.
    ASSERT_FALSE(fs::exists(wal_mode.string() + "-wal"));
    EXPECT_TRUE(verify_backup_file(wal_mode).value_or(false));
    EXPECT_TRUE(restore_database_backup(company.db(), wal_mode));
    EXPECT_FALSE(fs::exists(wal_mode.string() + "-wal"));
    EXPECT_FALSE(fs::exists(wal_mode.string() + "-shm"));
}

TEST(BackupWrite, WritesExactlyThePathAndNeverTouchesAnExistingFile) {
    test::CompanyDb company;
    test::TempDir dir;
    fs::create_directories(dir / "o'neil");
    // The apostrophe would end a quoted SQL string early if the path were put into a statement
    // without escaping.
    const fs::path quoted = dir / "o'neil" / "books.db";
    ASSERT_TRUE(write_backup_file(company.db(), quoted));
    EXPECT_TRUE(verify_backup_file(quoted).value_or(false));

    // A non-empty file is never written over or removed.
    const std::string first = test::read_bytes(quoted);
    auto again = write_backup_file(company.db(), quoted);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "Backup failed: " + quoted.string() +
                                 " already exists. Choose a new name: a backup never writes over a file. Nothing was "
                                 "written.");
    EXPECT_EQ(test::read_bytes(quoted), first);
    const fs::path text = dir / "notes.txt";
    test::write_bytes(text, "keep me");
    // The refusal does not depend on the existing file being a database.
    EXPECT_FALSE(write_backup_file(company.db(), text));
    EXPECT_EQ(test::read_bytes(text), "keep me");

    auto nowhere = write_backup_file(company.db(), dir / "no-such-folder" / "b.db");
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().rfind("Backup failed: ", 0), 0u);
    // A missing parent folder is an error and is not created on the way.
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));

    // Both entry points must turn down an empty name themselves, with the same words.
    EXPECT_EQ(write_backup_file(company.db(), "").error(), "Backup failed: no file name was given");
    EXPECT_EQ(create_database_backup(company.db(), "").error(), "Backup failed: no file name was given");

    // An empty file is someone's file too: refused, and left empty.
    const fs::path empty = dir / "empty.db";
    test::write_bytes(empty, "");
    EXPECT_FALSE(write_backup_file(company.db(), empty));
    EXPECT_EQ(fs::file_size(empty), 0u);
}

TEST(BackupWrite, ChosenPathBackupDiscardsACopyThatDidNotPass) {
    test::CompanyDb company;
    test::TempDir dir;
    {
        // The braces matter: each override has to end before the next begins, and both before c.db
        // is written with the real check.
        CheckOverride bad(&always_failed);
        auto r = create_database_backup(company.db(), dir / "a.db");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(),
                  "Backup failed integrity verification (SQLite reported corruption). The file was discarded — please "
                  "try again.");
        EXPECT_FALSE(fs::exists(dir / "a.db"));
    }
    {
        CheckOverride unknown(&never_checked);
        auto r = create_database_backup(company.db(), dir / "b.db");
        ASSERT_FALSE(r);
        // The reason given by the check is passed on in the message, so the user sees why the copy
        // could not be verified.
        EXPECT_EQ(r.error(), "Backup could not be verified and was discarded: disk gone");
        EXPECT_FALSE(fs::exists(dir / "b.db"));
    }
    // Shows that the real check is back and that the earlier refusals left nothing that blocks a
    // new backup.
    ASSERT_TRUE(create_database_backup(company.db(), dir / "c.db"));
    EXPECT_TRUE(verify_backup_file(dir / "c.db").value_or(false));
}

TEST(BackupListing, ListsVerifiedNamesNewestFirstAndPrunesTheOldest) {
    test::TempDir dir;
    // A folder that does not exist gives an empty list and not an error, as for a company that has
    // no backups yet.
    EXPECT_TRUE(list_backup_files(dir / "none")->empty());
    // Two names qualify: the dated one and the one with nothing between prefix and extension. The
    // .tmp name begins correctly but ends wrongly, and notes.txt matches neither end.
    for (const char* name : {"accounting_backup_20260105_140307.db", "accounting_backup_20260104_090000.db.tmp",
                             "notes.txt", "accounting_backup_.db"}) {
        test::write_bytes(dir / name, "x");
    }
    // The undated file is made the newer one, 10 minutes old against 20, so the expected order
    // comes from the times.
    set_mtime(dir / "accounting_backup_.db", 10);
    set_mtime(dir / "accounting_backup_20260105_140307.db", 20);
    auto listed = list_backup_files(dir.path());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].path, (dir / "accounting_backup_.db").string());
    EXPECT_EQ((*listed)[1].path, (dir / "accounting_backup_20260105_140307.db").string());
    EXPECT_EQ((*listed)[0].size_bytes, 1u);
    EXPECT_TRUE(dates::parse_rfc3339((*listed)[0].created_at)) << (*listed)[0].created_at;

    test::TempDir five;
    for (int i = 1; i <= 5; ++i) {
        const fs::path p = five / ("accounting_backup_2026010" + std::to_string(i) + "_000000.db");
        test::write_bytes(p, "x");
        // File 5 is 95 minutes old and file 1 is 99. Keeping two leaves 5 and 4, so 3, 2 and 1 are
        // pruned.
        set_mtime(p, 100 - i);  // 5 is the newest
    }
    test::write_bytes(five / "notes.txt", "x");
    auto pruned = prune_backup_files(five.path(), 2, five / "accounting.db");
    ASSERT_TRUE(pruned);
    EXPECT_EQ(*pruned, 3u);
    EXPECT_TRUE(fs::exists(five / "accounting_backup_20260105_000000.db"));
    EXPECT_TRUE(fs::exists(five / "accounting_backup_20260104_000000.db"));
    EXPECT_FALSE(fs::exists(five / "accounting_backup_20260103_000000.db"));
    EXPECT_TRUE(fs::exists(five / "notes.txt"));

    test::TempDir with_folder;
    for (int i = 1; i <= 5; ++i) {
        const fs::path p = with_folder / ("accounting_backup_2026010" + std::to_string(i) + "_000000.db");
        // A folder with a backup's name is neither counted nor removed. Of the files 1, 3, 4 and
        // 5, the two newest stay and two are pruned; counting the folder would have given three.
        if (i == 2) fs::create_directories(p);
        else test::write_bytes(p, "x");
        set_mtime(p, 100 - i);
    }
    // The fallback of 99 makes a failed prune show up as a wrong count.
    EXPECT_EQ(prune_backup_files(with_folder.path(), 2, with_folder / "accounting.db").value_or(99), 2u);
    EXPECT_TRUE(fs::is_directory(with_folder / "accounting_backup_20260102_000000.db"));
}

// Runs the backup commands against the fixture's company, whose verified backups live in its
// backups folder.
class VerifiedBackupCommands : public test::CompanyCommandsTest {
protected:
    void SetUp() override {
        CompanyCommandsTest::SetUp();
        state.active_dir = lib::ActiveCompanyDir{company.dir().path()};
    }
    fs::path folder() const { return company.dir() / "backups"; }
    // Ten older verified backups and one other file in the folder.
    void fill_ten() {
        // Ages run from 1000 minutes for file 0 down to 991 for file 9, so file 0 is the first to
        // be pruned and a backup made now is newer than all of them. The contents are not
        // databases, which listing and pruning do not mind.
        fs::create_directories(folder());
        for (int i = 0; i < 10; ++i) {
            const fs::path p = folder() / ("accounting_backup_2025010" + std::to_string(i) + "_000000.db");
            test::write_bytes(p, "old");
            set_mtime(p, 1000 - i);
        }
        test::write_bytes(folder() / "notes.txt", "mine");
    }
    // Counts by the end of the name, so count(".db") leaves out set-aside copies such as
    // .db.failed-check. The length test keeps substr from starting before the name.
    std::size_t count(std::string_view suffix) const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder())) {
            const auto name = e.path().filename().string();
            if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix) ++n;
        }
        return n;
    }
};

TEST_F(VerifiedBackupCommands, KeepsTheTenNewestAndListsThemFirst) {
    // Asked before fill_ten, while the backups folder has not been made by the test.
    EXPECT_EQ(call("list_backups").body, "[]");
    fill_ten();
    auto made = call("create_verified_backup");
    ASSERT_TRUE(made.ok) << made.body;
    auto result = json::read_text<models::BackupResult>(made.body);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->integrity_ok);
    EXPECT_GT(result->size_bytes, 0u);
    EXPECT_TRUE(dates::parse_rfc3339(result->timestamp));
    // Ten old backups and the new one make eleven, and the command itself prunes back to ten.
    EXPECT_EQ(count(".db"), 10u);
    EXPECT_FALSE(fs::exists(folder() / "accounting_backup_20250100_000000.db"));  // the oldest went
    EXPECT_TRUE(fs::exists(folder() / "notes.txt"));

    auto listed = json::read_text<std::vector<models::BackupInfo>>(call("list_backups").body);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 10u);
    EXPECT_EQ(listed->front().path, result->path);

    auto pruned = call("prune_backups", R"({"keepCount":3})");
    // Ten backups less the three kept; the reply is the number removed, as JSON text.
    EXPECT_EQ(pruned.body, "7");
    // A negative, a fractional and a missing count are all refused with an error that names the
    // argument, before anything is pruned.
    for (const char* bad : {R"({"keepCount":-1})", R"({"keepCount":1.5})", R"({})"}) {
        auto r = call("prune_backups", bad);
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_EQ(r.body.rfind("invalid args `keepCount` for command `prune_backups`", 0), 0u) << r.body;
    }
}

// The restore screen's list: every backup this program made of the company,
// wherever it was saved, with the verified backups of its folder; one no
// longer on disk is dropped and said once.
TEST_F(VerifiedBackupCommands, OwnBackupsAreEveryBackupMadeWhereverItWasSavedAndTheGoneAreSaid) {
    // Each call may change the record, because a backup found missing is dropped by the listing
    // that reports it. Calling this twice is therefore not the same as reading one result twice.
    auto own = [&] {
        auto r = call("list_own_backups");
        EXPECT_TRUE(r.ok) << r.body;
        auto v = json::parse(r.body);
        EXPECT_TRUE(v && v->is_object()) << r.body;
        return v ? *v : json::Value();
    };
    auto paths = [](const json::Value& v) {
        std::vector<std::string> out;
        for (const json::Value& b : *v.find("backups")->array_if()) out.push_back(*b.find("path")->string_if());
        return out;
    };
    EXPECT_EQ(call("list_own_backups").body, R"({"backups":[],"gone_text":null})");
    // A folder outside the company's own, so these backups can be found again only through the
    // record.
    test::TempDir documents;
    const fs::path chosen = documents / "books-backup.db", later = documents / "later.db";
    ASSERT_TRUE(call("create_database_backup", R"({"backupPath":")" + chosen.string() + R"("})").ok);
    auto made = call("create_verified_backup");
    ASSERT_TRUE(made.ok) << made.body;
    const std::string in_folder = json::read_text<models::BackupResult>(made.body)->path;
    ASSERT_TRUE(call("create_database_backup", R"({"backupPath":")" + later.string() + R"("})").ok);

    json::Value listed = own();
    // Newest first across both folders, the reverse of the order in which the three were made.
    EXPECT_EQ(paths(listed), (std::vector<std::string>{later.string(), in_folder, chosen.string()}));
    for (const json::Value& b : *listed.find("backups")->array_if()) {
        // A SHA-256 digest is 32 bytes, written as 64 hexadecimal characters.
        EXPECT_EQ(b.find("sha256")->string_if()->size(), 64u) << json::write(b);
        EXPECT_GT(*b.find("size_bytes")->unsigned_if(), 0u);
    }
    EXPECT_TRUE(listed.find("gone_text")->is_null());
    // The record is a file beside the books, not in them: a restore does not
    // take it back, and the next start reads it.
    EXPECT_TRUE(fs::exists(company.dir() / "backups-made.json"));

    // One moved away: dropped, and said once in the program's words.
    fs::remove(later);
    listed = own();
    EXPECT_EQ(paths(listed), (std::vector<std::string>{in_folder, chosen.string()}));
    EXPECT_EQ(*listed.find("gone_text")->string_if(),
              "A backup this program made is no longer where it was saved, so it is not listed: " + later.string() +
                  ". If one was moved, type its new path below to restore from it.");
    // The second listing is silent because the one before it already dropped the missing backup
    // from the record.
    EXPECT_TRUE(own().find("gone_text")->is_null());

    // A backup the program prunes leaves the record without a word.
    EXPECT_EQ(call("prune_backups", R"({"keepCount":0})").body, "1");
    listed = own();
    EXPECT_EQ(paths(listed), (std::vector<std::string>{chosen.string()}));
    // The pruned file is gone from disk too, but the program removed it itself, so it must not be
    // reported as missing.
    EXPECT_TRUE(listed.find("gone_text")->is_null());
}

TEST_F(VerifiedBackupCommands, ACopyThatFailsItsCheckIsSetAsideAndPrunesNothing) {
    fill_ten();
    CheckOverride bad(&always_failed);
    auto made = call("create_verified_backup");
    // The command succeeds even though the copy is bad; the caller has to read integrity_ok to
    // learn the outcome.
    ASSERT_TRUE(made.ok) << made.body;
    auto result = json::read_text<models::BackupResult>(made.body);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->integrity_ok);
    // The added ending keeps the file for inspection while taking it out of the names that are
    // listed and pruned.
    EXPECT_TRUE(result->path.ends_with(".db.failed-check")) << result->path;
    EXPECT_TRUE(fs::exists(result->path));
    // Pruning after a bad copy would give up a good old backup for nothing, so it must wait for
    // one that passed.
    EXPECT_EQ(count(".db"), 10u);  // all ten good ones stay
    auto listed = json::read_text<std::vector<models::BackupInfo>>(call("list_backups").body);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 10u);
}

TEST_F(VerifiedBackupCommands, ChosenPathCommandRefusesAnExistingFile) {
    const fs::path target = company.dir() / "mine.db";
    const std::string args = R"({"backupPath":")" + target.string() + R"("})";
    // The first call has to succeed so that the second, with the same arguments, meets a real
    // backup.
    ASSERT_TRUE(call("create_database_backup", args).ok);
    const std::string first = test::read_bytes(target);
    auto r = call("create_database_backup", args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.body, "Backup failed: " + target.string() +
                          " already exists. Choose a new name: a backup never writes over a file. Nothing was "
                          "written.");
    EXPECT_EQ(test::read_bytes(target), first);
}

// Whatever is already at the chosen name, the books are not blamed, nothing
// is copied, and nothing is written beside it.
TEST_F(VerifiedBackupCommands, AnyExistingTargetIsRefusedAsExistingAndNothingIsWrittenBesideIt) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"text file", [](const fs::path& p) { test::write_bytes(p, "not a database at all"); }},
        {"empty file", [](const fs::path& p) { test::write_bytes(p, ""); }},
        {"folder", [](const fs::path& p) { fs::create_directories(p); }},
        {"dangling link", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere.db", p); }},
    };
    // The dangling link is the subtle case: a plain exists test follows it, finds no target and
    // would call the name free.
    for (const Case& c : cases) {
        test::TempDir out;
        const fs::path target = out / "existing.db";
        c.make(target);
        // Counting the folder's entries also catches leftovers under names that the checks further
        // down do not look for.
        const auto before = std::distance(fs::directory_iterator(out.path()), fs::directory_iterator());
        auto r = call("create_database_backup", R"({"backupPath":")" + target.string() + R"("})");
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.body, "Backup failed: " + target.string() +
                              " already exists. Choose a new name: a backup never writes over a file. Nothing was "
                              "written.")
            << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), before) << c.name;
        // Looks at the name itself without following a link, so a link left at that path would
        // count as written too.
        EXPECT_FALSE(fs::exists(fs::symlink_status(target.string() + ".damaged-copy"))) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(target.string() + "-journal"))) << c.name;
    }
}

}  // namespace
}  // namespace qv::company_files

namespace qv::company_files {
namespace {

// The function picks a name but does not create the file, so each call gives the same answer until
// something is written there. Numbering starts at _2, since the plain name counts as the first.
TEST(BackupNames, ASecondBackupWithinTheSameSecondGetsTheNextFreeName) {
    test::TempDir dir;
    const fs::path folder = dir.path();
    EXPECT_EQ(unused_backup_path(folder, "b_20261215_100000"), folder / "b_20261215_100000.db");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // next name is asked for.
    std::ofstream(folder / "b_20261215_100000.db") << "x";
    EXPECT_EQ(unused_backup_path(folder, "b_20261215_100000"), folder / "b_20261215_100000_2.db");
    std::ofstream(folder / "b_20261215_100000_2.db") << "x";
    EXPECT_EQ(unused_backup_path(folder, "b_20261215_100000"), folder / "b_20261215_100000_3.db");
}

}  // namespace
}  // namespace qv::company_files
