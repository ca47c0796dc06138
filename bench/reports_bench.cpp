// The report builder on the 1,000,000-line book (300,000 entries, ten years):
// one year of the ledger grouped by account with the sums of debit and
// credit; the same with a "contains" filter on the description; and a plain
// 10,000-row listing (limit 10000, truncated). Each run reads at most L + 1
// rows, so every reply stays bounded.
//
// Before those, the financial statements on the same book with a document
// layer (support/document_layer.hpp) through the dispatch: each command's
// first call after the book is open and its best of three warm calls, with
// the ledger's get_trial_balance for reference, and the general ledger of
// one month (its first 2,000 lines and the whole month).
//
// First of all, the aging, party and custom transaction reports on a book of
// receivables and payables (support/party_books.hpp), timed the same way; the
// receivables aging also through the walk over every invoice it replaced,
// for the figures side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "models/ledger/dashboard.hpp"
#include "services/ledger/dashboard.hpp"
#include "services/reports/aging.hpp"
#include "support/dispatch_call.hpp"
#include "support/document_layer.hpp"
#include "support/ledger_fixture.hpp"
#include "support/party_books.hpp"
#include "support/receivables_aging_walk.hpp"

namespace {

qv::bench::LedgerFixture& report_fixture() {
    static auto* f = qv::bench::build_ledger_fixture(qv::bench::kMillionLineEntries, "reports-bench").release();
    return *f;
}

void run_report(benchmark::State& state, const std::string& query, const char* must_contain) {
    for (auto _ : state) {
        auto r = qv::bench::call_command(report_fixture().state, "run_custom_report", "{\"query\":" + query + "}");
        if (!r.ok || r.body.find(must_contain) == std::string::npos) {
            state.SkipWithError(r.body.substr(0, 200).c_str());
            return;
        }
        benchmark::DoNotOptimize(r.body.data());
    }
}

void BM_LedgerYearByAccount(benchmark::State& state) {
    run_report(state,
               R"({"data_source":"transactions","group_by":["account_name"],"aggregates":[{"field":"debit","func":"sum"},)"
               R"({"field":"credit","func":"sum"}],"start_date":"2020-01-01","end_date":"2020-12-31"})",
               "\"truncated\":false");
}
BENCHMARK(BM_LedgerYearByAccount)->Unit(benchmark::kMillisecond);

void BM_LedgerYearByAccountContains(benchmark::State& state) {
    run_report(state,
               R"({"data_source":"transactions","group_by":["account_name"],"aggregates":[{"field":"debit","func":"sum"},)"
               R"({"field":"credit","func":"sum"}],"start_date":"2020-01-01","end_date":"2020-12-31",)"
               R"("filters":[{"field":"description","op":"contains","value":"entry"}]})",
               "\"truncated\":false");
}
BENCHMARK(BM_LedgerYearByAccountContains)->Unit(benchmark::kMillisecond);

void BM_LedgerTenThousandRows(benchmark::State& state) {
    run_report(state,
               R"({"data_source":"transactions","columns":["date","entry_number","account_name","description","debit",)"
               R"("credit"],"limit":10000})",
               "\"row_count\":10000,\"truncated\":true");
}
BENCHMARK(BM_LedgerTenThousandRows)->Unit(benchmark::kMillisecond);

double statement_call_ms(const char* name, const std::string& args) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = qv::bench::call_command(report_fixture().state, name, args);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok) std::fprintf(stderr, "%s failed: %s\n", name, r.body.substr(0, 200).c_str());
    return ms;
}

