// Projects and time on a busy company: 2,000 projects, 300 employees and
// 1,000,000 time entries over five years (2021-2025). Measures, through the
// dispatch, the project list (its totals group every entry on each read), the
// entries of one project and of one employee for a month (pages of 100), the
// totals of one project and of a whole year, and stopping a timer (the timer
// is started outside the timed part). Median of 5 repetitions.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/bench_statistics.hpp"

namespace {

// Built once by fixture() and shared by the benchmarks below, so rows written by one are there for
// those that run after it.
struct TimeTrackingFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
};

TimeTrackingFixture& fixture() {
    // The static's initializer runs on the first call only; later calls return the same object. It
    // is never deleted, so the state outlives every benchmark.
    static TimeTrackingFixture* f = [] {
        auto* fx = new TimeTrackingFixture;
        // The process id in the name keeps two runs at the same time in separate folders.
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-time-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        // Customers, employees and projects go in before the entries, whose formulas count on ids
        // running from 1 in insertion order.
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        qv::bench::fixture_check(
            c.exec_batch("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                         "INSERT INTO customers (company_name) SELECT 'Customer ' || i FROM n")
                .has_value(),
            "customers");
        qv::bench::fixture_check(
            c.exec_batch("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                         "INSERT INTO employees (employee_number, first_name, last_name, pay_rate) "
                         "SELECT 'E-' || i, 'First' || i, 'Last' || i, 25 FROM n")
                .has_value(),
            "employees");
        // Project 777, for example, gets customer 1 + 777 % 50 = 28, is active (777 % 10 = 7) and
        // has the rate 60 + 777 % 40 = 77. Every fourth project has no rate.
        qv::bench::fixture_check(
            c.exec_batch("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                         "INSERT INTO projects (customer_id, name, status, hourly_rate) "
                         "SELECT 1 + i % 50, printf('Project %04d', i), CASE WHEN i % 10 = 0 THEN 'completed' "
                         "ELSE 'active' END, CASE WHEN i % 4 = 0 THEN NULL ELSE 60 + i % 40 END FROM n")
                .has_value(),
            "projects");
        // The customer expression repeats the project's own formula, so an entry's customer
        // matches its project's. For i = 776: project 777, customer 28, employee 1 + 110 = 111,
        // 2023-02-16, 325 minutes, billable, rate 66. The 1826 day offsets run from 2021-01-01 to
        // 2025-12-31, leap day included. Changing a modulus here changes how many rows the filters
        // below match.
        qv::bench::fixture_check(
            c.exec_batch("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
                         "INSERT INTO time_entries (project_id, customer_id, employee_id, entry_date, "
                         "duration_minutes, description, is_billable, hourly_rate) "
                         "SELECT 1 + i % 2000, 1 + (1 + i % 2000) % 50, 1 + (i / 7) % 300, "
                         "date('2021-01-01', '+' || (i % 1826) || ' days'), 15 + i % 466, 'Work', "
                         "CASE WHEN i % 5 = 0 THEN 0 ELSE 1 END, CASE WHEN i % 3 = 0 THEN NULL ELSE 40 + i % 30 END "
                         "FROM n")
                .has_value(),
            "time entries");
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

void run_time_call(benchmark::State& state, const std::string& name, const std::string& args) {
    // fixture() is evaluated as an argument, so the first call builds the books before
    // time_command starts.
    qv::bench::time_command(state, fixture().state, name, args);
}

void BM_ProjectsAll(benchmark::State& s) { run_time_call(s, "get_projects", R"({"filter":{}})"); }
// Each project has 1,000,000 / 2000 = 500 entries, so a page of 100 is a fifth of them.
void BM_EntriesOfOneProject(benchmark::State& s) {
    run_time_call(s, "get_time_entries", R"({"filter":{"project_id":777,"per_page":100}})");
}
// An employee gets 7 entries in every 2,100, about 3,333 in all, which averages some 57 for 31
// days.
void BM_EntriesOfOneEmployeeMonth(benchmark::State& s) {
    run_time_call(s, "get_time_entries",
                  R"({"filter":{"employee_id":123,"date_from":"2024-05-01","date_to":"2024-05-31","per_page":100}})");
}
// Project 777 holds the entries i = 776 + 2000k. All are billable, since i % 5 is 1 for each,
// while every third has no rate of its own.
void BM_TotalsOfOneProject(benchmark::State& s) {
    run_time_call(s, "get_time_entry_totals", R"({"filter":{"project_id":777}})");
}
// A day holds 547 or 548 entries, so the 366 days of 2024 match about 200,000.
void BM_TotalsOfOneYear(benchmark::State& s) {
    run_time_call(s, "get_time_entry_totals", R"({"filter":{"date_from":"2024-01-01","date_to":"2024-12-31"}})");
}
void BM_StopTimer(benchmark::State& s) {
    auto& app = fixture().state;
    for (auto _ : s) {
        s.PauseTiming();
        auto started = qv::bench::call_command(
            app, "start_timer", R"({"timer":{"project_id":42,"employee_id":7,"started_at":""}})");
        if (!started.ok) {
            s.SkipWithError(started.body.c_str());
            return;
        }
        s.ResumeTiming();
        // The body of the start answer is spliced in as the bare id, so it must be a plain JSON
        // number.
        auto stopped = qv::bench::call_command(app, "stop_timer", R"({"timerId":)" + started.body + "}");
        if (!stopped.ok) {
            s.SkipWithError(stopped.body.c_str());
            return;
        }
    }
}

// Prints the mean, median and spread of the five repetitions, not each one.
#define QV_TIME_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
QV_TIME_BENCH(BM_ProjectsAll);
QV_TIME_BENCH(BM_EntriesOfOneProject);
QV_TIME_BENCH(BM_EntriesOfOneEmployeeMonth);
QV_TIME_BENCH(BM_TotalsOfOneProject);
QV_TIME_BENCH(BM_TotalsOfOneYear);
// Registered last, so in the default order the timers it adds come after the reads above.
QV_TIME_BENCH(BM_StopTimer);

}  // namespace

int main(int argc, char** argv) {
    return qv::bench::run_with_fixture(argc, argv, [] { return fixture().dir; });
}
