// The grouped import on order files of 100,000 and 200,000 rows (orders of 4
// lines, quoted fields, one byte-order mark) into a company holding 5,000
// customers and 2,000 products. For each size it reports, once each:
//   - parse_grouped_file: time and the rise of the process's peak memory;
//   - preview_grouped_import through the dispatch (one already-imported
//     lookup per order);
//   - run_grouped_import as invoices on the fresh company, then the same
//     file again (every order skipped);
// and for the largest file `quorvane-cli import --dry-run --json` as a
// separate process (its wall time includes opening the company).
// QV_BENCH_SQL_PROFILE=1 adds each fresh run's costliest statements;
// QV_BENCH_KEEP=1 leaves the companies behind.
// Usage: bench_grouped_import_bench [rows ...] (default 100000 200000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "services/import/grouped_import.hpp"
#include "services/import/import_profiles.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/sqlite_copy_rate.hpp"
#include "support/statement_profile.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kGroupedBenchCustomers = 5'000;
constexpr int kGroupedBenchProducts = 2'000;
// The parse check in grouped_bench_size expects rows / 4 documents, so a change here needs the
// same change there.
constexpr int kGroupedBenchLinesPerOrder = 4;

double grouped_bench_seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// VmHWM (peak resident set) in MiB; clear_refs "5" resets it to the current size.
double grouped_bench_peak_mib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The value is in kB after a six-character label, and stod ignores the blanks before it and
    // the unit after it.
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void grouped_bench_reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The process's processor time so far (every thread), in seconds: beside a
// wall time on a loaded machine, the share of it this process worked.
double grouped_bench_cpu_s() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string grouped_bench_csv(int rows) {
    std::string text = "\xEF\xBB\xBF" "Order,Date,Customer,Ship To,City,Zip,SKU,Item,Qty,Price\n";
    // Room for about 110 bytes a row is taken at once, so the text is not copied again and again
    // as it grows.
    text.reserve(static_cast<std::size_t>(rows) * 110);
    // Only whole orders are written: 10 rows would give 2 orders and 8 lines.
    const int orders = rows / kGroupedBenchLinesPerOrder;
    for (int o = 0; o < orders; ++o) {
        // Customers are reused after 5,000 orders, so order 5003 belongs to "Customer 3", a name
        // the company already holds.
        const int customer = o % kGroupedBenchCustomers;
        // The order's fields are the same on each of its four lines. For o = 30 they start
        // SO-100030, 3/3/2025, "Customer 30", "31 Main St, Suite 4"; the comma in the address is
        // why that field is quoted.
        const std::string head = "SO-" + std::to_string(100000 + o) + ",3/" + std::to_string(1 + o % 28) +
                                 "/2025,\"Customer " + std::to_string(customer) + "\",\"" +
                                 std::to_string(1 + o % 900) + " Main St, Suite 4\",Austin,78701,";
        for (int l = 0; l < kGroupedBenchLinesPerOrder; ++l) {
            const int product = (o * kGroupedBenchLinesPerOrder + l) % kGroupedBenchProducts;
            text += head + "SKU-" + std::to_string(product) + ",\"Item " + std::to_string(product) +
                    ", boxed\"," + std::to_string(1 + l) + "," + std::to_string(3 + product % 50) + ".25\n";
        }
    }
    return text;
}

// The column names must match the header row that grouped_bench_csv writes. "Order" is used twice:
// it gathers the lines into documents and also gives each document its number.
qv::models::GroupedImportSpec grouped_bench_spec() {
    qv::models::GroupedImportSpec s;
    s.group_by = "Order";
    const auto map = [](const char* field, const char* column) {
        return qv::models::FieldMapping{field, {column}, " ", false};
    };
    s.header_fields = {map("document_number", "Order"), map("document_date", "Date"),
                       map("customer_name", "Customer"), map("shipping_address_line1", "Ship To"),
                       map("shipping_city", "City"), map("shipping_postal_code", "Zip")};
    s.line_fields = {map("product_sku", "SKU"), map("description", "Item"), map("quantity", "Qty"),
                     map("unit_price", "Price")};
    return s;
}