void time_statements() {
    qv::bench::add_document_layer(report_fixture());
    const std::vector<std::pair<const char*, std::string>> calls = {
        {"get_trial_balance", R"({"asOfDate":"2024-12-31"})"},
        {"get_balance_sheet", R"({"asOfDate":"2024-12-31"})"},
        {"get_balance_sheet", R"({"asOfDate":"2024-12-31","basis":"cash"})"},
        {"get_profit_loss", R"({"startDate":"2024-01-01","endDate":"2024-12-31"})"},
        {"get_profit_loss", R"({"startDate":"2015-01-01","endDate":"2024-12-31"})"},
        {"get_profit_loss", R"({"startDate":"2024-01-01","endDate":"2024-12-31","basis":"cash"})"},
        {"get_trial_balance_report", R"({"asOfDate":"2024-12-31"})"},
        {"get_adjusted_trial_balance", R"({"asOfDate":"2024-12-31"})"},
        {"get_cash_flow", R"({"startDate":"2024-01-01","endDate":"2024-12-31"})"},
        {"get_profit_loss_by_location", R"({"startDate":"2024-01-01","endDate":"2024-12-31"})"},
        {"get_profit_loss_by_location", R"({"startDate":"2024-01-01","endDate":"2024-12-31","basis":"cash"})"},
        {"get_comparative_profit_loss", R"({"startDate":"2020-01-01","endDate":"2024-12-31","mode":"months"})"},
        {"get_comparative_profit_loss",
         R"({"startDate":"2024-01-01","endDate":"2024-12-31","mode":"months","basis":"cash"})"},
        {"get_general_ledger", R"({"startDate":"2024-01-01","endDate":"2024-12-31","limit":2000})"},
        {"get_general_ledger", R"({"startDate":"2024-01-01","endDate":"2024-12-31","offset":90000,"limit":2000})"},
        {"get_general_ledger", R"({"startDate":"2015-01-01","endDate":"2024-12-31","accountId":1,"limit":2000})"},
        {"get_general_ledger",
         R"({"startDate":"2015-01-01","endDate":"2024-12-31","accountId":1,"offset":4000,"limit":2000})"},
        {"get_general_ledger", R"({"startDate":"2024-06-01","endDate":"2024-06-30","limit":2000})"},
        {"get_general_ledger", R"({"startDate":"2024-06-01","endDate":"2024-06-30"})"},
        {"get_general_ledger", R"({"startDate":"2019-03-01","endDate":"2019-03-31"})"},
    };
    // QV_BENCH_STATEMENT_FILTER: only the calls whose arguments hold this text
    // (to profile one of them); QV_BENCH_WARM_CALLS: warm calls each (3).
    const char* only = std::getenv("QV_BENCH_STATEMENT_FILTER");
    const int warm_calls = std::getenv("QV_BENCH_WARM_CALLS") ? std::atoi(std::getenv("QV_BENCH_WARM_CALLS")) : 3;
    // One call's first and best warm time, `note` after them.
    const auto time_call = [warm_calls](const char* name, const std::string& args, const char* note) {
        const double first = statement_call_ms(name, args);
        double warm = 1e300;
        for (int i = 0; i < warm_calls; ++i) warm = std::min(warm, statement_call_ms(name, args));
        std::fprintf(stderr, "%-30s %-90s %10.1f %10.1f%s\n", name, args.c_str(), first, warm, note);
    };
    std::fprintf(stderr, "%-30s %-90s %10s %10s\n", "command", "arguments", "first ms", "warm ms");
    for (const auto& [name, args] : calls)
        if (!only || args.find(only) != std::string::npos) time_call(name, args, "");
    // The profit and loss by location again once half the lines carry one of
    // three locations (written through the file's triggers), with the trial
    // balance beside it.
    if (only) return;
    const auto t0 = std::chrono::steady_clock::now();
    {
        auto g = qv::db::lock_connection(*report_fixture().state.database);
        auto r = g->exec_batch(
            "BEGIN; INSERT INTO locations (name) VALUES ('Bench North'), ('Bench South'), ('Bench Dock');"
            "UPDATE journal_entry_lines SET location_id = (SELECT MAX(id) FROM locations) - id % 3 WHERE id % 2 = 0;"
            "COMMIT");
        if (!r) std::fprintf(stderr, "locating lines failed: %s\n", r.error().message.c_str());
    }
    std::fprintf(stderr, "half the lines located in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    for (const auto& [name, args] : calls)
        if (std::string_view(name) == "get_trial_balance" || std::string_view(name) == "get_profit_loss_by_location")
            time_call(name, args, " (located)");
}

// The receivables aging through the walk over every invoice, in ms.
double walk_aging_ms(qv::lib::AppState& app, const std::string& as_of) {
    const auto side = qv::repo::receivables_aging_side();
    const qv::repo::AgingSide walk{qv::test::kReceivablesAgingWalkSql, side.party_join, side.name};
    const auto t0 = std::chrono::steady_clock::now();
    auto g = qv::db::lock_connection(*app.database);
    auto r = qv::reports::compute_aging(g.conn(), walk, as_of);
    if (!r) std::fprintf(stderr, "walk aging failed: %s\n", r.error().message().c_str());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double party_call_ms(qv::lib::AppState& app, const char* name, const std::string& args) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = qv::bench::call_command(app, name, args);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok) std::fprintf(stderr, "%s failed: %s\n", name, r.body.substr(0, 200).c_str());
    return ms;
}

