// What the start does with the file in a company's place: only a missing
// file becomes a new company; our books open, read-only when this process may
// not write the file or its folder (and then every write is refused in
// words); anything else is refused in words and left byte for byte.
#include "lib/open_books.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/setup_hook.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/company_files/restore_notice.hpp"
#include "support/backup_files.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

namespace qv::lib {
namespace {

namespace fs = std::filesystem;

// Every entry below `dir` with its bytes (folders as "<dir>").
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // Keys are paths relative to the folder, so two maps of it can be compared with ==: an entry
    // added, removed or renamed, or one changed byte, makes them differ. Modes and times are not
    // compared.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        out[fs::relative(e.path(), dir).string()] = e.is_directory() ? "<dir>" : test::read_bytes(e.path());
    }
    return out;
}

// Runs `fn` as a user whom file modes bind: directly, or (when this test
// runs as root, whom they do not bind) in a child process as "nobody", the
// folder handed to that user first. Gives what `fn` returned.
std::string as_plain_user(const fs::path& dir, const std::function<std::string()>& fn) {
    // Root passes the permission checks, so under root a file of mode 0444 would still open for
    // writing. On this path `fn` runs in the test process itself; on the other it runs in a child,
    // where a failed expectation would be lost, so `fn` has to tell everything in the string it
    // returns.
    if (::geteuid() != 0) return fn();
    // The plain user becomes the owner, so the modes a case set still decide: 0444 refuses its
    // owner the write as well, while ordinary books stay writable. lchown changes a link itself,
    // not what it points to.
    for (const auto& e : fs::recursive_directory_iterator(dir)) (void)::lchown(e.path().c_str(), 65534, 65534);
    (void)::chown(dir.c_str(), 65534, 65534);
    int pipe_fds[2];
    // This answer begins with neither "refused" nor "opened", so the caller's check of the line's
    // beginning fails and prints it.
    if (::pipe(pipe_fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        // The group goes first: once the user id is dropped, the process no longer has the right
        // to change its group.
        std::string out = (::setgid(65534) == 0 && ::setuid(65534) == 0) ? fn() : "could not become nobody";
        (void)!::write(pipe_fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string out;
    char buf[4096];
    // Read to the end before waiting for the child. The other way round, a reply larger than the
    // pipe holds would block the child in its write while this process waited for it to exit. The
    // end comes when the child exits, as the parent's own write end is closed already.
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    // The status is only collected so that no zombie is left. A child that died early shows as an
    // empty or cut-off answer, which the caller's checks do not accept.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

// The start on `company`, told in one line: "refused: {title} | {text}" or
// "opened: {notice kinds} | {reply to a write}".
std::string start_and_write(const fs::path& company) {
    AppState state;
    // Standard error is held back during the start, so that a warning printed there can be added
    // to the end of the line.
    testing::internal::CaptureStderr();
    auto r = setup_hook(state, company, company / "data");
    const std::string err = testing::internal::GetCapturedStderr();
    if (!r) return "refused: " + r.error().title + " | " + r.error().text;
    std::string kinds;
    for (const auto& n : state.database->shared_state<company_files::StartNotices>().take(company / "accounting.db")) {
        // Only the read_only notice brings its text along, since the expected beginnings of the
        // read-only cases run on into it; other notices give just their kind.
        kinds += n.kind + (n.kind == "read_only" ? " (" + n.text + ")" : "") + " ";
    }
    // A real update in a transaction, so read-only books must answer with the program's own error,
    // put into words by format_app_error below.
    auto wrote = db::with_transaction(*state.database, [](db::Connection& c) -> Status {
        auto u = c.execute("UPDATE company_settings SET company_name = 'Changed' WHERE id = 1");
        if (!u) return fail(AppError::from_sqlite(u.error()));
        return {};
    });
    // The backup is tried whether or not the write succeeded: read-only books refuse the write but
    // can still be backed up when their folder is writable.
    auto backup = company_files::create_verified_backup(*state.database, company);
    return "opened: " + kinds + "| " + (wrote ? std::string("written") : format_app_error(wrote.error())) +
           " | backup: " + (backup ? std::string("made") : backup.error()) +
           (err.find("Warning") != std::string::npos ? " | " + err : "");
}

void set_version(const fs::path& p, int version) {
    auto c = db::Connection::open(p.string(), db::Connection::default_flags());
    ASSERT_TRUE(c);
    ASSERT_TRUE((*c)->exec_batch("PRAGMA user_version = " + std::to_string(version)));
}

// Each case builds its own folder, records its contents, runs the start and one write as a plain
// user, then checks the line that came back and, where asked, that the folder is as it was.
TEST(OpenBooks, OnlyACompanysBooksAreOpenedAndNothingElseIsWritten) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;  // puts the file in place
        std::string starts;                              // the beginning of start_and_write's line
        std::string says;                                // a part of it
        bool left_as_is;                                 // the folder's contents unchanged
    };
    const fs::path kDb = "accounting.db";
    const Case cases[] = {
        {"length 0", [&](const fs::path& d) { test::write_bytes(d / kDb, ""); },
         "refused: The company file is empty | ", "because it is empty (0 bytes): it holds no books.", true},
        {"another program's SQLite file",
         [&](const fs::path& d) {
             // A sound SQLite database with a foreign table, so the refusal must come from what it
             // holds, not from a failure to read it.
             auto c = db::Connection::open((d / kDb).string(), db::Connection::default_flags());
             ASSERT_TRUE(c);
             ASSERT_TRUE((*c)->exec_batch("CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES ('mine');"));
         },
         "refused: The company file is not a company's books | ", "is a database of another program", true},
        {"a text file", [&](const fs::path& d) { test::write_bytes(d / kDb, "id,name\n1,Acme\n"); },
         "refused: The company file is not a company's books | ", "is not a database at all", true},
        {"damaged page", [&](const fs::path& d) { test::make_damaged_file(d / kDb, test::Damage::SchemaPage); },
         "refused: The company file is damaged | ", "so the books cannot be read from it.", true},
        {"truncated",
         [&](const fs::path& d) {
             test::copy_company_template(d / kDb);
             std::string bytes = test::read_bytes(d / kDb);
             // The header at the front survives the cut and still gives the full page count: of
             // 200 pages, 100 would remain under a header that says 200.
             test::write_bytes(d / kDb, bytes.substr(0, bytes.size() / 2));
         },
         "refused: The company file is damaged | ", "the file is shorter than its header says", true},
        {"newer version",
         [&](const fs::path& d) {
             test::copy_company_template(d / kDb);
             // Everything but the version number is a valid company file, so the number alone must
             // cause the refusal.
             set_version(d / kDb, 9999);
         },
         "refused: The company file is from a newer Quorvane | ", "company file version 9999", true},
        {"read-only file",
         [&](const fs::path& d) {
             // Copied before the mode is taken away. The folder stays writable, which is why this
             // case can still make a backup.
             test::copy_company_template(d / kDb);
             ::chmod((d / kDb).c_str(), 0444);
         },
         "opened: read_only (These books can be read but not changed: this program may not write to the company file ",
         "| Your books can be read but not changed: this program may not write to the company file or its folder. "
         "Nothing of this change was saved.",
         true},
        {"read-only folder",
         [&](const fs::path& d) {
             // The file itself stays writable here; it is the folder that refuses new files, both
             // those SQLite keeps beside a database and the backups folder.
             test::copy_company_template(d / kDb);
             ::chmod(d.c_str(), 0555);
         },
         "opened: read_only (These books can be read but not changed: this program may not write in the company's "
         "folder ",
         "| Your books can be read but not changed", true},
        {"our books", [&](const fs::path& d) { test::copy_company_template(d / kDb); }, "opened: | written", "", false},
        {"no file yet", [](const fs::path&) {}, "opened: | written", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path company = dir / "company";
        fs::create_directories(company);
        c.make(company);
        // Taken after the case has put its file in place and before the start. The data folder
        // handed to the start lies inside this one, so whatever it wrote there would show up too.
        const auto before = contents(company);
        const std::string line = as_plain_user(company, [&] { return start_and_write(company); });
        ::chmod(company.c_str(), 0755);
        EXPECT_EQ(line.substr(0, c.starts.size()), c.starts) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        if (line.starts_with("refused")) {
            EXPECT_NE(line.find((company / kDb).string()), std::string::npos) << "names the file: " << line;
            EXPECT_NE(line.find("The file was left exactly as it is"), std::string::npos) << line;
            EXPECT_NE(line.find("No backups of this company were found in " + (company / "backups").string()),
                      std::string::npos)
                << line;
        }
        // Wording of SQLite or the system must not reach the user, in the start's answer, the
        // write's or the backup's.
        for (const char* raw : {"Database error", "os error", "readonly database", "disk image"}) {
            EXPECT_EQ(line.find(raw), std::string::npos) << line;
        }
        if (c.left_as_is) {  // a backup made of read-only books is their only trace
            auto after = contents(company);
            // Keys are relative paths, so the prefix drops both the backups folder's own entry and
            // the files in it, such as "backups/x.db".
            std::erase_if(after, [](const auto& e) { return e.first.starts_with("backups"); });
            EXPECT_EQ(after, before);
        }
        if (std::string(c.name) == "read-only folder") {
            EXPECT_NE(line.find("backup: This program may not write in " + (company / "backups").string() +
                                ". The backup was not made and your books are as they were;"),
                      std::string::npos)
                << line;
        }
        if (std::string(c.name) == "read-only file") {
            // Ending on "made" also proves that the start printed no warning, as that would follow
            // it.
            EXPECT_TRUE(line.ends_with("backup: made")) << line;
        }
    }
}

// A refusal offers what exists: the newest backup (taking it stages it for
// the next start, which keeps the refused file beside it unchanged) and the
// other companies of the registry.
TEST(OpenBooks, ARefusalOffersTheNewestBackupAndTheOtherCompanies) {
    test::TempDir dir;
    const fs::path data = dir / "data";
    const fs::path company = data / "companies" / "a";
    fs::create_directories(company / "backups");
    test::write_bytes(company / "accounting.db", "");
    test::copy_company_template(company / "backups" / "accounting_backup_20260101_090000.db");
    test::write_bytes(data / "companies.json",
                      R"({"active_id":"a","companies":[{"id":"a","name":"Acme","created_at":"2026-01-01T09:00:00"},)"
                      R"({"id":"b","name":"Globex","created_at":"2026-01-02T09:00:00"}]})");

    // Called directly rather than through setup_hook, to get at the refusal with its offers.
    auto opened = open_books(company, data);
    ASSERT_FALSE(opened);
    const StartRefusal& r = opened.error();
    EXPECT_NE(r.text.find("The newest backup of this company is accounting_backup_20260101_090000.db"),
              std::string::npos)
        << r.text;
    EXPECT_NE(r.text.find("You can also open another company: Globex."), std::string::npos) << r.text;
    // Fatal, because the next lines index the offers. The backup comes first, then the other
    // companies; Acme is not offered, being the one refused.
    ASSERT_EQ(r.offers.size(), 2u);
    EXPECT_EQ(r.offers[0].label, "Restore the newest backup");
    EXPECT_EQ(r.offers[1].label, "Open Globex");

    // Taking this offer only puts a copy under the staged name: the bytes equal the backup's while
    // the books are still 0 bytes long. The swap waits for the next start.
    ASSERT_TRUE(take_start_offer(r.offers[0], company, data));
    EXPECT_EQ(test::read_bytes(company / "accounting.db.restore-staged"),
              test::read_bytes(company / "backups" / "accounting_backup_20260101_090000.db"));
    EXPECT_EQ(fs::file_size(company / "accounting.db"), 0u);
    // This offer changes the registry's active company from "a" to "b". The start below is still
    // given the folder of "a", so the staged backup is applied there all the same.
    ASSERT_TRUE(take_start_offer(r.offers[1], company, data));
    const auto registry = db::load_company_registry(data);
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->active_id, "b");

    // The next start applies the backup and keeps the empty file aside.
    AppState state;
    testing::internal::CaptureStderr();
    auto started = setup_hook(state, company, data);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << started.error().text;
    // The size of 0 shows that the refused file itself was set aside, not the backup that took its
    // place.
    EXPECT_EQ(fs::file_size(company / "accounting.db.pre-restore"), 0u);
}

}  // namespace
}  // namespace qv::lib
