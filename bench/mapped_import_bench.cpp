// The column-mapped import (import_mapped_rows) on files of 100,000 and
// 200,000 rows into a company holding 20,000 customers. For each size, on a
// fresh company, once each, with the time and the rise of the process's
// peak memory:
//   - a customers file whose last line has no name: the time to refuse it,
//     and that the company holds no more customers afterwards;
//   - a customers file (2 % of its rows name existing customers, quoted
//     fields with commas);
//   - a products file;
//   - an invoices file of 4 lines per invoice (sent, so each one posts) for
//     the existing customers.
// The peak is shown as its rise during the call and, in brackets, as the
// process's peak resident set at its end (the text is built before the call).
// QV_BENCH_SQL_PROFILE=1 adds each run's costliest statements;
// QV_BENCH_KEEP=1 leaves the companies behind.
// Usage: bench_mapped_import_bench [rows ...] (default 100000 200000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/connection.hpp"
#include "models/import/column_mapping.hpp"
#include "services/import/mapped_import.hpp"
#include "support/bench_fixture.hpp"
#include "support/sqlite_copy_rate.hpp"
#include "support/statement_profile.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kMappedBenchCustomers = 20'000;
constexpr int kMappedBenchLinesPerInvoice = 4;

double mapped_bench_seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// VmHWM (peak resident set) in MiB; clear_refs "5" resets it to the current size.
double mapped_bench_peak_mib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void mapped_bench_reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The process's processor time so far (every thread), in seconds: beside a
// wall time on a loaded machine, the share of it this process worked.
double mapped_bench_cpu_s() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::vector<qv::models::ColumnMapping> mapped_bench_columns(const std::vector<std::string>& fields) {
    std::vector<qv::models::ColumnMapping> out;
    for (std::size_t i = 0; i < fields.size(); ++i) out.push_back({i, fields[i], fields[i]});
    return out;
}

const std::vector<std::string> kMappedBenchCustomerFields{
    "company_name", "first_name", "last_name", "email", "phone", "billing_address_line1", "billing_city",
    "billing_state", "billing_postal_code", "payment_terms"};

// Every 50th row names an existing customer; with `fail_last` the last line
// has no name at all.
std::string mapped_bench_customers(int rows, bool fail_last) {
    std::string text = "\xEF\xBB\xBF" "Company,First,Last,Email,Phone,Street,City,State,Zip,Terms\n";
    text.reserve(static_cast<std::size_t>(rows) * 120);
    for (int i = 0; i < rows; ++i) {
        if (fail_last && i + 1 == rows) {
            text += ",,,nobody@example.test,555-0100,,,,,\n";
            break;
        }
        const std::string name = i % 50 == 0 ? "Customer " + std::to_string(i % kMappedBenchCustomers)
                                             : "\"New Customer " + std::to_string(i) + ", LLC\"";
        text += name + ",Pat,Lee " + std::to_string(i) + ",pat" + std::to_string(i) + "@example.test,555-0" +
                std::to_string(100 + i % 900) + ",\"" + std::to_string(1 + i % 900) +
                " Main St, Suite 4\",Austin,TX,78701,Net 30\n";
    }
    return text;
}

const std::vector<std::string> kMappedBenchProductFields{"name", "sku", "description", "unit_price",
                                                         "cost_price", "quantity_on_hand", "reorder_point"};

std::string mapped_bench_products(int rows) {
    std::string text = "Name,SKU,Description,Price,Cost,On hand,Reorder\n";
    text.reserve(static_cast<std::size_t>(rows) * 80);
    for (int i = 0; i < rows; ++i)
        text += "\"Widget " + std::to_string(i) + "\",W-" + std::to_string(i) + ",\"Boxed, " +
                std::to_string(1 + i % 12) + " per case\",\"$1," + std::to_string(100 + i % 900) + ".50\"," +
                std::to_string(3 + i % 40) + ".25," + std::to_string(i % 500) + "," + std::to_string(i % 20) + "\n";
    return text;
}

const std::vector<std::string> kMappedBenchInvoiceFields{"invoice_number", "customer_name", "invoice_date",
                                                         "item_description", "quantity", "unit_price", "status"};

std::string mapped_bench_invoices(int rows) {
    std::string text = "Number,Customer,Date,Item,Qty,Price,Status\n";
    text.reserve(static_cast<std::size_t>(rows) * 70);
    const int invoices = rows / kMappedBenchLinesPerInvoice;
    for (int n = 0; n < invoices; ++n) {
        const std::string head = "IMP-" + std::to_string(100000 + n) + ",Customer " +
                                 std::to_string(n % kMappedBenchCustomers) + "," + qv::bench::day_of_2025(n) + ",";
        for (int l = 0; l < kMappedBenchLinesPerInvoice; ++l)
            text += head + "\"Item " + std::to_string(l) + ", boxed\"," + std::to_string(1 + l) + "," +
                    std::to_string(3 + n % 50) + ".25,Sent\n";
    }
    return text;
}

