// Sales receipts, customer statements and giving figures on a company with
// three years of receivables (2023-2025): 20,000 customers, 100,000 invoices
// (none draft), 80,000 direct payments, 10,000 received payments, 5,000
// customer credits and 100,000 sales receipts. Customer 1 has 500 statement
// documents; customer 2 has 300 gifts. Measures create_sales_receipt and
// get_sales_receipts through the dispatch, one customer's statement, the
// statement customers of one month, the giving donors of a year and one
// donor's giving statement. Each figure is the median of 5 repetitions; the
// fixture is built once with plain SQL in one transaction, in a temporary folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/customer_statement.hpp"
#include "services/sales/customer_statements.hpp"
#include "services/sales/giving.hpp"
#include "support/dispatch_call.hpp"
#include "util/dates.hpp"
#include "support/bench_fixture.hpp"
#include "support/bench_statistics.hpp"

namespace {

// Each loop gives its first rows to customer 1 or 2 and the rest to customers 3 to 20,000, so a
// count has to stay above the share it holds: 300 invoices, 150 payments, 30 received payments, 20
// credits and 300 sales receipts. kFigCustomers must also stay above 2 and kFigInvoices above 300,
// since both are used, less that number, as the divisor of a remainder.
constexpr int kFigCustomers = 20'000;
constexpr int kFigInvoices = 100'000;
constexpr int kFigPayments = 80'000;
constexpr int kFigReceived = 10'000;
constexpr int kFigCredits = 5'000;
constexpr int kFigReceipts = 100'000;

struct FiguresFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    std::int64_t tax_rate = 0;
    std::int64_t product = 0;
};


// Turns a day count into a date, with 0 as 2023-01-01. The random offsets run from 0 to 1,094, and
// as 2024 has 366 days the last one is 2025-12-30. The start date is parsed once and kept, because
// the fixture calls this 395,000 times.
std::string fig_day(std::int64_t offset) {
    static const auto start = *qv::dates::parse_civil_date("2023-01-01");
    return qv::dates::format_civil_date(*qv::dates::add_days(start, offset));
}