// The party reports on their own books: the full book, then the receivables
// aging on half the invoices to show how it grows.
void time_party_reports() {
    const auto start = std::chrono::steady_clock::now();
    // QV_BENCH_PARTY_INVOICES sets another number of invoices (payments in
    // proportion); the large book is 200000.
    qv::bench::PartyBookSize full;
    if (const char* n = std::getenv("QV_BENCH_PARTY_INVOICES")) {
        full.invoices = std::atoi(n);
        full.payments = full.invoices / 10 * 7;
    }
    auto books = qv::bench::build_party_books(full, "full");
    std::fprintf(stderr, "party books: %d invoices, built in %.1f s\n", full.invoices,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const std::string today = qv::dates::local_today();
    const std::string year = R"("startDate":"2025-01-01","endDate":"2025-12-31")";
    const std::vector<std::pair<const char*, std::string>> calls = {
        {"get_accounts_receivable_aging", R"({"asOfDate":")" + today + R"("})"},
        {"get_accounts_receivable_aging", R"({"asOfDate":"2023-12-16"})"},
        {"get_accounts_payable_aging", R"({"asOfDate":")" + today + R"("})"},
        {"get_income_by_customer", "{" + year + "}"},
        {"get_income_by_customer", "{" + year + R"(,"basis":"cash"})"},
        {"get_expense_by_vendor", "{" + year + "}"},
        {"get_expense_by_vendor", "{" + year + R"(,"basis":"cash"})"},
        {"get_vendor_expense_transactions", R"({"vendorId":1,)" + year + "}"},
        {"get_vendor_expense_transactions", R"({"vendorId":1,)" + year + R"(,"basis":"cash"})"},
        {"get_custom_transaction_report",
         R"({"startDate":"2025-03-01","endDate":"2025-03-31","groupBy":"account"})"},
    };
    std::fprintf(stderr, "%-34s %-70s %10s %10s\n", "command", "arguments", "first ms", "warm ms");
    auto run = [](qv::lib::AppState& app, const char* name, const std::string& args) {
        const double first = party_call_ms(app, name, args);
        double warm = 1e300;
        for (int i = 0; i < 3; ++i) warm = std::min(warm, party_call_ms(app, name, args));
        std::fprintf(stderr, "%-34s %-70s %10.1f %10.1f\n", name, args.c_str(), first, warm);
    };
    for (const auto& [name, args] : calls) run(books->state, name, args);
    auto walk = [](qv::lib::AppState& app, const std::string& as_of) {
        const double first = walk_aging_ms(app, as_of);
        double warm = 1e300;
        for (int i = 0; i < 3; ++i) warm = std::min(warm, walk_aging_ms(app, as_of));
        std::fprintf(stderr, "%-34s %-70s %10.1f %10.1f\n", "receivables aging, every invoice", as_of.c_str(), first,
                     warm);
    };
    walk(books->state, today);
    walk(books->state, "2023-12-16");
    books.reset();
    qv::bench::PartyBookSize half;
    half.invoices = 50'000;
    half.payments = 35'000;
    auto smaller = qv::bench::build_party_books(half, "half");
    std::fprintf(stderr, "party books: 50,000 invoices\n");
    run(smaller->state, "get_accounts_receivable_aging", R"({"asOfDate":")" + today + R"("})");
    walk(smaller->state, today);
}

double timed_ms(const std::function<bool()>& call, const char* what) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!call()) std::fprintf(stderr, "%s failed\n", what);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void print_first_and_warm(const char* what, const std::function<bool()>& call) {
    const double first = timed_ms(call, what);
    double warm = 1e300;
    for (int i = 0; i < 3; ++i) warm = std::min(warm, timed_ms(call, what));
    std::fprintf(stderr, "%-60s %10.1f %10.1f\n", what, first, warm);
}

