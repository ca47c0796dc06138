// Employees on a company that pays many people: 5,000 employees, each with two
// pay lines and 20 time-off ledger rows. Measures, through the dispatch, the
// whole employee list, a page of 50 active employees, one employee with its
// pay lines, creating an employee whose SSN and bank numbers are sealed
// (encryption on, password held: the key is derived once and then reused, see
// the "derivations" counter), and changing an employee's vacation balance.
// Shared with the later payroll benchmarks. Median of 5 repetitions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/bench_fixture.hpp"

namespace {

constexpr int kEmployees = 5'000;

struct PayrollFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    std::int64_t sample_employee = 0;
};


PayrollFixture& fixture() {
    static PayrollFixture* f = [] {
        auto* fx = new PayrollFixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-payroll-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        qv::bench::fixture_check(c.exec_batch("INSERT INTO classes (id, name) VALUES (1, 'A'), (2, 'B'), (3, 'C')").has_value(), "classes");
        for (int i = 0; i < kEmployees; ++i) {
            qv::bench::fixture_check(c.execute("INSERT INTO employees (employee_number, first_name, last_name, email, pay_rate, "
                            "is_active, pto_balance, class_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 40, 1)",
                            "E-" + std::to_string(i), "First" + std::to_string(i % 97),
                            "Last" + std::to_string(i), "e" + std::to_string(i) + "@example.com", 50000.0 + i,
                            i % 5 == 4 ? 0 : 1)
                      .has_value(),
                  "employee");
            const std::int64_t id = c.last_insert_rowid();
            if (i == kEmployees / 2) fx->sample_employee = id;
            for (int k = 0; k < 2; ++k)
                qv::bench::fixture_check(c.execute("INSERT INTO employee_pay_lines (employee_id, class_id, sort_order) VALUES (?1, ?2, ?3)",
                                id, std::int64_t{2 + k}, std::int64_t{k})
                          .has_value(),
                      "pay line");
            for (int k = 0; k < 20; ++k)
                qv::bench::fixture_check(c.execute("INSERT INTO pto_ledger (employee_id, entry_date, leave_type, kind, hours, "
                                "balance_after) VALUES (?1, '2025-06-01', ?2, 'adjustment', 2, 40)",
                                id, k % 2 ? "sick" : "vacation")
                          .has_value(),
                      "pto row");
        }
        qv::bench::fixture_check(c.exec_batch("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = "
                           "'c2FsdHNhbHRzYWx0c2FsdA', key_hash = '$argon2id$stand-in' WHERE id = 1")
                  .has_value(),
              "encryption");
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        fx->state.session_key.set("bench password");
        return fx;
    }();
    return *f;
}

void run_call(benchmark::State& state, const std::string& name, const std::string& args) {
    qv::bench::time_command(state, fixture().state, name, args);
}

void BM_EmployeesAll(benchmark::State& s) { run_call(s, "get_employees", R"({"filter":{}})"); }
void BM_EmployeesActivePage(benchmark::State& s) {
    run_call(s, "get_employees", R"({"filter":{"is_active":true,"per_page":50}})");
}
void BM_EmployeeWithPayLines(benchmark::State& s) {
    run_call(s, "get_employee", R"({"id":)" + std::to_string(fixture().sample_employee) + "}");
}
void BM_CreateSealedEmployee(benchmark::State& s) {
    static int n = 0;  // runs several times; numbers stay unique
    for (auto _ : s) {
        auto r = qv::bench::call_command(
            fixture().state, "create_employee",
            R"({"employee":{"employee_number":"NEW-)" + std::to_string(++n) +
                R"(","first_name":"Bench","last_name":"Hire","pay_rate":60000,"ssn":"123-45-6789",)"
                R"("bank_routing_number":"021000021","bank_account_number":"000123456789"}})");
        if (!r.ok) s.SkipWithError(r.body.c_str());
    }
    s.counters["derivations"] = static_cast<double>(fixture().state.session_key.derivation_count());
}
void BM_UpdateVacationBalance(benchmark::State& s) {
    static int n = 0;
    const std::string id = std::to_string(fixture().sample_employee);
    for (auto _ : s) {
        auto r = qv::bench::call_command(fixture().state, "update_employee",
                                         R"({"employee":{"id":)" + id +
                                             R"(,"employee_number":"E-2500","first_name":"First75","last_name":)"
                                             R"("Last2500","pay_rate":52500,"class_id":1,"pto_balance":)" +
                                             std::to_string(40 + (++n % 10)) + "}}");
        if (!r.ok) s.SkipWithError(r.body.c_str());
    }
}

#define QV_PAYROLL_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
QV_PAYROLL_BENCH(BM_EmployeesAll);
QV_PAYROLL_BENCH(BM_EmployeesActivePage);
QV_PAYROLL_BENCH(BM_EmployeeWithPayLines);
QV_PAYROLL_BENCH(BM_CreateSealedEmployee);
QV_PAYROLL_BENCH(BM_UpdateVacationBalance);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto start = std::chrono::steady_clock::now();
    (void)fixture();
    std::fprintf(stderr, "fixture: %d employees, built in %.1f s\n", kEmployees,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!std::getenv("QV_BENCH_KEEP")) {
        std::error_code ec;
        std::filesystem::remove_all(fixture().dir, ec);
    }
    return 0;
}