// Built on the first call and shared by the benchmarks after that. Rows refer to earlier ones by
// plain id numbers, so customers have to come before invoices and invoices before payments, and
// the ids have to start at 1.
FiguresFixture& fixture() {
    static FiguresFixture* f = [] {
        auto* fx = new FiguresFixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-figures-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        // The loops share this generator, so one more draw in an early loop changes the rows of
        // the later ones.
        std::mt19937 rng(31);
        // Any customer but the two measured ones.
        auto customer_of = [&]() -> std::int64_t { return 3 + static_cast<std::int64_t>(rng() % (kFigCustomers - 2)); };
        for (int i = 0; i < kFigCustomers; ++i)
            qv::bench::fixture_check(c.execute("INSERT INTO customers (company_name, email) VALUES (?1, ?2)",
                                "Customer " + std::to_string(i), "c" + std::to_string(i) + "@example.com")
                          .has_value(),
                      "customer");
        // The tax rate names jurisdiction 1, so State has to be the first row of its table.
        // Account 4000 is looked up by number, and as nothing here inserts accounts, it has to
        // exist once the database is opened. The stock of 1e9 covers 500 million receipts of 2
        // widgets.
        qv::bench::fixture_check(c.exec_batch("INSERT INTO tax_jurisdictions (name) VALUES ('State');"
                               "INSERT INTO tax_rates (name, rate, is_active, jurisdiction_id) VALUES ('R8', 8, 1, 1);"
                               "INSERT INTO products (name, income_account_id, track_inventory, quantity_on_hand) "
                               "VALUES ('Widget', (SELECT id FROM accounts WHERE account_number = '4000'), 1, 1e9)")
                      .has_value(),
                  "items");
        fx->tax_rate = 1;
        // This is the id of the batch's last insert, so the product has to stay its final
        // statement.
        fx->product = c.last_insert_rowid();
        // paid stands here twice, so about two invoices in six are paid and one in six has each of
        // the other statuses.
        const char* const statuses[] = {"sent", "paid", "paid", "partial", "overdue", "void"};
        // Customer 1 gets the first 300 invoices, 150 payments on them, 30 received payments and
        // 20 credits (500 documents); customer 2 the first 300 sales receipts.
        for (int n = 0; n < kFigInvoices; ++n) {
            const std::int64_t who = n < 300 ? 1 : customer_of();
            const std::int64_t day = static_cast<std::int64_t>(rng() % 1095);
            const double total = 10.0 + static_cast<double>(rng() % 100000) / 100.0;
            const std::string status = statuses[rng() % std::size(statuses)];
            // A paid or void invoice owes nothing: with a total of 250.00 its balance_due is 0,
            // while a sent one owes 250.00. ?6 fills both subtotal and total. The due date is 30
            // days after the invoice date, so it can run to 2026-01-29.
            qv::bench::fixture_check(c.execute("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, "
                                "subtotal, total, balance_due) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7)",
                                "INV-" + std::to_string(1000 + n), who, fig_day(day), fig_day(day + 30), status,
                                total, status == "paid" || status == "void" ? 0.0 : total)
                          .has_value(),
                      "invoice");
        }
        for (int n = 0; n < kFigPayments; ++n) {
            // For n below 150 this is n + 1, so invoices 1 to 150 get one payment each. The rest
            // draw from 301 to 100,000 and stay off customer 1's invoices; otherwise that
            // customer's number of documents would depend on the draws.
            const std::int64_t invoice = n < 150 ? 1 + n % 300 : 301 + static_cast<std::int64_t>(rng() % (kFigInvoices - 300));
            qv::bench::fixture_check(c.execute("INSERT INTO payments (invoice_id, payment_date, amount, payment_method, "
                                "reference_number) VALUES (?1, ?2, ?3, 'check', ?4)",
                                invoice, fig_day(static_cast<std::int64_t>(rng() % 1095)),
                                5.0 + static_cast<double>(rng() % 20000) / 100.0, std::to_string(n))
                          .has_value(),
                      "payment");
        }
        // The payments rows above carry no received_payment_id, so these are documents of their
        // own and customer 1's 30 add to the 150 payments. Amounts run from 20.00 to 519.99.
        for (int n = 0; n < kFigReceived; ++n)
            qv::bench::fixture_check(c.execute("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, "
                                "payment_method) VALUES (?1, ?2, ?3, ?4, 'cash')",
                                "PMT-" + std::to_string(1000 + n),
                                n < 30 ? std::int64_t{1} : customer_of(),
                                fig_day(static_cast<std::int64_t>(rng() % 1095)),
                                20.0 + static_cast<double>(rng() % 50000) / 100.0)
                          .has_value(),
                      "received payment");
        // No status is given, so the column's default applies, and no credit lines are written.
        for (int n = 0; n < kFigCredits; ++n)
            qv::bench::fixture_check(c.execute("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) "
                                "VALUES (?1, ?2, ?3, ?4)",
                                "CM-" + std::to_string(1000 + n), n < 20 ? std::int64_t{1} : customer_of(),
                                fig_day(static_cast<std::int64_t>(rng() % 1095)),
                                5.0 + static_cast<double>(rng() % 10000) / 100.0)
                          .has_value(),
                      "credit");
        // The first 300 go to customer 2, who gets no rows from the other loops; customer_of
        // starts at 3, so the number of gifts stays exact. Account 4200 has to exist as 4000 does:
        // a subquery without a match gives NULL and no error of its own.
        for (int n = 0; n < kFigReceipts; ++n)
            qv::bench::fixture_check(c.execute("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, "
                                "income_account_id, memo) VALUES (?1, ?2, ?3, ?4, "
                                "(SELECT id FROM accounts WHERE account_number = '4200'), 'Gift')",
                                "SR-" + std::to_string(1000 + n),
                                n < 300 ? std::int64_t{2} : customer_of(),
                                fig_day(static_cast<std::int64_t>(rng() % 1095)),
                                5.0 + static_cast<double>(rng() % 30000) / 100.0)
                          .has_value(),
                      "sales receipt");
        // The checkpoint has to wait for this commit, since SQLite refuses one inside an open
        // write transaction.
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        // As a company file reopened later: the fixture's pages back in the main file, not the WAL.
        qv::bench::fixture_check(c.exec_batch("PRAGMA wal_checkpoint(TRUNCATE)").has_value(), "checkpoint");
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

// The lines come to 25 + 40 + 3.25 = 68.25 before tax, and the first two, 65.00, name tax rate 1;
// the header sends amount and account as 0. Customer 7 and the December 2025 date keep the new
// receipts outside the customers and periods that the later benchmarks ask for, except the list
// without a filter.
void BM_CreateSalesReceipt(benchmark::State& s) {
    auto& fx = fixture();
    const std::string args =
        R"({"receipt":{"customer_id":7,"receipt_date":"2025-12-20","amount":0,"income_account_id":0,"lines":[)"
        R"({"description":"Widget","quantity":2,"unit_price":12.5,"product_id":)" + std::to_string(fx.product) +
        R"(,"tax_rate_id":1},{"description":"Setup","quantity":1,"unit_price":40,"tax_rate_id":1},)"
        R"({"description":"Note","quantity":1,"unit_price":3.25}]}})";
    qv::bench::time_command(s, fx.state, "create_sales_receipt", args);
}

// With 100,000 receipts spread over 1,095 days, these 30 days hold about 2,740.
void BM_ListSalesReceiptsOneMonth(benchmark::State& s) {
    qv::bench::time_command(s, fixture().state, "get_sales_receipts",
                            R"({"filter":{"start_date":"2024-06-01","end_date":"2024-06-30"}})");
}

// The filter object is still sent, but with no dates in it. Receipts left behind by
// BM_CreateSalesReceipt, which runs earlier, count here too.
void BM_ListSalesReceiptsNoFilter(benchmark::State& s) {
    qv::bench::time_command(s, fixture().state, "get_sales_receipts", R"({"filter":{}})");
}

// The 500 documents spread over three years, so about a third, some 167, are dated inside 2024;
// the others lie before or after the period.
void BM_CustomerStatement500Documents(benchmark::State& s) {
    auto& db = *fixture().state.database;
    std::size_t lines = 0;
    for (auto _ : s) {
        auto st = qv::sales::build_customer_statement(db, 1, "2024-01-01", "2024-12-31");
        if (!st) s.SkipWithError("build_customer_statement");
        else lines = st->lines.size();
    }
    // Set after the loop from the last call that worked, and 0 if none did. A fixture change that
    // empties the statement shows up here and not just as a faster time.
    s.counters["lines"] = static_cast<double>(lines);
}

// Calls the service function directly, so the figure holds no dispatch work.
void BM_StatementCustomersOneMonth(benchmark::State& s) {
    auto& db = *fixture().state.database;
    std::size_t rows = 0;
    for (auto _ : s) {
        auto list = qv::sales::statement_customers_for_period(db, "2025-06-01", "2025-06-30");
        if (!list) s.SkipWithError("statement_customers_for_period");
        else rows = list->size();
    }
    s.counters["rows"] = static_cast<double>(rows);
}

// About 33,400 of the 100,000 sales receipts are dated in 2024, spread over nearly 20,000
// customers.
void BM_GivingDonorsOneYear(benchmark::State& s) {
    auto& db = *fixture().state.database;
    std::size_t rows = 0;
    for (auto _ : s) {
        auto list = qv::sales::list_giving_donors(db, "2024-01-01", "2024-12-31");
        if (!list) s.SkipWithError("list_giving_donors");
        else rows = list->size();
    }
    s.counters["rows"] = static_cast<double>(rows);
}

// The period covers each day that fig_day can give for a receipt, so none of customer 2's 300 is
// left out by its date.
void BM_GivingStatement300Gifts(benchmark::State& s) {
    auto& db = *fixture().state.database;
    std::size_t gifts = 0;
    for (auto _ : s) {
        auto st = qv::sales::build_giving_statement(db, 2, "2023-01-01", "2025-12-31");
        if (!st) s.SkipWithError("build_giving_statement");
        else gifts = st->gifts.size();
    }
    s.counters["gifts"] = static_cast<double>(gifts);
}

// Each repetition enters the function again but gets the same database from fixture(), so rows
// written by one repetition are there for the next.
#define QV_FIGURES_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
QV_FIGURES_BENCH(BM_CreateSalesReceipt);
QV_FIGURES_BENCH(BM_ListSalesReceiptsOneMonth);
QV_FIGURES_BENCH(BM_ListSalesReceiptsNoFilter);
QV_FIGURES_BENCH(BM_CustomerStatement500Documents);
QV_FIGURES_BENCH(BM_StatementCustomersOneMonth);
QV_FIGURES_BENCH(BM_GivingDonorsOneYear);
QV_FIGURES_BENCH(BM_GivingStatement300Gifts);

}  // namespace

int main(int argc, char** argv) {
    // The lambda's first call builds the fixture; a later one only returns the path, as a copy.
    return qv::bench::run_with_fixture(argc, argv, [] { return fixture().dir; });
}
