/*
 * Follows a backup schedule from being saved, through the decision whether it is due, to the run
 * that writes a file, prunes older ones and records the outcome. The state shared by these steps
 * is row 1 of backup_schedule, which the tests read back directly instead of relying only on
 * returned values. Backup files are tied to a company by the name part at the start of their file
 * names, and both listing and retention depend on it. The name and due-time rules are tested
 * without a database.
 */
#include "services/company_files/scheduled_backup.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "json/json.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/company_files/backup_files.hpp"
#include "support/backup_files.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"
#include "util/dates.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;
using models::BackupSchedule;
using namespace std::chrono_literals;

// Matches the signature of the written-backup check. Returning false means the check ran and found
// the file bad, which is different from returning an error.
std::expected<bool, std::string> schedule_check_failed(const fs::path&) { return false; }

// Nothing is validated here, so tests can build schedules that a save refuses, such as "hourly" or
// a count of 0. The last_ fields keep their defaults.
BackupSchedule schedule(bool enabled, std::string frequency, std::int64_t keep,
                        std::optional<std::string> folder = std::nullopt) {
    BackupSchedule s;
    s.enabled = enabled;
    s.frequency = std::move(frequency);
    s.keep_count = keep;
    s.folder = std::move(folder);
    return s;
}

class ScheduleTest : public test::CompanyCommandsTest {
protected:
    db::Database& db() { return company.db(); }
    // Tells a stored NULL ("<null>") from a missing row ("<no row>"); a failed query also reads as
    // "<no row>". The name is spliced into the SQL, so pass only a plain column name.
    std::string column(const std::string& name) {
        auto g = db::lock_connection(db());
        auto r = g->query_optional("SELECT " + name + " FROM backup_schedule WHERE id = 1",
                                   [](db::Stmt& s) { return s.is_null(0) ? std::string("<null>") : s.get_text(0); });
        return r && *r ? **r : std::string("<no row>");
    }
    // The name is placed between single quotes as it is, so it must not contain one.
    void name_company(const std::string& name) {
        company.exec("UPDATE company_settings SET company_name = '" + name + "' WHERE id = 1");
    }
};

TEST_F(ScheduleTest, SaveRefusesInOrderBeforeTouchingAnything) {
    // The refused cases must come first: they expect no row at all, and the first accepted save
    // creates it. "Daily" with a count of 0 breaks two rules and gets the frequency message, which
    // fixes the order of the checks.
    struct Case {
        BackupSchedule s;
        const char* text;  // nullptr: accepted
    } cases[] = {
        {schedule(true, "Daily", 0), "Choose daily or weekly."},
        {schedule(false, "hourly", 14), "Choose daily or weekly."},
        {schedule(true, "daily", 0), "Keep between 1 and 365 backups."},
        {schedule(false, "weekly", 366), "Keep between 1 and 365 backups."},
        {schedule(true, "daily", 14, "relative/folder"), "Choose a folder for the backups."},
        {schedule(false, "daily", 1), nullptr},
        {schedule(false, "weekly", 365), nullptr},
    };
    for (const auto& c : cases) {
        auto r = save_backup_schedule(db(), c.s);
        if (c.text) {
            ASSERT_FALSE(r) << c.text;
            EXPECT_EQ(r.error(), c.text);
            EXPECT_EQ(column("keep_count"), "<no row>") << "a refused save stored something";
        } else {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(r->keep_count, c.s.keep_count);
        }
    }
    // Both accepted schedules are disabled, and saving a disabled schedule does not create the
    // default folder.
    EXPECT_FALSE(fs::exists(company.dir() / "Backups"));
}

