// Every multi-step file change killed at each of its steps (a child process
// stopped with SIGKILL as it reaches the step): what the next start says and
// what is on disk afterwards.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/setup_hook.hpp"
#include "services/company_files/backup_digest.hpp"
#include "services/company_files/backup_files.hpp"
#include "services/company_files/file_steps.hpp"
#include "services/company_files/rebuild.hpp"
#include "services/company_files/restore_notice.hpp"
#include "services/company_files/restore_staging.hpp"
#include "services/company_files/staged_restore.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

namespace qv::lib::kill_points {
namespace {

namespace fs = std::filesystem;
namespace cf = company_files;

// The step the child is stopped at (set in the child only).
std::string g_kill_at;

void kill_at_step(std::string_view step) {
    if (step == g_kill_at) ::kill(::getpid(), SIGKILL);
}

// Runs `work` in a child process that is killed as it reaches `step`.
// True when the child died of SIGKILL.
template <typename Work>
bool killed_at(const std::string& step, Work work) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        g_kill_at = step;
        cf::set_file_step_hook_for_tests(&kill_at_step);
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Company books with a table t holding one value.
void make_books(const fs::path& p, const std::string& value) {
    test::copy_company_template(p);
    auto c = db::open_configured_connection(p.string());
    ASSERT_TRUE(c) << c.error().message;
    ASSERT_TRUE((*c)->exec_batch("CREATE TABLE t(v TEXT)"));
    ASSERT_TRUE((*c)->execute("INSERT INTO t(v) VALUES (?1)", value));
    ASSERT_TRUE((*c)->execute("UPDATE company_settings SET company_name = ?1", value));
}

// The company name, which a rebuild copies (table t is not of the schema).
std::string name_in(const fs::path& p) {
    auto c = db::Connection::open(p.string(), db::Connection::read_only_flags());
    if (!c) return "";
    auto v = (*c)->query_row("SELECT company_name FROM company_settings LIMIT 1",
                             [](db::Stmt& st) { return st.get_text(0); });
    return v ? *v : "";
}

std::string value_in(const fs::path& p) {
    auto c = db::Connection::open(p.string(), db::Connection::read_only_flags());
    if (!c) return "";
    auto v = (*c)->query_row("SELECT v FROM t", [](db::Stmt& st) { return st.get_text(0); });
    return v ? *v : "";
}

// The names in `folder` that a finished change never leaves.
std::vector<std::string> leftovers_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (n.find("restore-staging-") != std::string::npos || n.find(".unfinished-") != std::string::npos ||
            n.find("rebuild-unfinished-") != std::string::npos || n == "accounting.db.restore-staged" ||
            n == "accounting.db.restore-staged.sha256" || n == "accounting.db.restore-notice") {
            out.push_back(n);
        }
    }
    return out;
}

struct NextStart {
    bool opened = false;
    std::string kinds;              // the notice kinds, in order, each followed by a space
    std::vector<std::string> texts;
};

NextStart start(const fs::path& company) {
    AppState state;
    testing::internal::CaptureStderr();
    auto r = setup_hook(state, company, company / "data");
    (void)testing::internal::GetCapturedStderr();
    NextStart out;
    out.opened = r.has_value();
    if (!r) return out;
    for (const auto& n : state.database->shared_state<cf::StartNotices>().take(company / "accounting.db")) {
        out.kinds += n.kind + " ";
        out.texts.push_back(n.text);
    }
    return out;
}

bool any_text_has(const NextStart& s, const std::string& part) {
    for (const auto& t : s.texts) {
        if (t.find(part) != std::string::npos) return true;
    }
    return false;
}

// The restore command staging a backup, killed at each step: the next start
// never finds a partial copy or a stray digest, and applies the copy exactly
// when the rename had happened.
TEST(KillPoints, StagingARestore) {
    struct Case {
        const char* step;
        bool applied;
    };
    const Case cases[] = {{"staging.copied", false},
                          {"staging.digest-removed", false},
                          {"staging.renamed", true},
                          {"staging.sealed", true}};
    for (const Case& c : cases) {
        test::TempDir dir;
        const fs::path books = dir / "accounting.db";
        make_books(books, "current");
        make_books(dir / "backup.db", "backup");
        ASSERT_TRUE(cf::seal_backup(dir / "backup.db"));
        ASSERT_TRUE(killed_at(c.step, [&] { (void)cf::stage_backup_for_restore(dir / "backup.db", books); }))
            << c.step;

        const NextStart next = start(dir.path());
        ASSERT_TRUE(next.opened) << c.step;
        EXPECT_EQ(value_in(books), c.applied ? "backup" : "current") << c.step;
        EXPECT_EQ(next.kinds, c.applied ? "restored " : "") << c.step;
        if (c.applied) {
            EXPECT_EQ(value_in(dir / "accounting.db.pre-restore"), "current") << c.step;
        }
        EXPECT_EQ(leftovers_in(dir.path()), std::vector<std::string>{}) << c.step;
    }
}