// The dashboard through the dispatch (dated by the machine's local day, after
// the book's last year), the same figures dated in the book's last year
// through the services, and a budget of 200 items (twelve monthly periods
// over the book's accounts) with an alert on each item and one on the whole.
void time_dashboard_and_budgets() {
    auto& fx = report_fixture();
    {
        auto g = qv::db::lock_connection(*fx.state.database);
        std::string sql =
            "INSERT INTO budgets (id, name, fiscal_year, start_date, end_date, status) VALUES "
            "(9001, 'Bench plan', 2024, '2024-01-01', '2024-12-31', 'active');"
            "INSERT INTO budget_alerts (budget_id, threshold_percent) VALUES (9001, 10);";
        for (int i = 0; i < 200; ++i) {
            const int month = i % 12 + 1;
            char period[96];
            std::snprintf(period, sizeof period, "'2024-%02d-01', date('2024-%02d-01', '+1 month', '-1 day')", month,
                          month);
            sql += "INSERT INTO budget_items (budget_id, account_id, period_start, period_end, budgeted_amount) "
                   "VALUES (9001, " + std::to_string(fx.accounts[static_cast<std::size_t>(i) % fx.accounts.size()]) +
                   ", " + period + ", 1000);"
                   "INSERT INTO budget_alerts (budget_id, budget_item_id, threshold_percent) VALUES "
                   "(9001, last_insert_rowid(), 50);";
        }
        if (auto r = g->exec_batch(sql); !r)
            std::fprintf(stderr, "budget setup failed: %s\n", r.error().message.c_str());
    }
    auto command = [&](const char* name, std::string args) {
        return [&fx, name, args] { return qv::bench::call_command(fx.state, name, args).ok; };
    };
    auto& db = *fx.state.database;
    std::fprintf(stderr, "%-60s %10s %10s\n", "dashboard and budgets", "first ms", "warm ms");
    print_first_and_warm("get_dashboard_data accrual", command("get_dashboard_data", "{}"));
    print_first_and_warm("get_dashboard_chart_data accrual", command("get_dashboard_chart_data", "{}"));
    print_first_and_warm("get_dashboard_data cash", command("get_dashboard_data", R"({"basis":"cash"})"));
    print_first_and_warm("get_dashboard_chart_data cash", command("get_dashboard_chart_data", R"({"basis":"cash"})"));
    auto data_dated = [&db](bool cash) {
        return [&db, cash] { return qv::ledger::load_dashboard_data(db, cash, "2024-12-15").stats.total_customers >= 0; };
    };
    auto chart_dated = [&db](bool cash) {
        return [&db, cash] { return qv::ledger::compute_dashboard_chart(db, cash, "2024-12-15").has_value(); };
    };
    print_first_and_warm("dashboard data accrual, dated 2024-12-15", data_dated(false));
    print_first_and_warm("dashboard chart accrual, dated 2024-12-15", chart_dated(false));
    print_first_and_warm("dashboard data cash, dated 2024-12-15", data_dated(true));
    print_first_and_warm("dashboard chart cash, dated 2024-12-15", chart_dated(true));
    print_first_and_warm("refresh_budget_actuals (200 items)",
                         command("refresh_budget_actuals", R"({"budgetId":9001})"));
    print_first_and_warm("get_triggered_alerts (201 alerts)", command("get_triggered_alerts", "{}"));
    print_first_and_warm("get_budget_vs_actual (200 items)", command("get_budget_vs_actual", R"({"budgetId":9001})"));
    // Every budget read brings its figures current with the books first.
    print_first_and_warm("get_budget_with_items (200 items)", command("get_budget_with_items", R"({"id":9001})"));
    print_first_and_warm("get_budgets (the list)", command("get_budgets", "{}"));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // QV_BENCH_STATEMENTS_ONLY: only the financial statements on the ledger book.
    const bool statements_only = std::getenv("QV_BENCH_STATEMENTS_ONLY") != nullptr;
    if (!statements_only) time_party_reports();
    // QV_BENCH_PARTY_ONLY: the party reports' figures without the ledger book.
    if (std::getenv("QV_BENCH_PARTY_ONLY")) return 0;
    const auto start = std::chrono::steady_clock::now();
    (void)report_fixture();
    std::fprintf(stderr, "fixture: %lld lines, built in %.1f s\n", static_cast<long long>(report_fixture().lines),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    time_statements();
    if (statements_only) {
        delete &report_fixture();
        return 0;
    }
    time_dashboard_and_budgets();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &report_fixture();
    return 0;
}
