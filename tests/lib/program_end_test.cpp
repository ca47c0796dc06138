// Stop signals at random moments of a long command, in a process of its own
// (qv_stop_test_program, support/stop_program.cpp) that ends as the desktop
// program does: within 2 s, with status 0 or the signal's, the books and
// their log closed, and nothing half-written (a backup kept is whole and
// sealed, a staged restore whole with its digest), the books whole after.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "services/company_files/backup_digest.hpp"
#include "services/company_files/backup_files.hpp"
#include "services/company_files/backups_made.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/company_files/staged_restore.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"
#include "support/time_bound.hpp"

using namespace qv;
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

// Rows of filler the books hold beside the template company: some 100 MiB,
// so that a backup's copy, check and digest take a second or more.
constexpr int kFillerRows = 25000;

struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output
};

// Starts the stop program on `dir` with `command` and waits until it says
// the command runs.
Child start_command(const fs::path& dir, const std::string& command, const std::string& args) {
    std::error_code ec;
    const auto program = fs::read_symlink("/proc/self/exe", ec).parent_path() / "qv_stop_test_program";
    std::vector<std::string> a = {program.string(), dir.string(), command, args};
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    int p[2];
    if (::pipe(p) != 0) return {};
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(p[1], 1);
        ::close(p[0]);
        ::close(p[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(p[1]);
    Child c{pid, p[0]};
    // "running\n"
    std::string seen;
    const auto until = clock_type::now() + std::chrono::seconds(30);
    while (seen.find("running\n") == std::string::npos && clock_type::now() < until) {
        pollfd f{c.out, POLLIN, 0};
        if (::poll(&f, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t got = ::read(c.out, buf, sizeof buf);
        if (got <= 0) break;
        seen.append(buf, static_cast<std::size_t>(got));
    }
    return c;
}

struct End {
    bool ended = false;
    int status = -1;  // exit status, or -1
    int signal = 0;   // the signal that ended it, or 0
    double seconds = 0;
    std::string output;
};

End wait_end(Child c, std::chrono::seconds limit) {
    End e;
    const auto start = clock_type::now();
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(c.pid, &status, WNOHANG);
        if (r == c.pid) break;
        if (clock_type::now() - start >= limit) {
            ::kill(c.pid, SIGKILL);
            ::waitpid(c.pid, &status, 0);
            ::close(c.out);
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    e.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    e.ended = true;
    if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    char buf[4096];
    for (ssize_t got; (got = ::read(c.out, buf, sizeof buf)) > 0;) e.output.append(buf, static_cast<std::size_t>(got));
    ::close(c.out);
    return e;
}

// The company once for the suite: the template with the filler.
struct LongCompany {
    test::TempDir root;
    fs::path dir = root / "company";
    fs::path books = dir / "accounting.db";

    LongCompany() {
        fs::create_directories(dir);
        test::copy_company_template(books);
        auto db = db::open_company_database(books.string());
        EXPECT_TRUE(db);
        if (!db) return;
        auto g = db::lock_connection(**db);
        EXPECT_TRUE(g->exec_batch("CREATE TABLE stop_filler (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                  "SELECT i + 1 FROM n WHERE i < " +
                                  std::to_string(kFillerRows) + ") INSERT INTO stop_filler SELECT randomblob(4000) FROM n"));
    }
};

// The books open whole and hold every row; false with the reason in `why`.
bool books_whole(const fs::path& books, std::string& why) {
    auto db = db::open_company_database(books.string());
    if (!db) {
        why = "the books did not open: " + db.error().message;
        return false;
    }
    auto g = db::lock_connection(**db);
    auto ok = g->query_row("PRAGMA quick_check", [](db::Stmt& s) { return s.get_text(0); });
    auto rows = g->query_row("SELECT COUNT(*) FROM stop_filler", [](db::Stmt& s) { return s.get_int64(0); });
    if (!ok || *ok != "ok" || !rows || *rows != kFillerRows) {
        why = "the books are not whole: " + (ok ? *ok : ok.error().message);
        return false;
    }
    return true;
}

// What a trial may leave in the company's folder besides the books: whole
// backups with their digests, a whole staged restore with its digest.
// Anything else (a half copy under a temporary name, a copy without its
// digest) is named in the answer; the folder is emptied of them after.
std::string leftovers(const fs::path& dir) {
    std::string bad;
    const auto sealed = [&](const fs::path& p) {
        if (company_files::check_recorded_digest(p) != company_files::DigestCheck::Matches) bad += " unsealed:" + p.filename().string();
    };
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "backups", ec)) {
        const fs::path p = e.path();
        if (p.extension() == ".db") sealed(p);
        else if (p != company_files::digest_path(p.parent_path() / p.stem())) bad += " stray:" + p.filename().string();
    }
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name == "accounting.db" || name == "backups" || name == company_files::kBackupsMadeFile ||
            name == "accounting.db.restore-source")
            continue;
        if (name.starts_with("accounting.db.restore-staged")) {
            if (name == "accounting.db.restore-staged") sealed(e.path());
            continue;
        }
        bad += " stray:" + name;
    }
    fs::remove_all(dir / "backups", ec);
    for (const char* n : {"accounting.db.restore-staged"}) {
        const fs::path staged = dir / n;
        company_files::remove_digest(staged);
        fs::remove(staged, ec);
    }
    return bad;
}

// `trials` stop signals at random moments of `command` (SIGTERM and SIGINT
// in turn), after one run to its end that times it.
void signal_during(LongCompany& company, const std::string& command, const std::string& args, const char* what) {
    const int trials = std::getenv("QV_STOP_TRIALS") ? std::atoi(std::getenv("QV_STOP_TRIALS")) : 20;
    const auto t0 = clock_type::now();
    End whole = wait_end(start_command(company.dir, command, args), std::chrono::seconds(120));
    const double took = std::chrono::duration<double>(clock_type::now() - t0).count();
    ASSERT_TRUE(whole.ended && whole.status == 0) << what << " did not run to its end: " << whole.output;
    ASSERT_EQ(whole.output.rfind("ok ", 0), 0u) << what << " failed: " << whole.output;
    (void)leftovers(company.dir);
    std::mt19937 random(20270101);
    std::uniform_real_distribution<double> moment(0.0, took);
    for (int i = 0; i < trials; ++i) {
        const int signo = i % 2 == 0 ? SIGTERM : SIGINT;
        const double at = moment(random);
        Child c = start_command(company.dir, command, args);
        ASSERT_GT(c.pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        ::kill(c.pid, signo);
        const End e = wait_end(c, std::chrono::seconds(20));
        const std::string trial = std::string(what) + " trial " + std::to_string(i) + " (signal " +
                                  std::to_string(signo) + " " + std::to_string(at) + " s in)";
        ASSERT_TRUE(e.ended) << trial << ": the program never ended";
        EXPECT_LT(e.seconds, test::kStopEndSeconds) << trial;
        EXPECT_TRUE(e.status == 0 || e.signal == signo) << trial << ": status " << e.status << " signal " << e.signal
                                                        << "\n" << e.output;
        std::error_code ec;
        EXPECT_FALSE(fs::exists(company.books.string() + "-wal", ec)) << trial << ": the books' log was left open";
        EXPECT_EQ(leftovers(company.dir), "") << trial;
        std::string why;
        EXPECT_TRUE(books_whole(company.books, why)) << trial << ": " << why;
    }
}

}  // namespace

TEST(StopSignals, EndAVerifiedBackupAtAnyMomentCleanly) {
    LongCompany company;
    signal_during(company, "create_verified_backup", "{}", "a verified backup");
}

TEST(StopSignals, EndARestoresStagingAtAnyMomentCleanly) {
    LongCompany company;
    test::TempDir kept;
    const fs::path backup = kept / "chosen.db";
    {
        auto db = db::open_company_database(company.books.string());
        ASSERT_TRUE(db);
        auto made = company_files::create_database_backup(**db, backup);
        ASSERT_TRUE(made) << made.error();
    }
    std::string path_json;
    for (char ch : backup.string()) path_json += ch == '"' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
    signal_during(company, "restore_database_backup", "{\"backupPath\":\"" + path_json + "\"}", "a restore's staging");
}