std::shared_ptr<qv::db::Database> mapped_bench_company(const fs::path& dir) {
    fs::create_directories(dir);
    auto db = qv::db::open_company_database((dir / "accounting.db").string());
    qv::bench::fixture_check(db.has_value(), "open");
    auto g = qv::db::lock_connection(**db);
    auto& c = g.conn();
    qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
    for (int i = 0; i < kMappedBenchCustomers; ++i)
        qv::bench::fixture_check(c.execute("INSERT INTO customers (company_name, email, tax_exempt) VALUES (?1, ?2, 1)",
                                           "Customer " + std::to_string(i),
                                           "customer" + std::to_string(i) + "@example.test")
                                     .has_value(),
                                 "customer");
    qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
    return *db;
}

std::int64_t mapped_bench_count(qv::db::Database& db, const char* sql) {
    auto g = qv::db::lock_connection(db);
    auto r = g->query_row(sql, [](qv::db::Stmt& st) { return st.get_int64(0); });
    return r ? *r : -1;
}

void mapped_bench_run(qv::db::Database& db, const char* label, const char* kind, const std::string& text,
                      const std::vector<std::string>& fields, bool expect_refusal) {
    // The company as the run found it, for SQLite's own insert of the rows
    // the run adds (support/sqlite_copy_rate.hpp).
    const std::string file = [&] {
        auto g = qv::db::lock_connection(db);
        auto r = g->query_row("SELECT file FROM pragma_database_list WHERE name = 'main'",
                              [](qv::db::Stmt& st) { return st.get_text(0); });
        qv::bench::fixture_check(r.has_value(), "file");
        return *r;
    }();
    const fs::path start = fs::path(file).parent_path() / (std::string("start-") + kind + ".db");
    fs::remove(start);
    if (!expect_refusal) {
        auto g = qv::db::lock_connection(db);
        qv::bench::fixture_check(g->execute("VACUUM INTO ?1", start.string()).has_value(), "copy at start");
    }
    mapped_bench_reset_peak();
    const double before = mapped_bench_peak_mib();
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = mapped_bench_cpu_s();
    qv::bench::statement_profile(db, true);
    auto r = qv::imports::import_mapped_rows(db, kind, text, mapped_bench_columns(fields));
    const double seconds = mapped_bench_seconds_since(t0);
    qv::bench::statement_profile(db, false);
    const double cpu = mapped_bench_cpu_s() - cpu0;
    const double peak = mapped_bench_peak_mib() - before;
    qv::bench::fixture_check(r.has_value() != expect_refusal, label);
    if (r)
        std::printf("  %-22s %8.2f s  (processor %.2f s)  peak +%5.0f MiB (%5.0f MiB)  file %.1f MB  documents/rows "
                    "%llu, imported %llu, skipped %llu\n",
                    label, seconds, cpu, peak, mapped_bench_peak_mib(), text.size() / 1e6, static_cast<unsigned long long>(r->total_rows),
                    static_cast<unsigned long long>(r->imported), static_cast<unsigned long long>(r->skipped));
    else
        std::printf("  %-22s %8.2f s  peak +%5.0f MiB (%5.0f MiB)  file %.1f MB  refused: %.60s...\n", label,
                    seconds, peak, mapped_bench_peak_mib(), text.size() / 1e6, qv::format_app_error(r.error()).c_str());
    if (!expect_refusal) {
        auto fresh = qv::db::open_company_database(start.string());
        qv::bench::fixture_check(fresh.has_value(), "open the copy at start");
        const auto ref = qv::bench::sqlite_reference(**fresh, file);
        std::printf("  %-22s %8.3f s  SQLite's own insert of the same %lld rows into plain tables: the import at %.3f "
                    "of its rate\n",
                    "", ref.plain.seconds, static_cast<long long>(ref.plain.rows), ref.plain.seconds / seconds);
        std::printf("  %-22s %8.3f s  the same into the schema (%lld rows): the import at %.3f of its rate\n", "",
                    ref.schema.seconds, static_cast<long long>(ref.schema.rows), ref.schema.seconds / seconds);
        fresh->reset();
        fs::remove(start);
    }
}

void mapped_bench_size(int rows) {
    const fs::path dir = fs::temp_directory_path() /
                         ("quorvane-mapped-bench-" + std::to_string(::getpid()) + "-" + std::to_string(rows));
    fs::remove_all(dir);
    auto db = mapped_bench_company(dir);
    std::printf("%d rows, company of %d customers\n", rows, kMappedBenchCustomers);

    mapped_bench_run(*db, "customers, last fails", "customers", mapped_bench_customers(rows, true),
                     kMappedBenchCustomerFields, true);
    std::printf("  %-22s %lld customers, %lld audit rows afterwards\n", "",
                static_cast<long long>(mapped_bench_count(*db, "SELECT COUNT(*) FROM customers")),
                static_cast<long long>(mapped_bench_count(*db, "SELECT COUNT(*) FROM audit_log")));
    mapped_bench_run(*db, "customers", "customers", mapped_bench_customers(rows, false), kMappedBenchCustomerFields,
                     false);
    mapped_bench_run(*db, "products", "products", mapped_bench_products(rows), kMappedBenchProductFields, false);
    mapped_bench_run(*db, "invoices", "invoices", mapped_bench_invoices(rows), kMappedBenchInvoiceFields, false);
    db.reset();
    // QV_BENCH_KEEP=1 leaves the company behind.
    if (!std::getenv("QV_BENCH_KEEP")) fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100'000, 200'000};
    for (int rows : sizes) mapped_bench_size(rows);
    return 0;
}