// A company in {dir}/quorvane/companies/bench, registered as the active one.
std::shared_ptr<qv::db::Database> grouped_bench_company(const fs::path& dir) {
    // The command-line run later sets XDG_DATA_HOME to `dir`, so the folder has to have this name
    // and layout for that program to find the company.
    const fs::path data = dir / "quorvane";
    fs::create_directories(data / "companies" / "bench");
    qv::bench::fixture_check(qv::db::save_company_registry(data, {"bench", {{"bench", "Bench", "2026-01-01T00:00:00"}}})
                                 .has_value(),
                             "registry");
    auto db = qv::db::open_company_database((data / "companies" / "bench" / "accounting.db").string());
    qv::bench::fixture_check(db.has_value(), "open");
    // The lock is held until the function returns, across the whole transaction.
    auto g = qv::db::lock_connection(**db);
    auto& c = g.conn();
    qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
    // These names, and the SKUs below, are spelled as in the generated file, so its rows refer to
    // customers and products that exist.
    for (int i = 0; i < kGroupedBenchCustomers; ++i)
        qv::bench::fixture_check(
            c.execute("INSERT INTO customers (company_name, tax_exempt) VALUES (?1, 1)", "Customer " + std::to_string(i))
                .has_value(),
            "customer");
    for (int i = 0; i < kGroupedBenchProducts; ++i)
        qv::bench::fixture_check(c.execute("INSERT INTO products (sku, name, unit_price, track_inventory) "
                                           "VALUES (?1, ?2, 5, 0)",
                                           "SKU-" + std::to_string(i), "Item " + std::to_string(i))
                                     .has_value(),
                                 "product");
    qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
    return *db;
}

