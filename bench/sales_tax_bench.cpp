// Sales tax, exchange rates and classes on a large company: 100,000 posted
// invoices, 20,000 sales receipts and 5,000 credits over two years, 40
// jurisdictions and 150,000 tax rows; 50,000 stored exchange rates; 2,000
// classes five levels deep. The fixture is built once per run with bulk SQL in
// one transaction in a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "db/connection.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/ledger/tracking_class.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "services/ledger/classes.hpp"
#include "services/ledger/currencies.hpp"
#include "services/sales_tax/liability.hpp"
#include "support/bench_fixture.hpp"
#include "support/bench_statistics.hpp"

namespace {

// Times the sales tax reports, filing calls, rate lookups and class list against one large company
// database. fixture() fills that database on its first call and hands the same Fixture to later
// callers, so whichever case runs first triggers the build, before its timing loop starts. Each
// case takes the database once, then calls one service function in the loop and checks that it
// gave a value. The cases share the data, so a change to the bulk SQL can move several figures
// together.
struct Fixture {
    std::filesystem::path dir;
    std::shared_ptr<qv::db::Database> db;
};


// Day n (0..727) of 2023-2024 as "YYYY-MM-DD", in SQL.
constexpr const char* kDay = "date('2023-01-01', '+' || (%s %% 728) || ' days')";

// Puts an SQL expression into kDay; snprintf turns %s into the expression and %% into SQL's
// remainder sign. In SQL, * and % have equal rank and go left to right, so "i * 3" is taken as (i
// * 3) % 728: i = 300 gives 900 % 728 = 172, which is 2023-06-22. An expression with + in it would
// need its own brackets.
std::string day_of(const char* expr) {
    // snprintf cuts the text at 127 characters, so a much longer expression would need a larger
    // buffer; those used here come to about 50.
    char buf[128];
    std::snprintf(buf, sizeof buf, kDay, expr);
    return buf;
}

Fixture& fixture() {
    // The static's initialiser runs once, however often the benchmark library calls a case again
    // while it settles on an iteration count. The object is held by a plain pointer, so no
    // destructor closes the database at exit.
    static Fixture* f = [] {
        auto* fx = new Fixture;
        // The process id keeps two runs at the same time out of each other's folder.
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-sales-tax-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->db = *db;
        auto g = qv::db::lock_connection(*fx->db);
        // The statements build on each other's ids, counted from 1, so their order matters: tax
        // rows are selected from the invoices, receipts and credits inserted just before them.
        // Invoice 4, for example, gets customer 1 + 4 % 500 = 5, the date 2023-01-05 and a tax row
        // in jurisdiction 1 + 5 % 40 = 6; as 4 divides by 4 it gets a second row, in 1 + 12 % 40 =
        // 13. That makes 100,000 + 25,000 rows for invoices, and one each for receipts and
        // credits.
        const std::string sql =
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
            "INSERT INTO tax_jurisdictions (name, tax_rate, filing_frequency, next_filing_date) "
            "SELECT 'J' || printf('%02d', i), 1 + i % 7, 'quarterly', date('now', '+' || (i % 60) || ' days') FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
            "INSERT INTO tax_rates (name, rate, is_default, jurisdiction_id) SELECT 'R' || i, 1 + i % 7, i = 1, i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
            "INSERT INTO customers (company_name, tax_rate_id) SELECT 'C' || i, 1 + i % 40 FROM n;"
            "INSERT INTO journal_entries (entry_number, entry_date) VALUES ('JE-BENCH', '2023-01-01');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, tax_amount, "
            "journal_entry_id) SELECT 'INV-' || i, 1 + i % 500, " + day_of("i") + ", " + day_of("i") +
            ", 'sent', 1060, 60, 1 FROM n;"
            "INSERT INTO sales_tax_collected (invoice_id, jurisdiction_id, taxable_amount, tax_amount, invoice_date) "
            "SELECT i.id, 1 + (i.customer_id % 40), 1000, 60, i.invoice_date FROM invoices i;"
            "INSERT INTO sales_tax_collected (invoice_id, jurisdiction_id, taxable_amount, tax_amount, invoice_date) "
            "SELECT i.id, 1 + ((i.customer_id + 7) % 40), 200, 4, i.invoice_date FROM invoices i WHERE i.id % 4 = 0;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, income_account_id, tax_amount) "
            "SELECT 'SR-' || i, 1 + i % 500, " + day_of("i * 3") + ", 530, 1, 30 FROM n;"
            "INSERT INTO sales_receipt_tax (receipt_id, jurisdiction_id, taxable_amount, tax_amount, receipt_date) "
            "SELECT r.id, 1 + (r.customer_id % 40), 500, 30, r.receipt_date FROM sales_receipts r;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, tax_amount) "
            "SELECT 'CR-' || i, 1 + i % 500, " + day_of("i * 5") + ", 106, 6 FROM n;"
            "INSERT INTO customer_credit_tax (credit_id, jurisdiction_id, taxable_amount, tax_amount, credit_date) "
            "SELECT c.id, 1 + (c.customer_id % 40), 100, 6, c.credit_date FROM customer_credits c;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) "
            "SELECT 'F' || (i % 50), 'USD', 1 + (i % 100) / 100.0, date('1990-01-01', '+' || (i / 50) || ' days') FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO classes (id, name, parent_id) SELECT i, 'Class ' || i, CASE WHEN i <= 400 THEN NULL ELSE i - 400 END FROM n;"
            "COMMIT;";
        qv::bench::fixture_check(g->exec_batch(sql).has_value(), "bulk insert");
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

// The quarter covers 91 of the 728 days, so about an eighth of the tax rows, near 18,750, are
// dated inside it.
void BM_SalesTaxReportQuarter(benchmark::State& s) {
    auto& db = *fixture().db;
    for (auto _ : s) qv::bench::fixture_check(qv::sales_tax::build_sales_tax_report(db, "2024-04-01", "2024-06-30").has_value(), "report");
}
BENCHMARK(BM_SalesTaxReportQuarter)->Unit(benchmark::kMillisecond);

// The fixture's last day is 2024-12-28, so this range takes in 363 of the 728 days, about half of
// the tax rows.
void BM_SalesTaxReportYear(benchmark::State& s) {
    auto& db = *fixture().db;
    for (auto _ : s) qv::bench::fixture_check(qv::sales_tax::build_sales_tax_report(db, "2024-01-01", "2024-12-31").has_value(), "report");
}
BENCHMARK(BM_SalesTaxReportYear)->Unit(benchmark::kMillisecond);

// Uses the same quarter as BM_SalesTaxReportQuarter, so the two times can be set side by side.
void BM_FilingDraftQuarter(benchmark::State& s) {
    auto& db = *fixture().db;
    for (auto _ : s)
        qv::bench::fixture_check(qv::sales_tax::draft_sales_tax_filing(db, 7, "2024-04-01", "2024-06-30").has_value(), "draft");
}
BENCHMARK(BM_FilingDraftQuarter)->Unit(benchmark::kMillisecond);

void BM_UpcomingFilings(benchmark::State& s) {
    auto& db = *fixture().db;
    for (auto _ : s) qv::bench::fixture_check(qv::sales_tax::list_upcoming_sales_tax_filings(db, 30, "2024-12-01").has_value(), "upcoming");
}
BENCHMARK(BM_UpcomingFilings)->Unit(benchmark::kMillisecond);

// Each iteration makes two lookups, so the reported time is for the pair. The fixture stores F7 to
// USD for 1,000 days from 1990-01-01; 1992-06-30 is day 911, row i = 7 + 50 * 911 = 45557, with
// the rate 1.57. It inserts rates towards USD only, so the second call asks for the opposite
// direction.
void BM_ExchangeRateForDate(benchmark::State& s) {
    auto& db = *fixture().db;
    for (auto _ : s) {
        qv::bench::fixture_check(qv::ledger::exchange_rate_for_date(db, "F7", "USD", "1992-06-30").has_value(), "direct");
        qv::bench::fixture_check(qv::ledger::exchange_rate_for_date(db, "USD", "F7", "1992-06-30").has_value(), "inverse");
    }
}
BENCHMARK(BM_ExchangeRateForDate)->Unit(benchmark::kMicrosecond);

// Classes 1 to 400 are roots and each later one hangs under the class 400 before it, as in 1700,
// 1300, 900, 500, 100.
void BM_ClassList(benchmark::State& s) {
    auto& db = *fixture().db;
    for (auto _ : s) qv::bench::fixture_check(qv::ledger::list_classes(db, {}).has_value(), "classes");
}
BENCHMARK(BM_ClassList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
