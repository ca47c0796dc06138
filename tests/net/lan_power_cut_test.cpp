// Saves a LAN client makes while the host runs a long IIF import, and copies
// of the books as a power cut would leave them taken meanwhile: every save
// answered before a copy was taken is in that copy, the copy opens whole, and
// a copy taken once the import answered holds everything it imported.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "services/import/iif_import.hpp"
#include "support/iif_long_file.hpp"
#include "support/lan_fixture.hpp"
#include "support/company_template.hpp"
#include "support/power_cut_vfs.hpp"
#include "support/temp_dir.hpp"

namespace qv::net {
namespace {

using test::LanFixture;

// Opens a power-cut copy as a machine starting after the cut would (the
// plain unix VFS, the log recovered) and runs `sql` on it: its first column
// of one row as text, or the error.
std::string ask_copy(const std::filesystem::path& copy, const std::string& sql) {
    sqlite3* h = nullptr;
    std::string out;
    if (sqlite3_open_v2(copy.c_str(), &h, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK) {
        out = std::string("open: ") + sqlite3_errmsg(h);
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) out = std::string("sql: ") + sqlite3_errmsg(h);
        else if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

void remove_copy(const std::filesystem::path& copy) {
    for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(copy.string() + side);
}

// The copy holds what was synced and nothing more: a commit made with the
// syncs turned off is missing from it until a later commit's sync; one made
// with them on is there at once.
TEST(LanPowerCut, ACopyHoldsWhatASyncMadeDurableAndNothingMore) {
    const test::PowerCutVfs vfs;
    const test::TempDir dir;
    const auto db_path = dir.path() / "books.db";
    test::copy_company_template(db_path);
    auto c = db::open_configured_connection(db_path.string());
    ASSERT_TRUE(c) << c.error().message;
    const std::string classes = "SELECT COUNT(*) FROM classes WHERE name LIKE 'Cut %'";
    struct Step {
        const char* sync;         // PRAGMA synchronous for the commit
        const char* name;         // the class it saves
        const char* in_copy;      // classes named Cut % in a copy taken after it
    };
    const Step steps[] = {
        {"OFF", "Cut A", "0"},    // never synced: lost with the power
        {"OFF", "Cut B", "0"},
        {"FULL", "Cut C", "3"},   // its sync makes the earlier frames durable too
        {"OFF", "Cut D", "3"},
        {"NORMAL", "Cut E", "3"}, // in the log mode NORMAL syncs only at checkpoints
        {"FULL", "Cut F", "6"},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE((*c)->exec_batch(std::string("PRAGMA synchronous = ") + s.sync));
        ASSERT_TRUE((*c)->execute("INSERT INTO classes (name, is_active) VALUES (?1, 1)", std::string(s.name)));
        const auto copy = dir.path() / ("copy-" + std::to_string(++n) + ".db");
        ASSERT_TRUE(test::PowerCutVfs::power_cut_copy(db_path, copy));
        EXPECT_EQ(ask_copy(copy, "PRAGMA quick_check"), "ok");
        EXPECT_EQ(ask_copy(copy, classes), s.in_copy);
    }
}

// The calling thread's processor time, in seconds.
double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One import of the long file on the host's books while `lan`'s client
// saves customers and copies are taken as a power cut would leave the books;
// what was seen.
struct PowerCutRun {
    double import_seconds = 0;      // wall time, the saves it let through included
    double import_cpu_seconds = 0;  // the import thread's own work
    std::size_t imported = 0;
    std::size_t problems = 0;
    int answered = 0;
    int copies_checked = 0;
    std::vector<std::string> wrong;  // copies missing an answered save, or not whole
};

PowerCutRun import_beside_power_cuts(LanFixture& lan, const std::filesystem::path& copies, int blocks,
                                     bool matched, const std::string& prefix) {
    PowerCutRun out;
    const auto db_path = lan.company_folder() / "company.db";
    const std::string text = test::iif_long_file(blocks);
    const models::IifImportOptions options = matched ? test::iif_long_file_map(lan.db()) : test::iif_long_file_unmatched();
    std::atomic<bool> running{true};
    std::thread import([&] {
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = thread_cpu_seconds();
        auto r = imports::import_iif_text(lan.db(), text, options);
        out.import_cpu_seconds = thread_cpu_seconds() - cpu0;
        out.import_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        if (r) {
            out.imported = r->imported;
            out.problems = r->errors.size();
        }
        running = false;
    });

    // The power goes at any moment while the import runs: a copy taken then
    // holds every save answered before it was taken.
    std::atomic<int> answered{0};
    std::atomic<bool> saving{true};
    const std::string cut_saves = "SELECT COUNT(*) FROM customers WHERE company_name LIKE '" + prefix + " %'";
    std::thread cutter([&] {
        for (int k = 0; saving; ++k) {
            const int before = answered.load();
            const auto copy = copies / (prefix + "-" + std::to_string(k) + ".db");
            if (!test::PowerCutVfs::power_cut_copy(db_path, copy)) {
                out.wrong.push_back("copy " + std::to_string(k) + " could not be written");
                return;
            }
            const std::string check = ask_copy(copy, "PRAGMA quick_check");
            const std::string held = ask_copy(copy, cut_saves);
            if (check != "ok" || std::stoi("0" + held) < before)
                out.wrong.push_back("copy " + std::to_string(k) + ": " + check + ", " + held + " saves of " +
                                    std::to_string(before) + " answered before it");
            ++out.copies_checked;
            remove_copy(copy);
        }
    });
    while (running) {
        const json::Value saved =
            lan.relay("create_customer", R"({"customer":{"company_name":")" + prefix + " " +
                                             std::to_string(answered.load()) +
                                             R"(","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})");
        EXPECT_NE(saved.find("ok"), nullptr) << json::write(saved);
        ++answered;
    }
    saving = false;
    cutter.join();
    import.join();
    out.answered = answered.load();
    return out;
}

// The import with its accounts matched (every block written in batches) and
// left unmatched (every block a problem, nothing written): in both, every
// save answered while it ran is in each copy taken after the answer, and the
// unmatched run costs about what the matched one does.
TEST(LanPowerCut, EverySaveAnsweredDuringALongImportIsInACopyAPowerCutWouldLeave) {
    const test::PowerCutVfs vfs;  // before the books are opened
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("sam", "Sam Sales", {{"sales", true, true}});
    ASSERT_TRUE(lan.sign_in("sam").has_value());
    const auto db_path = lan.company_folder() / "company.db";
    const test::TempDir copies;
    constexpr int kBlocks = 8000;

    // Unmatched first, on books the matched run has not filled yet.
    const PowerCutRun unmatched = import_beside_power_cuts(lan, copies.path(), kBlocks, false, "Unmatched");
    const PowerCutRun matched = import_beside_power_cuts(lan, copies.path(), kBlocks, true, "Matched");
    std::printf("lan power cut: unmatched import %.2f s (%.2f s of its own work), %d saves answered, %d copies "
                "checked, %zu wrong; matched import %.2f s (%.2f s), %d saves answered, %d copies checked, %zu wrong\n",
                unmatched.import_seconds, unmatched.import_cpu_seconds, unmatched.answered, unmatched.copies_checked,
                unmatched.wrong.size(), matched.import_seconds, matched.import_cpu_seconds, matched.answered,
                matched.copies_checked, matched.wrong.size());
    for (const PowerCutRun* run : {&unmatched, &matched}) {
        SCOPED_TRACE(run == &unmatched ? "accounts not matched" : "accounts matched");
        EXPECT_TRUE(run->wrong.empty()) << run->wrong.size() << " wrong copies, first: " << run->wrong.front();
        EXPECT_GE(run->answered, 1) << "saves answered while the import ran";
        EXPECT_GE(run->copies_checked, 1) << "copies taken while the import ran";
    }
    EXPECT_EQ(unmatched.imported, 0u);
    EXPECT_EQ(unmatched.problems, static_cast<std::size_t>(kBlocks));
    EXPECT_EQ(matched.imported, static_cast<std::size_t>(kBlocks));
    // Generous, as the machine is shared: the unmatched run writes nothing.
    // Its own work is compared, not its wall time: it gives way to the
    // client's saves between blocks, where the matched run keeps them
    // waiting for its batch, so its wall time grows with the saves it let
    // through (a hundred times as many here).
    EXPECT_LE(unmatched.import_cpu_seconds, 2 * matched.import_cpu_seconds + 1.0);

    // Once the import answered, a cut leaves all it imported beside the saves.
    const auto after = copies.path() / "after.db";
    ASSERT_TRUE(test::PowerCutVfs::power_cut_copy(db_path, after));
    for (const std::string table : {"invoices", "bills", "journal_entries", "customers", "vendors"}) {
        const std::string sql = "SELECT COUNT(*) FROM " + table;
        EXPECT_EQ(ask_copy(after, sql), std::to_string(lan.count(sql))) << table;
    }
    remove_copy(after);
}

}  // namespace
}  // namespace qv::net
