// Only a file of its own takes the books' place: a link (or a second name of
// a backup) put where the staged restore goes is left alone and told, the
// books are never opened through a link, and pruning never reaches them.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/setup_hook.hpp"
#include "services/company_files/backup_files.hpp"
#include "services/company_files/restore_notice.hpp"
#include "support/backup_files.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

namespace qv::lib {
namespace {

namespace fs = std::filesystem;

// Books holding `name` as the company's name, closed.
void make_books(const fs::path& p, const std::string& name) {
    test::copy_company_template(p);
    auto c = db::open_configured_connection(p.string());
    ASSERT_TRUE(c) << c.error().message;
    // There is no WHERE, so the name is set in every row of the table and company_name may read
    // whichever row comes first.
    ASSERT_TRUE((*c)->execute("UPDATE company_settings SET company_name = ?1", name));
}

std::string company_name(db::Database& db) {
    // The guard holds the connection's lock until the function returns, so the query runs under
    // it.
    auto guard = db::lock_connection(db);
    auto row = guard->query_row("SELECT company_name FROM company_settings LIMIT 1",
                                [](db::Stmt& st) { return st.get_text(0); });
    // A failed query gives "?", which matches none of the names the tests use and so shows up as a
    // mismatch.
    return row.value_or("?");
}

bool is_link(const fs::path& p) {
    std::error_code ec;
    // symlink_status looks at the path itself and does not follow it, so a link is seen even when
    // its target is gone. A missing path gives false, and ec keeps errors from throwing.
    return fs::is_symlink(fs::symlink_status(p, ec));
}

TEST(StagedLink, ALinkOrASecondNameAtTheStagedPlaceIsLeftAloneAndTheBooksStay) {
    test::TempDir dir;
    const fs::path books = dir / "accounting.db";
    const fs::path staged = dir / "accounting.db.restore-staged";
    make_books(books, "Live Co");
    fs::create_directories(dir / "backups");
    const fs::path inside = dir / "backups" / "accounting_backup_20260101_000000.db";
    make_books(inside, "Backup Co");
    test::TempDir elsewhere;
    make_books(elsewhere / "copy.db", "Elsewhere Co");

    struct Case {
        const char* what;
        fs::path target;
        bool hard;
    };
    // The hard link case uses the backup inside dir because a hard link cannot cross file systems,
    // while a symbolic link can point anywhere.
    for (const Case& c : {Case{"link into backups", inside, false}, Case{"link elsewhere", elsewhere / "copy.db", false},
                          Case{"second name of a backup", inside, true}}) {
        // A hard link looks like a regular file to symlink_status, so a test for symbolic links
        // alone would let this case through.
        if (c.hard) fs::create_hard_link(c.target, staged);
        else fs::create_symlink(c.target, staged);
        // Read before the start, so that a write through the link or the second name would show in
        // the comparison afterwards.
        const std::string target_bytes = test::read_bytes(c.target);

        AppState state;
        testing::internal::CaptureStderr();
        auto hooked = setup_hook(state, dir.path(), dir.path());
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(hooked) << c.what << ": " << hooked.error().text;
        EXPECT_FALSE(is_link(books)) << c.what;
        EXPECT_EQ(company_name(*state.database), "Live Co") << c.what;
        EXPECT_NE(err.find("Something other than a copied backup is at " + staged.string()), std::string::npos)
            << c.what << ": " << err;
        auto notices = state.database->shared_state<company_files::StartNotices>().take(books);
        ASSERT_EQ(notices.size(), 1u) << c.what;
        EXPECT_EQ(notices[0].kind, "restore_not_applied");
        // The thing staged and what it names are as they were.
        EXPECT_EQ(c.hard ? fs::is_regular_file(fs::symlink_status(staged)) : is_link(staged), true) << c.what;
        EXPECT_TRUE(test::read_bytes(c.target) == target_bytes) << c.what;
        EXPECT_FALSE(fs::exists(dir / "accounting.db.pre-restore")) << c.what;
        state.database.reset();
        // This removes the link or the second name and leaves the target's content. The place must
        // be free, or the next case could not create its own link there.
        fs::remove(staged);
    }
}

TEST(StagedLink, BooksThatAreALinkAreRefusedInWordsAndLeftAsTheyAre) {
    test::TempDir dir;
    test::TempDir elsewhere;
    make_books(elsewhere / "real.db", "Real Co");
    fs::create_symlink(elsewhere / "real.db", dir / "accounting.db");
    AppState state;
    testing::internal::CaptureStderr();
    auto hooked = setup_hook(state, dir.path(), dir.path());
    (void)testing::internal::GetCapturedStderr();
    ASSERT_FALSE(hooked);
    EXPECT_EQ(hooked.error().title, "The company file is a link");
    // The text must name the link's target, so the reader learns where the real file is.
    EXPECT_NE(hooked.error().text.find("is a link to another file (" + (elsewhere / "real.db").string() + ")"),
              std::string::npos)
        << hooked.error().text;
    EXPECT_EQ(state.database, nullptr);
    EXPECT_TRUE(is_link(dir / "accounting.db"));
}

TEST(StagedLink, PruningNeverDeletesTheLiveBooksUnderABackupsName) {
    test::TempDir dir;
    const fs::path books = dir / "accounting.db";
    make_books(books, "Live Co");
    fs::create_directories(dir / "backups");
    // The books with a second name in the backups folder, the oldest there.
    fs::create_hard_link(books, dir / "backups" / "accounting_backup_20200101_000000.db");
    // Both names share one file, so this sets the time of the live books too. At a year back they
    // are older than the other backup and first in line for pruning by age.
    fs::last_write_time(dir / "backups" / "accounting_backup_20200101_000000.db",
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    test::write_bytes(dir / "backups" / "accounting_backup_20260101_000000.db", "newer");
    auto pruned = company_files::prune_backup_files(dir / "backups", 0, books);
    ASSERT_TRUE(pruned);
    // Passing 0 lets even the newer backup go, and it is the one file counted. The older name
    // survives because it is the same file as the books passed in the third argument, not because
    // of its age.
    EXPECT_EQ(*pruned, 1u);
    EXPECT_TRUE(fs::exists(dir / "backups" / "accounting_backup_20200101_000000.db"));
    EXPECT_FALSE(fs::exists(dir / "backups" / "accounting_backup_20260101_000000.db"));
}

}  // namespace
}  // namespace qv::lib