TEST_F(ScheduleTest, BlankFolderMeansTheCompanysBackupsFolderAndAnUnwritableOneIsRefused) {
    auto saved = save_backup_schedule(db(), schedule(true, "daily", 7, "   "));
    ASSERT_TRUE(saved) << saved.error();
    // The blank folder is stored as NULL, not as spaces or a resolved path; effective_folder
    // carries the path worked out from it.
    EXPECT_EQ(column("folder"), "<null>");
    EXPECT_TRUE(fs::is_directory(company.dir() / "Backups"));
    EXPECT_EQ(saved->effective_folder, (company.dir() / "Backups").string());
    // The loop body runs only if the save left something in the folder, so each entry found is a
    // failure.
    for (const auto& e : fs::directory_iterator(company.dir() / "Backups")) ADD_FAILURE() << "left " << e.path();

    // On Linux /proc/self is an existing absolute directory in which no file can be created, even
    // by root, so the refusal has to come from the write and not from the path's form.
    auto refused = save_backup_schedule(db(), schedule(true, "weekly", 3, "/proc/self"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().rfind("Can't write to the folder /proc/self: ", 0), 0u) << refused.error();
    // The row of the first save must survive the refused one unchanged, count and frequency alike.
    EXPECT_EQ(column("keep_count"), "7");
    EXPECT_EQ(column("frequency"), "daily");
}

TEST_F(ScheduleTest, NewCompanyScheduleThroughTheDispatch) {
    auto r = call("get_backup_schedule");
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(r.body, R"({"enabled":false,"folder":null,"frequency":"daily","keep_count":14,"last_backup_at":null,)"
                      R"("last_backup_path":null,"last_error":null,"effective_folder":")" +
                          (company.dir() / "Backups").string() + R"(","next_due_at":null,"backups":[]})");
    auto saved = call("save_backup_schedule",
                      R"({"schedule":{"enabled":false,"frequency":"weekly","keep_count":5,"last_error":"x"}})");
    ASSERT_TRUE(saved.ok) << saved.body;
    EXPECT_EQ(column("last_error"), "<null>");  // the last_ fields are never stored from the front end
    // A missing keep_count is an error and is not filled with the default of 14 that a new company
    // shows.
    auto bad = call("save_backup_schedule", R"({"schedule":{"enabled":false,"frequency":"weekly"}})");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.body.find("missing field `keep_count`"), std::string::npos) << bad.body;
}

TEST_F(ScheduleTest, NextDueKeepsTheOffsetOfTheLastBackupInAnyZone) {
    company.exec("INSERT INTO backup_schedule (id, enabled, frequency, keep_count, last_backup_at) "
                 "VALUES (1, 1, 'weekly', 3, '2026-01-05T14:03:07-05:00')");
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv. The pointer
    // itself is later tested only for null, to tell an unset TZ from an empty one.
    const std::string saved_tz = old ? old : "";
    for (const char* zone : {"America/New_York", "Europe/Berlin"}) {
        ::setenv("TZ", zone, 1);
        auto s = load_backup_schedule(db());
        ASSERT_TRUE(s) << s.error();
        // Weekly adds seven days, 5 to 12 January, and keeps the stored clock time and offset.
        // Converted to Berlin time it would read 20:03:07+01:00 instead.
        EXPECT_EQ(s->next_due_at, "2026-01-12T14:03:07-05:00") << zone;
    }
    if (old) ::setenv("TZ", saved_tz.c_str(), 1);
    else ::unsetenv("TZ");
    company.exec("UPDATE backup_schedule SET last_backup_at = 'garbage'");
    // An unreadable last time makes the backup due at once, so the same instant is passed in and
    // compared; a second clock reading could differ.
    const auto now = dates::now_instant();
    EXPECT_EQ(load_backup_schedule(db(), now)->next_due_at, dates::local_time_rfc3339(now));
}

// Every run of other characters, bytes of accented letters included, becomes one dash, and dashes
// at the ends are dropped: "Café Olé" loses é and the space together, then the last é, giving
// "Caf-Ol". With nothing left the part is "Quorvane". The last case is cut from 45 characters to
// 40.
TEST(BackupNamePart, KeepsLettersAndDigitsJoinedByOneDash) {
    const std::pair<const char*, const char*> cases[] = {
        {"Smith & Sons, LLC", "Smith-Sons-LLC"},
        {"Café Olé", "Caf-Ol"},
        {"--!!--", "Quorvane"},
        {"Ünïcödé", "n-c-d"},
        {"日本", "Quorvane"},
        {"", "Quorvane"},
        {"A123456789B123456789C123456789D123456789E1234", "A123456789B123456789C123456789D123456789"},
    };
    for (const auto& [name, part] : cases) EXPECT_EQ(backup_name_part_of(name), part) << name;
}

