// Database health, rebuild and the exports on the shared ledger book, at
// 100,000 and 1,000,000 journal lines: quick and full health checks; the JSON
// export saved (time, file size, peak resident memory) and as a reply; CSV of
// journal_entry_lines; get_exportable_tables; rebuild_database of the sound
// book (time, longest wait for the connection lock meanwhile, rows copied) and
// of a copy with three damaged leaf pages in journal_entry_lines (time,
// attempts, lost parts); write_ods_file of a 20,000-row register. One run
// each: these are long single operations.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/company_files/maintenance_records.hpp"
#include "services/company_files/rebuild.hpp"
#include "support/dispatch_call.hpp"
#include "support/ledger_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
double mib(std::uintmax_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// A failed command prints the first 300 characters of its reply and ends the run, so callers can
// use the returned reply without checking it.
qv::lib::CommandReply call(qv::lib::AppState& state, const std::string& name, const std::string& args = "{}") {
    auto r = qv::bench::call_command(state, name, args);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed: %s\n", name.c_str(), r.body.substr(0, 300).c_str());
        std::exit(1);
    }
    return r;
}

// Peak resident set (VmHWM) in MiB, and its reset (Linux clear_refs "5").
double peak_rss_mib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // The label takes six characters; stod then skips the blanks and stops at the unit. A
        // value of 2048 kB gives 2.0.
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The longest wait for the connection lock seen by a thread that takes it
// every 5 ms while `work` runs.
template <class F>
double longest_lock_wait(qv::db::Database& db, F&& work) {
    // The flag is atomic because one thread sets it while the other polls it. The plain double
    // needs no guard: only the prober writes it, and it is read after the join.
    std::atomic<bool> stop{false};
    double longest = 0;
    std::thread prober([&] {
        while (!stop.load()) {
            const auto t = Clock::now();
            { auto g = qv::db::lock_connection(db); }
            longest = std::max(longest, ms_since(t));
            // The pause leaves the lock free for the work between probes. A hold that begins
            // during the pause is seen late, so the true hold can be about 5 ms longer than the
            // wait reported.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Gives the prober time to start, so that it is already probing when the work begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    work();
    stop = true;
    prober.join();
    return longest;
}

// Reads SQLite's big-endian variable-length integer and moves `at` past it. Each of the first
// eight bytes gives seven bits, and its high bit says that another follows: 0x81 0x00 gives 1,
// then 1 x 128 + 0 = 128.
std::uint64_t get_varint(const std::vector<unsigned char>& b, std::size_t& at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        const unsigned char c = b[at++];
        // A ninth byte has no continuation bit and gives all eight of its bits, which makes up the
        // full 64 (8 x 7 + 8).
        if (i == 8) return (v << 8) | c;
        v = (v << 7) | (c & 0x7f);
        if (!(c & 0x80)) return v;
    }
    return v;
}

// Writes 0xFF over every row's record on three leaf pages of the table, spread
// over its length (the pages stay walkable; only their rows are unreadable).
void damage_three_leaf_pages(const fs::path& file, const char* table) {
    sqlite3* db = nullptr;
    // SQLite is used only to find the pages and is closed before the file is changed with plain
    // file calls, so this connection holds no pages that the writes would make stale.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // dbstat has one row for each page of the b-tree. Ordering by path gives the leaves in tree
    // order, so positions in the list stand for positions along the table's rows.
    sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY path", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    std::vector<std::int64_t> pages;
    while (sqlite3_step(st) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    int page_size = 4096;
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) page_size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::FILE* f = std::fopen(file.c_str(), "r+b");
    // With 400 leaves these are the ones at indexes 100, 200 and 300, so sound rows lie before,
    // between and after the damaged parts.
    for (std::size_t k : {pages.size() / 4, pages.size() / 2, 3 * pages.size() / 4}) {
        std::vector<unsigned char> b(static_cast<std::size_t>(page_size));
        // SQLite numbers pages from 1, so page 3 of a file with 4096-byte pages starts at byte
        // 8192.
        const long at = static_cast<long>((pages[k] - 1) * page_size);
        std::fseek(f, at, SEEK_SET);
        // 0x0D marks a table b-tree leaf. A page of another kind, or one that can't be read whole,
        // is left alone, since the offsets below hold only for this layout.
        if (std::fread(b.data(), 1, b.size(), f) != b.size() || b[0] != 0x0D) continue;
        // The cell count is a big-endian pair at bytes 3 and 4 of the page header: 0x01 0x02 means
        // 258.
        const std::size_t cells = (static_cast<std::size_t>(b[3]) << 8) | b[4];
        for (std::size_t i = 0; i < cells; ++i) {
            // A leaf's header is eight bytes long, and after it comes a two-byte offset for each
            // cell. p becomes the start of cell i within the page.
            std::size_t p = (static_cast<std::size_t>(b[8 + 2 * i]) << 8) | b[9 + 2 * i];
            // A cell starts with its payload size and then its rowid. Both reads move p on, so the
            // overwriting starts at the record itself and leaves the size and the key as they
            // were.
            const auto payload = static_cast<std::size_t>(get_varint(b, p));
            (void)get_varint(b, p);
            // Stops at the page's end, because a large record continues on overflow pages and its
            // size can then exceed what lies here.
            for (std::size_t j = 0; j < payload && p + j < b.size(); ++j) b[p + j] = 0xFF;
        }
        // The read moved the file position on by a page, so it is set back. C also requires a
        // positioning call between reading and writing on the same update stream.
        std::fseek(f, at, SEEK_SET);
        std::fwrite(b.data(), 1, b.size(), f);
    }
    std::fclose(f);
}

// Runs the measurements on one book. With `everything` false only the saved JSON export and the
// rebuild of the sound book are run.
void measure(int entries, const char* label, bool everything) {
    const auto built = Clock::now();
    auto fx = qv::bench::build_ledger_fixture(entries, std::string("exports-bench-") + label);
    auto& db = *fx->state.database;
    std::printf("\n== %s: %lld lines in %lld entries (fixture built in %.1f s)\n", label,
                static_cast<long long>(fx->lines), static_cast<long long>(fx->entries), ms_since(built) / 1000.0);

    auto t = Clock::now();
    if (everything) {
        call(fx->state, "quick_database_health");
        std::printf("quick_database_health    %8.0f ms\n", ms_since(t));
        t = Clock::now();
        call(fx->state, "full_database_health");
        std::printf("full_database_health     %8.0f ms\n", ms_since(t));
    }

    const fs::path json_path = fx->dir / "books.json";
    // Resetting drops the peak left by building the fixture, so the reading just after it is close
    // to the present size and the later one shows the export's own peak.
    reset_peak_rss();
    const double rss_before = peak_rss_mib();
    t = Clock::now();
    call(fx->state, "save_json_export", R"({"filePath":")" + json_path.string() + R"("})");
    const double json_ms = ms_since(t);
    std::printf("save_json_export         %8.0f ms, %.1f MiB file, peak resident %.0f MiB (%.0f MiB before)\n", json_ms,
                mib(fs::file_size(json_path)), peak_rss_mib(), rss_before);
    if (everything) {
        t = Clock::now();
        auto reply = call(fx->state, "export_data_json");
        std::printf("export_data_json         %8.0f ms, %.1f MiB reply\n", ms_since(t), mib(reply.body.size()));
        t = Clock::now();
        // The path is given without an extension while the size below is read from lines.csv, so
        // this relies on the command adding ".csv".
        call(fx->state, "save_csv_export",
             R"({"tableName":"journal_entry_lines","filePath":")" + (fx->dir / "lines").string() + R"("})");
        std::printf("save_csv_export lines    %8.0f ms, %.1f MiB file\n", ms_since(t),
                    mib(fs::file_size(fx->dir / "lines.csv")));
        t = Clock::now();
        call(fx->state, "get_exportable_tables");
        std::printf("get_exportable_tables    %8.1f ms\n", ms_since(t));
    }

    qv::models::RebuildReport sound;
    t = Clock::now();
    const double wait = longest_lock_wait(db, [&] {
        auto r = qv::company_files::rebuild_database(db, (fx->dir / "rebuilt.db").string());
        if (!r) std::exit(1);
        sound = *r;
    });
    std::printf("rebuild_database (sound) %8.0f ms, longest lock wait %.0f ms, %lld rows in %llu tables, check %s\n",
                ms_since(t), wait, static_cast<long long>(sound.rows_copied),
                static_cast<unsigned long long>(sound.tables_copied), sound.integrity_ok ? "ok" : "failed");

    if (everything) {
        const fs::path damaged = fx->dir / "damaged.db";
        {
            // VACUUM INTO writes a complete copy to a new file, so the damage never touches the
            // shared book. The block lets go of the lock before the copy is opened.
            auto g = qv::db::lock_connection(db);
            if (!g->exec_batch("VACUUM INTO '" + damaged.string() + "'")) std::exit(1);
        }
        // Has to come before the open below, so that the new connection reads the damaged pages
        // from the file.
        damage_three_leaf_pages(damaged, "journal_entry_lines");
        auto opened = qv::db::open_company_database(damaged.string());
        if (!opened) std::exit(1);
        std::size_t attempts = 0;
        qv::company_files::RebuildLimits limits;
        limits.attempts_made = &attempts;
        t = Clock::now();
        auto r = qv::company_files::rebuild_database(**opened, (fx->dir / "rebuilt-damaged.db").string(), limits);
        const double ms = ms_since(t);
        if (!r) std::exit(1);
        std::size_t lost = 0;
        // Counts ranges and not tables: one table with three damaged ranges adds 3.
        for (const auto& d : r->damaged) lost += d.damaged_ranges.size();
        std::printf("rebuild_database (3 damaged pages) %8.0f ms, %zu attempts, %zu lost parts, %lld rows copied, check %s\n",
                    ms, attempts, lost, static_cast<long long>(r->rows_copied), r->integrity_ok ? "ok" : "failed");
        for (const auto& d : r->damaged) {
            std::printf("  %s: %lld rows, first lost part \"%s\"\n", d.table.c_str(),
                        static_cast<long long>(d.rows_copied), d.damaged_ranges.front().c_str());
        }

        // The rows are put together before the clock starts, so only the command is timed.
        std::string rows = "[";
        for (int i = 0; i < 20000; ++i) {
            if (i) rows += ',';
            // Row 0 reads "2026-01-1", "Check 1000", "Office supplies & paper", "$1,100.50",
            // "(45.00)". The last raw string has the delimiter x because its text contains a
            // parenthesis followed by a quote, which would end a plain one.
            rows += R"({"cells":["2026-01-)" + std::to_string(1 + i % 28) + R"(","Check )" + std::to_string(1000 + i) +
                    R"(","Office supplies & paper","$1,)" + std::to_string(100 + i % 900) + R"x(.50","(45.00)"]})x";
        }
        rows += "]";
        t = Clock::now();
        call(fx->state, "write_ods_file",
             R"({"path":")" + (fx->dir / "register.ods").string() + R"(","sheetName":"Register","rows":)" + rows + "}");
        std::printf("write_ods_file 20000 rows %7.0f ms, %.2f MiB\n", ms_since(t),
                    mib(fs::file_size(fx->dir / "register.ods")));
    }
}

}  // namespace

int main() {
    measure(30'000, "100k", false);
    measure(qv::bench::kMillionLineEntries, "1M", true);
    return 0;
}
