// Backups and restore staging on the shared ledger book, at 100,000 and at
// 1,000,000 journal lines. For each size it reports the database and backup
// file sizes; create_verified_backup through the dispatch, and its steps
// (copy, flush, check, prune) timed one by one; verify_backup_file alone;
// restore_database_backup of that backup (checks and staging);
// run_scheduled_backup_now; and the longest wait of a posting made every few
// milliseconds on another thread while a backup runs. One run each: these
// are long, single operations, not loops.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "support/dispatch_call.hpp"
#include "db/company_files.hpp"
#include "lib/dispatch.hpp"
#include "models/company_files/backup_records.hpp"
#include "json/json.hpp"
#include "services/company_files/backup_files.hpp"
#include "services/ledger/posting.hpp"
#include "models/ledger/journal_entry.hpp"
#include "support/ledger_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Takes a start point from the steady clock, which changes to the system time don't move, and
// gives fractional milliseconds.
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
// Divides by 1,048,576, so 5,242,880 bytes print as 5.0.
double mib(std::uintmax_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

qv::lib::CommandReply call(qv::lib::AppState& state, const std::string& name, const std::string& args = "{}") {
    return qv::bench::call_command(state, name, args);
}

// Ends the whole run with status 1 on a failed reply, so no later figure is printed after a
// command that did not work.
void must(const qv::lib::CommandReply& r, const char* what) {
    if (!r.ok) {
        std::fprintf(stderr, "%s failed: %s\n", what, r.body.c_str());
        std::exit(1);
    }
}

// Builds a balanced two-line entry, 12.34 debit against 12.34 credit. The number n must differ
// between calls on one book to give each entry its own number. The indexes 3 and 17 need a fixture
// with at least 18 accounts.
qv::models::JournalEntry small_entry(const qv::bench::LedgerFixture& fx, int n) {
    qv::models::JournalEntry e;
    e.entry_number = "WAIT-" + std::to_string(n);
    e.entry_date = "2025-01-15";
    e.is_posted = true;
    qv::models::JournalEntryLine a, b;
    a.account_id = fx.accounts[3];
    a.debit_amount = 12.34;
    a.line_order = 1;
    b.account_id = fx.accounts[17];
    b.credit_amount = 12.34;
    b.line_order = 2;
    e.lines = {a, b};
    return e;
}

// Runs every measurement on one book, in an order that matters: the verify and restore figures
// reuse the backup made by create_verified_backup. The label goes into the fixture's name as well
// as the heading, which keeps the two sizes apart.
void measure(int entries, const char* label) {
    const auto built = Clock::now();
    auto fx = qv::bench::build_ledger_fixture(entries, std::string("company-files-bench-") + label);
    auto& db = *fx->state.database;
    std::printf("\n== %s: %lld lines in %lld entries (fixture built in %.1f s)\n", label,
                static_cast<long long>(fx->lines), static_cast<long long>(fx->entries), ms_since(built) / 1000.0);
    {
        // Moves the write-ahead log into the main file and empties the log, so that the size
        // printed next counts pages that were still in the log.
        auto g = qv::db::lock_connection(db);
        (void)g->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::printf("database file           %8.1f MiB\n", mib(fs::file_size(fx->dir / "accounting.db")));

    // The steps of a verified backup, one by one.
    const fs::path steps = fx->dir / "steps.db";
    // The clock starts before the lock is taken, so the copy figure includes any wait for the
    // connection. The inner block releases the lock before the flush is timed.
    auto t = Clock::now();
    {
        auto g = qv::db::lock_connection(db);
        // VACUUM INTO refuses a target that already exists with content, so steps.db must be a
        // fresh name in the fixture folder.
        auto st = g->prepare("VACUUM INTO '" + steps.string() + "'");
        if (!st || !st->run()) std::exit(1);
    }
    const double copy_ms = ms_since(t);
    t = Clock::now();
    (void)qv::db::flush_file_and_folder(steps);
    const double flush_ms = ms_since(t);
    t = Clock::now();
    // The result has two levels: no value when the call itself fails, otherwise the verdict. Both
    // a missing value and false print as "did not pass".
    const auto ok = qv::company_files::verify_backup_file(steps);
    const double check_ms = ms_since(t);
    t = Clock::now();
    (void)qv::company_files::prune_backup_files(fx->dir / "backups", 10, fx->dir / "accounting.db");
    const double prune_ms = ms_since(t);
    std::printf("backup file             %8.1f MiB (check %s)\n", mib(fs::file_size(steps)),
                ok && *ok ? "passed" : "did not pass");
    std::printf("  copy (VACUUM INTO)    %8.0f ms\n  flush (fsync)         %8.0f ms\n"
                "  check (integrity)     %8.0f ms\n  prune                 %8.1f ms\n",
                copy_ms, flush_ms, check_ms, prune_ms);

    t = Clock::now();
    auto made = call(fx->state, "create_verified_backup");
    must(made, "create_verified_backup");
    std::printf("create_verified_backup  %8.0f ms (dispatch, all steps)\n", ms_since(t));
    // The reply's path is the file that the next two steps verify and restore. Reading it falls
    // outside the timed spans, because t is set again afterwards.
    const auto result = qv::json::read_text<qv::models::BackupResult>(made.body);

    t = Clock::now();
    (void)qv::company_files::verify_backup_file(result->path);
    std::printf("verify_backup_file      %8.0f ms\n", ms_since(t));

    t = Clock::now();
    must(call(fx->state, "restore_database_backup", R"({"backupPath":")" + result->path + R"("})"),
         "restore_database_backup");
    std::printf("restore_database_backup %8.0f ms (checks and staging)\n", ms_since(t));

    t = Clock::now();
    must(call(fx->state, "run_scheduled_backup_now"), "run_scheduled_backup_now");
    std::printf("run_scheduled_backup_now%8.0f ms\n", ms_since(t));

    // Postings every few milliseconds on another thread while a backup runs.
    std::atomic<bool> stop{false};
    // The two plain doubles below need no atomic: the poster thread alone writes them, and this
    // thread reads them after join.
    std::atomic<int> posted{0};
    double longest_ms = 0, typical_ms = 0;
    std::thread poster([&] {
        // The stop flag is looked at between postings, so one already under way finishes and is
        // counted.
        for (int n = 0; !stop.load(); ++n) {
            const auto start = Clock::now();
            if (!qv::ledger::post_new_journal_entry(db, small_entry(*fx, n))) std::exit(1);
            const double took = ms_since(start);
            if (took > longest_ms) longest_ms = took;
            // Keeps the first posting alone as the baseline, since it starts in the 50 ms lead
            // before the backup is asked for.
            if (n == 0) typical_ms = took;
            ++posted;
            // The pause lies outside the measured time, so it spaces the postings without adding
            // to the longest wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    t = Clock::now();
    must(call(fx->state, "create_database_backup", R"({"backupPath":")" + (fx->dir / "during.db").string() + R"("})"),
         "create_database_backup");
    const double backup_ms = ms_since(t);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    // Must come before the figures are read and before the locals captured by reference go out of
    // scope.
    poster.join();
    std::printf("posting during a backup: longest wait %.0f ms (first posting %.1f ms, %d postings, backup %.0f ms)\n",
                longest_ms, typical_ms, posted.load(), backup_ms);
}

}  // namespace

// The sizes differ by a factor of ten, so a step whose cost follows the book's size should show
// about ten times the time in the second block.
int main() {
    measure(qv::bench::kMillionLineEntries / 10, "100k");
    measure(qv::bench::kMillionLineEntries, "1M");
    return 0;
}