TEST_F(ScheduleTest, ListsOnlyThisCompanysFilesNewestNameFirst) {
    name_company("Café Olé");
    test::TempDir folder;
    // "Caf-Olx_2026.db" begins with the same letters, so the match has to include the underscore
    // after the name part. The ".part" file has the right start but the wrong ending.
    for (const char* f : {"Caf-Ol_2026-01-05_140307.db", "Caf-Ol_2026-01-06_090000.db",
                          "Caf-Ol_2026-01-05_140307.db.part", "Other_2026-01-05_140307.db", "Caf-Olx_2026.db"}) {
        test::write_bytes(folder / f, "x");
    }
    auto listed = list_company_backups(folder.path(), backup_name_part(db()));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].path, (folder / "Caf-Ol_2026-01-06_090000.db").string());
    EXPECT_EQ(listed[1].path, (folder / "Caf-Ol_2026-01-05_140307.db").string());
    EXPECT_TRUE(list_company_backups(folder / "missing", "Caf-Ol").empty());
}

TEST(BackupDue, IntervalLessAnHourAndClocksThatJumped) {
    // A fixed instant keeps the cases independent of the real clock.
    const auto now = dates::Instant(std::chrono::seconds(1767639787));
    // A negative ago puts the last backup in the future, text replaces the computed time, and with
    // neither the schedule has never run.
    auto with_last = [&](const char* frequency, std::optional<std::chrono::seconds> ago, const char* text = nullptr) {
        BackupSchedule s = schedule(true, frequency, 14);
        if (text) s.last_backup_at = text;
        else if (ago) s.last_backup_at = dates::rfc3339_at_offset(now - *ago, -5 * 3600);
        return s;
    };
    // The threshold is the interval less one hour: 23 h for daily, so 22 h 59 min is too early,
    // and 6 d 23 h for weekly. A last backup 3 h ahead still holds the next one back, but one 48 h
    // ahead does not, so a clock once set wrong cannot block backups until that date.
    struct Case {
        const char* what;
        BackupSchedule s;
        bool due;
    } cases[] = {
        {"daily, 23 h ago", with_last("daily", 23h), true},
        {"daily, 22 h 59 min ago", with_last("daily", 22h + 59min), false},
        {"weekly, 6 d 23 h ago", with_last("weekly", 6 * 24h + 23h), true},
        {"weekly, 6 d 22 h ago", with_last("weekly", 6 * 24h + 22h), false},
        {"daily, a few hours ahead", with_last("daily", -3h), false},
        {"daily, two days ahead", with_last("daily", -48h), true},
        {"never backed up", with_last("daily", std::nullopt), true},
        {"unreadable", with_last("daily", std::nullopt, "yesterday"), true},
        {"off", schedule(false, "daily", 14), false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_backup_due(now, c.s), c.due) << c.what;
}

TEST_F(ScheduleTest, RunsOnlyWhenDueButBacksUpAtOnceOnRequest) {
    auto off = call("run_scheduled_backup_if_due");
    ASSERT_TRUE(off.ok) << off.body;
    EXPECT_EQ(off.body, "null");
    // Being off is not an outcome to record: the skipped run creates neither a row nor a folder.
    EXPECT_EQ(column("last_backup_at"), "<no row>");
    EXPECT_FALSE(fs::exists(company.dir() / "Backups"));

    auto now = call("run_scheduled_backup_now");
    ASSERT_TRUE(now.ok) << now.body;
    auto result = json::read_text<models::BackupResult>(now.body);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->integrity_ok);
    // The file is checked again from disk, apart from the flag in the reply; value_or(false)
    // counts a check that could not run as a failure.
    EXPECT_TRUE(verify_backup_file(result->path).value_or(false));
    EXPECT_EQ(column("last_backup_path"), result->path);
    EXPECT_EQ(column("last_error"), "<null>");
    // Running on request creates the row but must not switch the schedule on.
    EXPECT_EQ(column("enabled"), "0");
    EXPECT_TRUE(dates::parse_rfc3339(column("last_backup_at")));
}