// The start applying a staged restore, killed at each step: the next start
// finishes the restore, says it was applied and where the books before it
// are, and leaves nothing of the swap behind.
TEST(KillPoints, ApplyingARestoreAtStart) {
    const char* const steps[] = {"restore.notice-written", "restore.checked", "restore.checkpointed",
                                 "restore.set-aside",      "restore.log-moved", "restore.swapped"};
    for (const char* step : steps) {
        test::TempDir dir;
        const fs::path books = dir / "accounting.db";
        make_books(books, "current");
        make_books(dir / "backup.db", "backup");
        ASSERT_TRUE(cf::seal_backup(dir / "backup.db"));
        ASSERT_TRUE(cf::stage_backup_for_restore(dir / "backup.db", books));
        ASSERT_TRUE(killed_at(step, [&] {
            AppState state;
            (void)setup_hook(state, dir.path(), dir / "data");
        })) << step;

        const NextStart next = start(dir.path());
        ASSERT_TRUE(next.opened) << step;
        EXPECT_EQ(value_in(books), "backup") << step;
        EXPECT_EQ(value_in(dir / "accounting.db.pre-restore"), "current") << step;
        EXPECT_NE(next.kinds.find("restored "), std::string::npos) << step << ": " << next.kinds;
        EXPECT_TRUE(any_text_has(next, "accounting.db.pre-restore")) << step;
        // The killed start held the books: the next one says it took them over.
        EXPECT_NE(next.kinds.find("hold_taken_over "), std::string::npos) << step << ": " << next.kinds;
        EXPECT_EQ(leftovers_in(dir.path()), std::vector<std::string>{}) << step;
        // Said once.
        EXPECT_EQ(start(dir.path()).kinds, "") << step;
    }
}

// A digest left without its staged file (by an older program or a kill) no
// longer stands against a sound backup the user copies to the staged name
// by hand, as the program's own words tell them to.
TEST(KillPoints, AStrayStagedDigestIsSweptAndAHandCopiedBackupIsRestored) {
    test::TempDir dir;
    const fs::path books = dir / "accounting.db";
    make_books(books, "current");
    make_books(dir / "backup.db", "backup");
    ASSERT_TRUE(cf::write_digest(dir / "accounting.db.restore-staged", std::string(64, 'a')));
    std::ofstream(dir / "accounting.db.restore-staging-0f0f", std::ios::binary) << "half a copy";

    EXPECT_EQ(start(dir.path()).kinds, "");
    EXPECT_EQ(leftovers_in(dir.path()), std::vector<std::string>{});

    fs::copy_file(dir / "backup.db", dir / "accounting.db.restore-staged");
    const NextStart next = start(dir.path());
    EXPECT_EQ(next.kinds, "restored ");
    EXPECT_EQ(value_in(books), "backup");
}

// A rebuild into a new file, killed at each step: nothing but a whole copy is
// ever under the chosen name, and the next start removes the unfinished copy
// and says so.
TEST(KillPoints, RebuildingIntoANewFile) {
    struct Case {
        const char* step;
        bool whole;
    };
    const Case cases[] = {{"rebuild.recorded", false},
                          {"rebuild.created", false},
                          {"rebuild.table-copied", false},
                          {"rebuild.checked", false},
                          {"rebuild.renamed", true}};
    for (const Case& c : cases) {
        test::TempDir dir;
        test::TempDir out;
        const fs::path books = dir / "accounting.db";
        make_books(books, "current");
        const fs::path chosen = out / "rebuilt.db";
        ASSERT_TRUE(killed_at(c.step, [&] {
            auto opened = db::open_company_database(books.string());
            if (opened) (void)cf::rebuild_database(**opened, chosen.string());
        })) << c.step;

        const NextStart next = start(dir.path());
        ASSERT_TRUE(next.opened) << c.step;
        EXPECT_EQ(fs::exists(chosen), c.whole) << c.step;
        if (c.whole) {
            EXPECT_EQ(name_in(chosen), "current") << c.step;
            EXPECT_TRUE(cf::verify_backup_file(chosen).value_or(false)) << c.step;
            EXPECT_EQ(next.kinds, "") << c.step;
        } else {
            EXPECT_EQ(next.kinds, "leftover_removed ") << c.step;
            EXPECT_TRUE(any_text_has(next, chosen.string())) << c.step;
        }
        EXPECT_EQ(leftovers_in(out.path()), std::vector<std::string>{}) << c.step;
        EXPECT_EQ(leftovers_in(dir.path()), std::vector<std::string>{}) << c.step;
        EXPECT_EQ(value_in(books), "current") << c.step;
    }
}

}  // namespace
}  // namespace qv::lib::kill_points