// The steps depend on their order. The preview and the starting copy come before the first run,
// while no order is imported yet; the second run needs the first one's invoices in order to skip
// them.
void grouped_bench_size(int rows, const fs::path& program) {
    const fs::path dir = fs::temp_directory_path() /
                         ("quorvane-grouped-bench-" + std::to_string(::getpid()) + "-" + std::to_string(rows));
    // Clears what an earlier process with the same id may have left, so the company is always
    // built in an empty folder.
    fs::remove_all(dir);
    auto db = grouped_bench_company(dir);
    qv::lib::AppState app;
    app.database = db;
    const std::string text = grouped_bench_csv(rows);
    const auto spec = grouped_bench_spec();
    std::printf("%d rows (%d orders, %.1f MB)\n", rows, rows / kGroupedBenchLinesPerOrder, text.size() / 1e6);

    // The reset comes after the file's text is built, so that text is part of the starting figure
    // and the rise printed is the parser's.
    grouped_bench_reset_peak();
    const double before = grouped_bench_peak_mib();
    auto t0 = std::chrono::steady_clock::now();
    {
        // The parsed documents live only in this block and are freed before the preview is timed.
        // For 100,000 rows there must be 25,000 of them.
        auto parse = qv::imports::parse_grouped_file(text, spec);
        qv::bench::fixture_check(parse && parse->documents.size() == static_cast<std::size_t>(rows / 4), "parse");
        std::printf("  parse_grouped_file           %8.3f s   peak +%.0f MiB\n", grouped_bench_seconds_since(t0),
                    grouped_bench_peak_mib() - before);
    }

    // The whole file travels as one JSON string. The same arguments serve the preview and both
    // runs, which is what makes the second run a repeat of the first.
    const std::string args = "{\"content\":" + qv::json::write(text) + ",\"spec\":" + qv::json::write(spec) + "}";
    t0 = std::chrono::steady_clock::now();
    auto preview = qv::bench::call_command(app, "preview_grouped_import", args);
    qv::bench::fixture_check(preview.ok, "preview");
    std::printf("  preview_grouped_import       %8.3f s   (dispatch, %.1f MB reply)\n",
                grouped_bench_seconds_since(t0), preview.body.size() / 1e6);

    // The company as the fresh run finds it, for SQLite's own insert of the
    // rows the run adds (support/sqlite_copy_rate.hpp).
    const fs::path company_file = dir / "quorvane" / "companies" / "bench" / "accounting.db";
    const fs::path start = dir / "start.db";
    {
        auto g = qv::db::lock_connection(*db);
        // Must be done before the first run, since the rows that run adds are found by comparing
        // this copy with the company file.
        qv::bench::fixture_check(g->execute("VACUUM INTO ?1", start.string()).has_value(), "copy at start");
    }
    double fresh_s = 0;
    // The passes are told apart by their first letter, so another name starting with "f" would be
    // treated as a fresh run.
    for (const char* pass : {"fresh", "again"}) {
        if (pass[0] == 'f') qv::bench::statement_profile(*db, true);
        t0 = std::chrono::steady_clock::now();
        const double cpu0 = grouped_bench_cpu_s();
        auto run = qv::bench::call_command(app, "run_grouped_import", args);
        // Taken straight after the command, so switching off the profile and decoding the reply
        // are not counted as its processor time.
        const double cpu = grouped_bench_cpu_s() - cpu0;
        if (pass[0] == 'f') qv::bench::statement_profile(*db, false);
        qv::bench::fixture_check(run.ok, "run");
        const auto outcome = qv::json::read_text<qv::models::GroupedImportOutcome>(run.body);
        qv::bench::fixture_check(outcome.has_value(), "outcome");
        const double seconds = grouped_bench_seconds_since(t0);
        if (pass[0] == 'f') fresh_s = seconds;
        std::printf("  run_grouped_import (%s)   %8.3f s   (processor %.3f s)   imported %llu, skipped %llu, failed %llu\n",
                    pass, seconds, cpu, static_cast<unsigned long long>(outcome->imported),
                    static_cast<unsigned long long>(outcome->skipped), static_cast<unsigned long long>(outcome->failed));
        // The repeat run has no new rows to compare, so the reference below belongs to the fresh
        // run alone.
        if (pass[0] != 'f') continue;
        auto fresh = qv::db::open_company_database(start.string());
        qv::bench::fixture_check(fresh.has_value(), "open the copy at start");
        const auto ref = qv::bench::sqlite_reference(**fresh, company_file.string());
        // The rate is SQLite's time divided by the import's: 2 s against 8 s prints 0.250, an
        // import at a quarter of the speed.
        std::printf("  SQLite's own insert of the same rows into plain tables   %8.3f s   (%lld rows)   the import at "
                    "%.3f of its rate\n",
                    ref.plain.seconds, static_cast<long long>(ref.plain.rows), ref.plain.seconds / fresh_s);
        std::printf("  SQLite's own insert of the same rows into the schema     %8.3f s   (%lld rows)   the import at "
                    "%.3f of its rate\n",
                    ref.schema.seconds, static_cast<long long>(ref.schema.rows), ref.schema.seconds / fresh_s);
    }

    // Skipped when the command-line program has not been built; otherwise it runs for each size.
    if (fs::exists(program)) {
        qv::models::ImportProfile profile;
        profile.name = "Bench";
        profile.spec = spec;
        // The program is given only the profile's name, so the column mapping has to be stored in
        // the company first.
        qv::bench::fixture_check(qv::imports::store_import_profile(*db, profile).has_value(), "profile");
        const fs::path file = dir / "orders.csv";
        // Binary mode writes the bytes as they are. The stream is a temporary that closes at the
        // end of this statement, so the file is complete before the program reads it.
        std::ofstream(file, std::ios::binary) << text;
        const std::string cmd = "XDG_DATA_HOME='" + dir.string() + "' '" + program.string() +
                                "' import --profile Bench --file '" + file.string() + "' --dry-run --json >/dev/null";
        t0 = std::chrono::steady_clock::now();
        const int status = std::system(cmd.c_str());
        // system() returns a wait status, from which WEXITSTATUS takes the exit code. The code is
        // printed and not checked, so a failure here doesn't stop the benchmark.
        std::printf("  quorvane-cli --dry-run --json %7.3f s   (exit %d)\n", grouped_bench_seconds_since(t0),
                    WEXITSTATUS(status));
    }
    // Both references are dropped before the folder is removed, so that these two no longer keep
    // the database open.
    app.database.reset();
    db.reset();
    // The variable only has to be set; even an empty value or 0 keeps the folder.
    if (!std::getenv("QV_BENCH_KEEP")) fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100'000, 200'000};
    // Finds the program from the benchmark's own place in the build tree: build/bench/name leads
    // up to build, and from there to build/src/shell/quorvane-cli. The working directory plays no
    // part.
    const fs::path program = fs::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "shell" /
                             "quorvane-cli";
    for (int rows : sizes) grouped_bench_size(rows, program);
    return 0;
}