TEST_F(ScheduleTest, RetentionKeepsThisCompanysNewestAndLeavesOthersAlone) {
    name_company("Smith & Sons, LLC");
    test::TempDir folder;
    // Five old files and the new one make six; keeping 3 leaves the new one, 01-05 and 01-04. The
    // old files hold only "x", so retention cannot depend on their being valid databases.
    for (int d = 1; d <= 5; ++d) test::write_bytes(folder / ("Smith-Sons-LLC_2020-01-0" + std::to_string(d) + "_000000.db"), "x");
    for (const char* f : {"Other_2020-01-01_000000.db", "Other_2020-01-02_000000.db"}) test::write_bytes(folder / f, "x");
    const auto s = schedule(true, "daily", 3, folder.path().string());
    auto r = run_scheduled_backup(db(), s, dates::now_instant());
    ASSERT_TRUE(r) << r.error();
    auto left = list_company_backups(folder.path(), "Smith-Sons-LLC");
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].path, r->path);
    EXPECT_EQ(left[1].path, (folder / "Smith-Sons-LLC_2020-01-05_000000.db").string());
    EXPECT_EQ(left[2].path, (folder / "Smith-Sons-LLC_2020-01-04_000000.db").string());
    EXPECT_EQ(list_company_backups(folder.path(), "Other").size(), 2u);

    // A stored count below 1 keeps one.
    auto one = run_scheduled_backup(db(), schedule(true, "daily", 0, folder.path().string()),
                                    dates::now_instant());
    if (one) {  // the same second as the run above finds its file already there
        EXPECT_EQ(list_company_backups(folder.path(), "Smith-Sons-LLC").size(), 1u);
    } else {
        EXPECT_NE(one.error().find(" already exists. Choose a new name"), std::string::npos) << one.error();
    }
}

TEST_F(ScheduleTest, FailuresAreRecordedAndLeaveNoFile) {
    test::TempDir dir;
    test::write_bytes(dir / "file", "x");
    // "file" is a regular file, so no folder can be created below it.
    const std::string blocked = (dir / "file" / "sub").string();
    // A good run comes first, so there is a last_backup_path that the later failure could wrongly
    // overwrite.
    ASSERT_TRUE(run_scheduled_backup(db(), schedule(false, "daily", 3), dates::now_instant()));
    const std::string good_path = column("last_backup_path");

    // Five minutes on, the failed run's time cannot be mistaken for the good run's.
    const auto run_time = dates::now_instant() + 5min;
    auto r = run_scheduled_backup(db(), schedule(true, "daily", 3, blocked), run_time);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Couldn't use the backup folder " + blocked + ": ", 0), 0u) << r.error();
    EXPECT_EQ(column("last_error"), r.error());
    // A failed run stamps last_backup_at too, while last_backup_path keeps naming the last good
    // file.
    EXPECT_EQ(column("last_backup_at"), dates::local_time_rfc3339(run_time));
    EXPECT_EQ(column("last_backup_path"), good_path);

    auto relative = run_scheduled_backup(db(), schedule(true, "daily", 3, "elsewhere"), run_time);
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error(), "Choose a folder for the backups.");

    test::TempDir folder;
    set_written_backup_check_for_tests(&schedule_check_failed);
    auto damaged = run_scheduled_backup(db(), schedule(true, "daily", 3, folder.path().string()), run_time);
    // The replaced check outlives the call, so it is reset before the assertions: a failing ASSERT
    // returns from the test and would leave it in place for later ones.
    set_written_backup_check_for_tests(nullptr);
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error(), "The backup failed its integrity check and was discarded.");
    EXPECT_EQ(column("last_error"), damaged.error());
    // An empty folder shows that neither the rejected backup nor a partial file remains.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace qv::company_files
