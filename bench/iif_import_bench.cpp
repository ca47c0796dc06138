// The IIF import on files of 50,000 and 100,000 transaction blocks (40 %
// invoices with a sales-tax row, 30 % bills, 20 % checks and deposits, 10 %
// credit memos without tax, sales orders and purchase orders) with lists of
// 5,000 customers, 1,000 vendors, 2,000 items and 200 accounts, into an
// empty company with every create option on. For each size, through the
// dispatch: preview_iif_import cold and warm, run_iif_import (blocks per
// second), the same run again (every block already imported), and the rise
// of the process's peak memory. Each call's time is given as elapsed and as
// the process's CPU time (user and system, all threads), which a loaded
// machine stretches less; the run's ratio to the warm preview is given on
// both. QV_BENCH_SQL_PROFILE=1 adds the fresh run's
// costliest statements; QV_BENCH_KEEP=1 leaves the company behind.
// Usage: bench_iif_import_bench [blocks ...] (default 50000 100000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "models/import/iif_records.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/sqlite_copy_rate.hpp"
#include "support/statement_profile.hpp"

namespace {

namespace fs = std::filesystem;

// The block loop takes its block number modulo the customer, vendor and item counts, so a party or
// item named in a block has a row in the lists above the blocks.
constexpr int kIifBenchCustomers = 5'000;
constexpr int kIifBenchVendors = 1'000;
constexpr int kIifBenchItems = 2'000;
constexpr int kIifBenchAccounts = 200;

double iif_bench_seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The process's CPU time so far (user and system, all threads), in seconds.
double iif_bench_cpu_seconds() {
    // The kernel gives user and system time each as whole seconds plus microseconds, so 2 s and
    // 500,000 us become 2.5. Callers use the difference of two readings.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

// Reads the peak resident size from the VmHWM line, which Linux gives in kB: the first six
// characters are the key, stod skips the blanks after it and stops at the unit, so 204800 kB comes
// back as 200. The result is 0 where the file or the line does not exist.
double iif_bench_peak_mib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
// Writing 5 here makes Linux lower the recorded peak to the present resident size, so the next
// reading of the peak serves as a baseline. The temporary stream flushes and closes at the end of
// the statement, before that reading is taken.
void iif_bench_reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Builds the import text: the header rows that name the columns, then the four lists, then the
// blocks. Nothing in it is random, so the same block count gives the same text. Fields are placed
// by tab position alone, so a change to a header row needs the same change in the rows of its
// kind.
std::string iif_bench_file(int blocks) {
    std::string t =
        "!ACCNT\tNAME\tACCNTTYPE\tACCNUM\n"
        "!CUST\tNAME\tEMAIL\tBADDR1\tBADDR2\n"
        "!VEND\tNAME\tADDR1\tADDR2\n"
        "!INVITEM\tNAME\tINVITEMTYPE\tDESC\tPRICE\tACCNT\n"
        "!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\n"
        "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\tQNTY\tPRICE\tINVITEM\tTAXABLE\tEXTRA\n";
    // An estimate of 260 bytes a block, to save repeated regrowth of a text of many megabytes. It
    // is only a hint; the string still grows when the text is longer.
    t.reserve(static_cast<std::size_t>(blocks) * 260);
    // Every fourth account, starting with number 0, is an income account and the others are
    // expenses. The expense helper below relies on this pattern.
    for (int a = 0; a < kIifBenchAccounts; ++a)
        t += "ACCNT\tExpenses:Cost " + std::to_string(a) + "\t" + (a % 4 == 0 ? "INC" : "EXP") + "\t" +
             std::to_string(7000 + a) + "\n";
    for (int c = 0; c < kIifBenchCustomers; ++c)
        t += "CUST\tCustomer " + std::to_string(c) + "\tc" + std::to_string(c) + "@x.test\t" + std::to_string(c) +
             " Main St\tAustin, TX 78701\n";
    for (int v = 0; v < kIifBenchVendors; ++v)
        t += "VEND\tVendor " + std::to_string(v) + "\t" + std::to_string(v) + " Elm St\tDallas, TX 75201\n";
    for (int i = 0; i < kIifBenchItems; ++i)
        t += "INVITEM\tItem " + std::to_string(i) + "\t" + (i % 3 == 0 ? "SERV" : "PART") + "\tItem " +
             std::to_string(i) + "\t" + std::to_string(5 + i % 40) + "\tSales Revenue\n";
    // Days stop at 28, so each month and day pair is a real date: block 30 gives 7/3/2025. The two
    // cycles repeat together after 84 blocks, so the file holds at most 84 different dates.
    const auto date = [](int b) { return std::to_string(1 + b % 12) + "/" + std::to_string(1 + b % 28) + "/2025"; };
    // Steps through the accounts by fours from 1, so it gives 1, 5, 9 and so on up to 197 and
    // never hits an income account, whose numbers divide by four. Block 7 gives Cost 29.
    const auto expense = [](int b) { return "Expenses:Cost " + std::to_string(1 + (b % 50) * 4 % kIifBenchAccounts); };
    for (int b = 0; b < blocks; ++b) {
        // The last digit of the block number picks the kind, so the shares are exact for a count
        // that divides by ten, and the kinds are mixed throughout the file.
        const int kind = b % 10;
        // The document number differs for each block, from 100000 up, while dates, parties and
        // items repeat.
        const std::string d = date(b), doc = std::to_string(100000 + b);
        const std::string customer = "Customer " + std::to_string(b % kIifBenchCustomers);
        const std::string vendor = "Vendor " + std::to_string(b % kIifBenchVendors);
        const std::string item = "Item " + std::to_string(b % kIifBenchItems);
        if (kind < 4) {  // invoice 100 + 50 taxable, 12 tax at 8 %
            // The header row carries the total and the split rows the opposite signs, so the block
            // adds up to zero: 162 - 100 - 50 - 12.
            t += "TRNS\tINVOICE\t" + d + "\tAccounts Receivable\t" + customer + "\t162\t" + doc + "\n";
            t += "SPL\tINVOICE\t" + d + "\tSales Revenue\t\t-100\t\t2\t50\t" + item + "\tY\n";
            t += "SPL\tINVOICE\t" + d + "\tSales Revenue\t\t-50\t\t1\t50\t\tY\n";
            // The rate stands in the PRICE column as a percentage, and the AUTOSTAX mark in EXTRA,
            // the last column. The empty fields between them keep both under their headers.
            t += "SPL\tINVOICE\t" + d + "\tSales Tax Payable\t\t-12\t\t\t8%\t\t\tAUTOSTAX\n";
        } else if (kind < 7) {  // bill
            t += "TRNS\tBILL\t" + d + "\tAccounts Payable\t" + vendor + "\t-75.5\t" + doc + "\n";
            t += "SPL\tBILL\t" + d + "\t" + expense(b) + "\t\t75.5\tSupplies\n";
        } else if (kind < 9) {  // check or deposit
            // A check takes 40 out of the bank account and a deposit puts 40 in; the split row
            // below carries the other sign and an expense or income account to match.
            t += std::string("TRNS\t") + (kind == 7 ? "CHECK" : "DEPOSIT") + "\t" + d + "\tChecking Account\t\t" +
                 (kind == 7 ? "-40" : "40") + "\t" + doc + "\n";
            // The split rows of checks and deposits leave TRNSTYPE empty, unlike those of the
            // other kinds, but keep its tab so that the date stays in its column.
            t += "SPL\t\t" + d + "\t" + (kind == 7 ? expense(b) : std::string("Other Income")) + "\t\t" +
                 (kind == 7 ? "40" : "-40") + "\n";
        } else if (b % 30 == 9) {  // credit memo without tax
            // Block numbers ending in 9 are shared by three kinds in turn: block 9 is a credit
            // memo, 19 a sales order and 29 a purchase order. The signs here are the reverse of an
            // invoice's.
            t += "TRNS\tCREDIT MEMO\t" + d + "\tAccounts Receivable\t" + customer + "\t-25\t" + doc + "\n";
            t += "SPL\tCREDIT MEMO\t" + d + "\tSales Revenue\t\t25\n";
        } else if (b % 30 == 19) {  // sales order
            t += "TRNS\tSALES ORDER\t" + d + "\tAccounts Receivable\t" + customer + "\t30\t" + doc + "\n";
            t += "SPL\tSALES ORDER\t" + d + "\tSales Revenue\t\t-30\t\t3\t10\t" + item + "\n";
        } else {  // purchase order
            // Quantity 6 at 10 makes the 60 of the header row. The document number gets a P in
            // front, which sets it apart from the plain numbers of the other kinds.
            t += "TRNS\tPURCHORDER\t" + d + "\tAccounts Payable\t" + vendor + "\t-60\tP" + doc + "\n";
            t += "SPL\tPURCHORDER\t" + d + "\t" + expense(b) + "\t\t60\t\t6\t10\t" + item + "\n";
        }
        t += "ENDTRNS\n";
    }
    return t;
}

// Creates a registry and a company database below the given folder. It is called twice for each
// size, with folders whose data paths do not overlap, so the reference company never touches the
// imported one.
std::shared_ptr<qv::db::Database> iif_bench_company(const fs::path& dir) {
    const fs::path data = dir / "quorvane";
    fs::create_directories(data / "companies" / "bench");
    qv::bench::fixture_check(qv::db::save_company_registry(data, {"bench", {{"bench", "Bench", "2026-01-01T00:00:00"}}})
                                 .has_value(),
                             "registry");
    auto db = qv::db::open_company_database((data / "companies" / "bench" / "accounting.db").string());
    qv::bench::fixture_check(db.has_value(), "open");
    auto g = qv::db::lock_connection(**db);
    // The rate of 8 is the one the invoices' tax rows are written with.
    qv::bench::fixture_check(g.conn().exec_batch("INSERT INTO tax_rates (name, rate, is_active) VALUES ('State', 8, 1)")
                                 .has_value(),
                             "tax rate");
    return *db;
}

// Runs one size from start to end in a company of its own. The order matters: the previews come
// before any import, the fresh run needs the empty company, the repeated run needs the fresh one's
// blocks, and the SQLite reference reads the file the import filled.
void iif_bench_size(int blocks) {
    const fs::path dir =
        fs::temp_directory_path() / ("quorvane-iif-bench-" + std::to_string(::getpid()) + "-" + std::to_string(blocks));
    // A size given twice in one run with QV_BENCH_KEEP set uses the same folder name; without this
    // the second round would start on a company already filled.
    fs::remove_all(dir);
    auto db = iif_bench_company(dir);
    qv::lib::AppState app;
    app.database = db;
    const std::string text = iif_bench_file(blocks);
    std::printf("%d blocks (%.1f MB)\n", blocks, text.size() / 1e6);
    // The text is written as a JSON string, which escapes its tabs and line breaks. The arguments
    // are built once, outside the timed parts, and shared by all four calls.
    const std::string args = "{\"content\":" + qv::json::write(text) +
                             ",\"options\":{\"create_missing_accounts\":true,\"create_missing_customers\":true,"
                             "\"create_missing_vendors\":true,\"create_missing_items\":true}}";
    // The baseline is taken after the text and the arguments are built, so their memory is not
    // counted as the preview's.
    iif_bench_reset_peak();
    const double before = iif_bench_peak_mib();
    // The preview figures are overwritten by each pass, so after the loop they hold the warm one,
    // which the ratios at the end are based on.
    double preview_s = 0, fresh_s = 0, preview_cpu = 0, fresh_cpu = 0;
    for (const char* pass : {"cold", "warm"}) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = iif_bench_cpu_seconds();
        auto preview = qv::bench::call_command(app, "preview_iif_import", args);
        qv::bench::fixture_check(preview.ok, "preview");
        preview_s = iif_bench_seconds_since(t0);
        preview_cpu = iif_bench_cpu_seconds() - c0;
        std::printf("  preview_iif_import (%s)   %8.3f s   cpu %8.3f s   (%.1f MB reply)\n", pass, preview_s,
                    preview_cpu, preview.body.size() / 1e6);
    }
    std::printf("  peak memory of the preview   +%.0f MiB\n", iif_bench_peak_mib() - before);
    for (const char* pass : {"fresh", "again"}) {
        // Each run gets its own baseline, so the second one's rise is not hidden under the peak of
        // the first.
        iif_bench_reset_peak();
        const double base = iif_bench_peak_mib();
        // The first letter tells the passes apart: only the fresh run is profiled and has its
        // times kept for the ratios.
        if (pass[0] == 'f') qv::bench::statement_profile(*db, true);
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = iif_bench_cpu_seconds();
        auto run = qv::bench::call_command(app, "run_iif_import", args);
        if (pass[0] == 'f') qv::bench::statement_profile(*db, false);
        qv::bench::fixture_check(run.ok, "run");
        const double seconds = iif_bench_seconds_since(t0);
        const double cpu = iif_bench_cpu_seconds() - c0;
        if (pass[0] == 'f') {
            fresh_s = seconds;
            fresh_cpu = cpu;
        }
        // The clocks are read before this line, so parsing the reply does not count towards the
        // run.
        const auto result = qv::json::read_text<qv::models::IifImportResult>(run.body);
        qv::bench::fixture_check(result.has_value(), "result");
        std::printf("  run_iif_import (%s)   %8.3f s   cpu %8.3f s   %.0f blocks/s   imported %llu, already %llu, "
                    "errors %zu, peak +%.0f MiB\n",
                    pass, seconds, cpu, blocks / seconds, static_cast<unsigned long long>(result->imported),
                    static_cast<unsigned long long>(result->already_imported), result->errors.size(),
                    iif_bench_peak_mib() - base);
        // Blocks with errors do not stop the benchmark; their count is in the line above and the
        // first message is shown as a sample.
        if (!result->errors.empty()) std::printf("    first error: %s\n", result->errors.front().c_str());
    }
    // SQLite's own insert of the rows the fresh run wrote, into plain tables
    // and into a fresh company beside it, in turns (support/sqlite_copy_rate.hpp).
    {
        const fs::path base = dir / "sqlite";
        auto fresh = iif_bench_company(base);
        const auto ref = qv::bench::sqlite_reference(
            *fresh, (dir / "quorvane" / "companies" / "bench" / "accounting.db").string());
        // The ratio is SQLite's time over the import's: 2 s against 8 s prints 0.250, and a value
        // above 1 would mean the import was the faster.
        std::printf("  SQLite's own insert of the same rows into plain tables   %8.3f s   (%lld rows)   the import at "
                    "%.3f of its rate\n",
                    ref.plain.seconds, static_cast<long long>(ref.plain.rows), ref.plain.seconds / fresh_s);
        std::printf("  SQLite's own insert of the same rows into the schema     %8.3f s   (%lld rows)   the import at "
                    "%.3f of its rate; the run %.1fx the warm preview\n",
                    ref.schema.seconds, static_cast<long long>(ref.schema.rows), ref.schema.seconds / fresh_s,
                    fresh_s / preview_s);
        std::printf("  in CPU time the run is %.1fx the warm preview\n", fresh_cpu / preview_cpu);
    }
    // The reference company has gone out of scope with the block above; dropping both pointers to
    // the main one here comes before its files are deleted.
    app.database.reset();
    db.reset();
    if (!std::getenv("QV_BENCH_KEEP")) fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    // Any size on the command line replaces both defaults.
    if (sizes.empty()) sizes = {50'000, 100'000};
    for (int blocks : sizes) iif_bench_size(blocks);
    return 0;
}
