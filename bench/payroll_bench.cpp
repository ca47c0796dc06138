// Employees on a company that pays many people: 5,000 employees, each with two
// pay lines and 20 time-off ledger rows. Measures, through the dispatch, the
// whole employee list, a page of 50 active employees, one employee with its
// pay lines, creating an employee whose SSN and bank numbers are sealed
// (encryption on, password held: the key is derived once and then reused, see
// the "derivations" counter), and changing an employee's vacation balance.
// Shared with the later payroll benchmarks. Median of 5 repetitions.
//
// A year of pay runs (support/pay_year_fixture.hpp): 500 employees paid on 26
// biweekly runs through the dispatch, each run created (500 paychecks), its
// 100 split paychecks saved, approved and processed. BM_PayYear runs the year
// once and reports create and process times of the 1st, 13th and 26th runs
// (year-to-date sums grow), one paycheck recomputed on the 26th run, and the
// year's wall time; the benchmarks after it read the year's books: one
// 500-paycheck run, the run list whole and by pages of 100, one employee's
// year-to-date gross, and the journal builder's reads of one run.
//
// Paychecks after the year (BM_PaychecksAfterRun26, once): the payroll
// checking account gets 20,000 used check numbers (paychecks of the earlier
// runs, reissues, 5,000 bill-payment checks, 5,000 register checks); then the
// next check number, printing all 500 paychecks of the 26th run to bytes
// (numbering, 500 check lines split off the net-pay line, 500 stored copies;
// time and bytes), one paycheck's PDF (a stored copy, no rendering), one
// paycheck's stub figures, and voiding one paycheck and then the run.
//
// Year figures after the year (before the voids above; set up once): 100 of
// the 500 employees get 2026 opening balances, 20 get local taxes on every
// paycheck, all but 50 a workers' compensation class of 10, 50 carry two
// wage allocations on every paycheck, the company gets 200,000 time entries
// and some tax payments. Times the W-2 figures, the liability summary, the
// annual return, withholdings owed, the workers' compensation report, the
// prevailing-wage report and the first page of one employee's time entries;
// "statements" counts the SQL statements each one runs (fixed, not per paycheck).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/payroll/payroll_item_store.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "services/banking/check_numbers.hpp"
#include "services/payroll/paycheck_service.hpp"
#include "services/payroll/paycheck_stub.hpp"
#include "services/payroll/payroll_journal.hpp"
#include "services/payroll/payroll_void_service.hpp"
#include "services/payroll/prevailing_wage.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll/w2_figures.hpp"
#include "services/payroll/withholdings_owed.hpp"
#include "services/payroll/workers_comp.hpp"
#include "services/projects/time_entries.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/pay_year_fixture.hpp"
#include "util/dates.hpp"
#include "support/bench_statistics.hpp"

namespace {

// Two sets of books feed these benchmarks: the employees built by fixture() below, and the pay
// year of pay_year_fixture(). The order of registration is part of the program. BM_PayYear fills
// the second books and leaves its last run in g_last_run, which the readers after it need; the
// year figures then add their own rows once, and BM_PaychecksAfterRun26 goes last because it voids
// that run. Some cases go through the dispatch and others call a service or repository directly, a
// few of them counting SQL statements with SQLite's trace hook.
constexpr int kEmployees = 5'000;

struct PayrollFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    // The employee at i = 2500, the middle of the list: E-2500, First75 (2500 % 97), Last2500, pay
    // rate 52500, active. BM_UpdateVacationBalance spells out these same values, so a change to
    // the loop below must be made there too.
    std::int64_t sample_employee = 0;
};


// Built on the first call and shared by every later one. main makes that first call before any
// benchmark runs, so the building isn't counted in a benchmark's time.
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
        // One transaction for 5,000 employees, 10,000 pay lines and 100,000 time-off rows; a
        // commit for each insert would make the setup far slower.
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        // The ids are given outright because the inserts below name them: class 1 for the
        // employee, 2 and 3 for the two pay lines.
        qv::bench::fixture_check(c.exec_batch("INSERT INTO classes (id, name) VALUES (1, 'A'), (2, 'B'), (3, 'C')").has_value(), "classes");
        for (int i = 0; i < kEmployees; ++i) {
            // Every fifth employee (i = 4, 9, 14, ...) is inactive, 1,000 in all, so that a filter
            // on active ones has rows to pass over.
            qv::bench::fixture_check(c.execute("INSERT INTO employees (employee_number, first_name, last_name, email, pay_rate, "
                            "is_active, pto_balance, class_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 40, 1)",
                            "E-" + std::to_string(i), "First" + std::to_string(i % 97),
                            "Last" + std::to_string(i), "e" + std::to_string(i) + "@example.com", 50000.0 + i,
                            i % 5 == 4 ? 0 : 1)
                      .has_value(),
                  "employee");
            // Kept before the pay lines and time-off rows go in, since each of those inserts
            // changes last_insert_rowid.
            const std::int64_t id = c.last_insert_rowid();
            if (i == kEmployees / 2) fx->sample_employee = id;
            for (int k = 0; k < 2; ++k)
                qv::bench::fixture_check(c.execute("INSERT INTO employee_pay_lines (employee_id, class_id, sort_order) VALUES (?1, ?2, ?3)",
                                id, std::int64_t{2 + k}, std::int64_t{k})
                          .has_value(),
                      "pay line");
            // Even k gives vacation and odd k sick leave, ten rows of each for an employee.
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
        // create_employee carries no password in its arguments, so the session has to hold one
        // before BM_CreateSealedEmployee runs.
        fx->state.session_key.set("bench password");
        // Comes after the commit, when all the rows are in place.
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

// For commands on the 5,000-employee books; pay_year_call does the same on the year's books.
void run_call(benchmark::State& state, const std::string& name, const std::string& args) {
    qv::bench::time_command(state, fixture().state, name, args);
}

void BM_EmployeesAll(benchmark::State& s) { run_call(s, "get_employees", R"({"filter":{}})"); }
// Pages through the 4,000 active employees; with no page number given, the command's own default
// applies.
void BM_EmployeesActivePage(benchmark::State& s) {
    run_call(s, "get_employees", R"({"filter":{"is_active":true,"per_page":50}})");
}
void BM_EmployeeWithPayLines(benchmark::State& s) {
    run_call(s, "get_employee", R"({"id":)" + std::to_string(fixture().sample_employee) + "}");
}
// Each iteration leaves one more employee in the shared books, so the benchmarks that read the
// list are registered ahead of this one.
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
    // This is the session's running total, not the count of one repetition. A figure that stays at
    // 1 means the key was reused; one that grows with the iterations means it was derived again
    // for each call.
    s.counters["derivations"] = static_cast<double>(fixture().state.session_key.derivation_count());
}
// The balance goes 41, 42, ... 49, 40, 41, so each call stores another value than the one before
// it. The counter is static to carry this over from one repetition to the next.
void BM_UpdateVacationBalance(benchmark::State& s) {
    static int n = 0;
    const std::string id = std::to_string(fixture().sample_employee);
    for (auto _ : s) {
        // The other fields repeat what the fixture stored for this employee, which leaves the
        // balance as the one of them that changes.
        auto r = qv::bench::call_command(fixture().state, "update_employee",
                                         R"({"employee":{"id":)" + id +
                                             R"(,"employee_number":"E-2500","first_name":"First75","last_name":)"
                                             R"("Last2500","pay_rate":52500,"class_id":1,"pto_balance":)" +
                                             std::to_string(40 + (++n % 10)) + "}}");
        if (!r.ok) s.SkipWithError(r.body.c_str());
    }
}

// The year's last run, for the readers below.
std::int64_t g_last_run = 0;

// The steady clock isn't moved by changes to the system time, and the double keeps fractions of a
// millisecond.
double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The id of a reply that starts {"id":N,...
std::int64_t reply_id(const std::string& body) { return std::stoll(body.substr(6, body.find(',') - 6)); }

// Aborts on a refusal, because the year-to-date sums of each run build on the runs before it and a
// gap would falsify the later figures.
qv::lib::CommandReply year_call(const std::string& name, const std::string& args) {
    auto r = qv::bench::call_command(qv::bench::pay_year_fixture().state, name, args);
    if (!r.ok) {
        std::fprintf(stderr, "%s refused: %s\n", name.c_str(), r.body.c_str());
        std::abort();
    }
    return r;
}

// Must run once only: a second pass would ask for the same 26 periods again. The benchmark's own
// time covers the whole year, so the single steps are timed by hand and reported as counters.
void BM_PayYear(benchmark::State& s) {
    auto& fx = qv::bench::pay_year_fixture();
    for (auto _ : s) {
        const auto year_start = std::chrono::steady_clock::now();
        // Run 26 is paid 25 * 14 = 350 days later, on 2026-12-25, so all the runs fall in one tax
        // year and the sums are not reset on the way.
        auto pay_date = *qv::dates::parse_civil_date("2026-01-09");
        for (int run = 1; run <= 26; ++run, pay_date = *qv::dates::add_days(pay_date, 14)) {
            const std::string date = qv::dates::format_civil_date(pay_date);
            // Thirteen days back makes a period of 14 days with both ends counted, and leaves no
            // gap: the first runs from 2025-12-27 to 2026-01-09, the second starts on 2026-01-10.
            const std::string start = qv::dates::format_civil_date(*qv::dates::add_days(pay_date, -13));
            auto t = std::chrono::steady_clock::now();
            const auto created = year_call("create_pay_run", R"({"payPeriodStart":")" + start +
                                                                 R"(","payPeriodEnd":")" + date + R"(","payDate":")" +
                                                                 date + R"("})");
            // Taken before the reply is read, so the parsing isn't counted.
            const double create_ms = ms_since(t);
            const std::int64_t id = reply_id(created.body);
            // The splits are saved by paycheck id, which is looked up here from the run. The lock
            // ends with the block, before the next commands.
            std::vector<std::pair<std::int64_t, std::int64_t>> items;  // (employee, paycheck)
            {
                auto g = qv::db::lock_connection(*fx.state.database);
                auto rows = g->query_all(
                    "SELECT employee_id, id FROM payroll_items WHERE pay_run_id = ?1",
                    [](const qv::db::Stmt& st) {
                        return qv::DbResult<std::pair<std::int64_t, std::int64_t>>(
                            std::pair{st.get_int64(0), st.get_int64(1)});
                    },
                    id);
                qv::bench::fixture_check(rows.has_value(), "paychecks of the run");
                items = *rows;
            }
            // binary_search needs split_employees in ascending order; in any other order it would
            // miss some employees without an error. The splits count towards the year's time but
            // not towards the create or process times.
            for (const auto& [employee, item] : items)
                if (std::binary_search(fx.split_employees.begin(), fx.split_employees.end(), employee))
                    year_call("save_payroll_item_splits", R"({"payrollItemId":)" + std::to_string(item) +
                                                              R"(,"splits":[{"class_id":1,"hours":50},)"
                                                              R"({"class_id":2,"hours":30.5}]})");
            // Done while the run is not yet approved. Overtime goes from 0 to 4 hours so that each
            // call has new input to compute, and the paycheck keeps the last call's 4 hours when
            // the run is processed.
            if (run == 26) {
                std::vector<double> times;
                for (int k = 0; k < 5; ++k) {
                    t = std::chrono::steady_clock::now();
                    year_call("update_payroll_item",
                              R"({"payRunId":)" + std::to_string(id) + R"(,"employeeId":)" +
                                  std::to_string(fx.sample_employee) +
                                  R"(,"input":{"regular_hours":80,"overtime_hours":)" + std::to_string(k) +
                                  R"(,"bonus":150,"commission":0,"reimbursements":20,"ytd_gross_wages":0}})");
                    times.push_back(ms_since(t));
                }
                std::sort(times.begin(), times.end());
                // The middle one of five sorted times, so a single slow call doesn't move the
                // figure.
                s.counters["update_item_ms_run26"] = times[2];
            }
            year_call("approve_pay_run", R"({"id":)" + std::to_string(id) + "}");
            // The clock starts again here to leave the approval out of the process time.
            t = std::chrono::steady_clock::now();
            year_call("process_pay_run", R"({"id":)" + std::to_string(id) + "}");
            const double process_ms = ms_since(t);
            if (run == 1 || run == 13 || run == 26) {
                s.counters["create_ms_run" + std::to_string(run)] = create_ms;
                s.counters["process_ms_run" + std::to_string(run)] = process_ms;
            }
            // Overwritten by each run, so it ends as the 26th run's id. Until this benchmark has
            // run it is 0, so a filter that picks one of the readers of g_last_run has to pick
            // BM_PayYear as well.
            g_last_run = id;
        }
        // Includes the splits, the approvals and the five recomputations of run 26, so it is more
        // than the create and process times added up.
        s.counters["year_s"] = ms_since(year_start) / 1000.0;
    }
}

void pay_year_call(benchmark::State& s, const std::string& name, const std::string& args) {
    qv::bench::time_command(s, qv::bench::pay_year_fixture().state, name, args);
}
void BM_PayRunOf500(benchmark::State& s) {
    pay_year_call(s, "get_pay_run", R"({"id":)" + std::to_string(g_last_run) + "}");
}
void BM_PayRunsAll(benchmark::State& s) { pay_year_call(s, "get_pay_runs", R"({"filter":{}})"); }
// A page of 100 has room for all 26 runs of the year; the difference from BM_PayRunsAll is in
// asking for a page.
void BM_PayRunsPage100(benchmark::State& s) { pay_year_call(s, "get_pay_runs", R"({"filter":{"per_page":100}})"); }
// Calls the repository without the dispatch, which is why it is reported in microseconds.
// DoNotOptimize keeps the compiler from dropping a result that the loop doesn't otherwise use.
void BM_YtdGrossAtYearEnd(benchmark::State& s) {
    auto& fx = qv::bench::pay_year_fixture();
    double v = 0;
    for (auto _ : s) {
        v = qv::repo::ytd_gross_wages_of(*fx.state.database, fx.sample_employee, "2026");
        benchmark::DoNotOptimize(v);
    }
    s.counters["ytd_gross"] = v;
}

// Statements of the journal builder that read the run's facts (classes,
// splits, local taxes), counted with SQLite's statement trace.
int g_run_reads = 0;
// For SQLITE_TRACE_STMT the third argument is the statement about to run. sqlite3_sql gives its
// text with the placeholders still in it, which is enough to look for table names.
int count_run_reads(unsigned, void*, void* stmt, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    const std::string text = sql ? sql : "";
    // A statement that names several of these tables counts once. Employees are matched only right
    // after FROM, so a query that merely joins them is not counted for that.
    if (text.find("FROM employees") != std::string::npos || text.find("payroll_item_splits") != std::string::npos ||
        text.find("payroll_local_taxes") != std::string::npos)
        ++g_run_reads;
    return 0;
}

// Each iteration builds the journal twice, once for the run as loaded and once for a copy without
// its posting version, so the time reported is that of both builds together.
void BM_PayrollJournalOf500(benchmark::State& s) {
    auto& db = *qv::bench::pay_year_fixture().state.database;
    auto run = qv::repo::load_pay_run(db, g_last_run);
    qv::bench::fixture_check(run.has_value(), "load the last run");
    // These point into run->items, which must stay unchanged while they are used. Both builds get
    // the same paychecks; only the run passed beside them differs.
    std::vector<const qv::models::PayrollItem*> items;
    for (const auto& i : run->items) items.push_back(&i);
    auto legacy = *run;
    legacy.posting_version.reset();  // class mode reads the employees' classes instead of the splits
    int most = 0;
    std::size_t lines = 0;
    for (auto _ : s) {
        for (const auto* r : {&*run, &legacy}) {
            // Held over the whole build, so that no other user of the connection adds to the
            // count.
            auto g = qv::db::lock_connection(db);
            g_run_reads = 0;
            sqlite3_trace_v2(g->raw(), SQLITE_TRACE_STMT, &count_run_reads, nullptr);
            auto built = qv::payroll::build_payroll_journal_lines(db, *r, items);
            // The hook is taken off before the result is looked at, so the early return below
            // can't leave it on the connection.
            sqlite3_trace_v2(g->raw(), 0, nullptr, nullptr);
            if (!built) {
                s.SkipWithError(built.error().message().c_str());
                return;
            }
            lines = built->size();
            // Keeps the highest count of any single build, since g_run_reads starts from 0 for
            // each.
            most = std::max(most, g_run_reads);
        }
    }
    s.counters["run_reads_max"] = most;
    s.counters["lines"] = static_cast<double>(lines);
}


// Passes the SQL itself as the label of the check, so a failed setup step can be told from the
// others.
void paychecks_bench_sql(qv::db::Connection& c, const std::string& sql) {
    qv::bench::fixture_check(c.exec_batch(sql).has_value(), sql.c_str());
}

// The year's figures need opening balances, local taxes, classes, allocations,
// time entries and payments beside the 26 runs; added once, in one transaction.
std::int64_t year_figures_setup(qv::db::Database& db) {
    // A static's initializer runs once, so the first benchmark to call this adds the rows and the
    // later ones just get the sample employee's id.
    static const std::int64_t sample = [&db] {
        auto g = qv::db::lock_connection(db);
        auto& c = g.conn();
        paychecks_bench_sql(c, "BEGIN");
        // The taxes fit the wages: 124 is 6.2% of 2,000 for social security and 29 is 1.45% for
        // Medicare.
        paychecks_bench_sql(c, "INSERT INTO prior_payroll (employee_id, tax_year, as_of, gross_wages, box1_wages, "
                               "federal_tax, ss_taxable_wages, employee_ss_tax, medicare_taxable_wages, "
                               "employee_medicare_tax) SELECT id, 2026, '2026-01-05', 2000, 2000, 200, 2000, 124, "
                               "2000, 29 FROM employees ORDER BY id LIMIT 100");
        paychecks_bench_sql(c, "INSERT INTO local_tax_definitions (name, default_rate) VALUES ('Bench City', 0.01)");
        // MAX(id) is the definition inserted just before. The employees are taken from the end of
        // the list, away from the 100 with opening balances, and each of their paychecks gets 1%
        // of its gross: 2,000.00 gives 20.00.
        paychecks_bench_sql(c, "INSERT INTO payroll_local_taxes (payroll_item_id, local_tax_id, taxable_wages, "
                               "tax_amount, is_employer_paid) SELECT pi.id, (SELECT MAX(id) FROM "
                               "local_tax_definitions), pi.gross_pay, round(pi.gross_pay * 0.01, 2), 0 FROM "
                               "payroll_items pi WHERE pi.employee_id IN (SELECT id FROM employees ORDER BY id "
                               "DESC LIMIT 20)");
        // Codes 8800 to 8809, with rates rising from 0.50 to 2.75.
        for (int k = 0; k < 10; ++k)
            qv::bench::fixture_check(c.execute("INSERT INTO workers_comp_classes (code, description, rate_per_100) "
                                               "VALUES (?1, 'Bench class', ?2)",
                                               std::to_string(8800 + k), 0.5 + k * 0.25)
                                         .has_value(),
                                     "class");
        // Picks a class by the last digit of the employee's id, counting up from the smallest
        // class id. This holds only while the ten classes have consecutive ids starting there.
        paychecks_bench_sql(c, "INSERT INTO employee_workers_comp (employee_id, class_id) SELECT id, (SELECT MIN(id) "
                               "FROM workers_comp_classes) + id % 10 FROM employees ORDER BY id LIMIT 450");
        paychecks_bench_sql(c, "INSERT INTO projects (name) VALUES ('Bridge'), ('School')");
        // The join with projects has no condition, so each paycheck of the first 50 employees gets
        // one allocation for every project. The parity of the project's id decides whether its
        // pension is paid as cash.
        paychecks_bench_sql(c, "INSERT INTO payroll_wage_allocations (payroll_item_id, project_id, hours, rate, "
                               "base_rate, health_welfare_rate, pension_rate, pension_as_cash, work_state) SELECT "
                               "pi.id, p.id, 40, 30, 32, 5.5, 3.25, p.id % 2, 'CA' FROM payroll_items pi, projects p "
                               "WHERE pi.employee_id IN (SELECT id FROM employees ORDER BY id LIMIT 50)");
        // Entry i goes to employee i % 500, which gives each one 400 entries and relies on
        // consecutive employee ids. The dates run over 700 days, from 2025-01-01 to 2026-12-01,
        // but since steps of 500 repeat after seven in a cycle of 700, one employee's entries fall
        // on just seven dates with many entries each.
        paychecks_bench_sql(c, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199999) "
                               "INSERT INTO time_entries (employee_id, project_id, entry_date, duration_minutes, "
                               "description) SELECT (SELECT MIN(id) FROM employees) + i % 500, "
                               "(SELECT MIN(id) FROM projects) + i % 2, date('2025-01-01', '+' || (i % 700) || "
                               "' days'), 60 + i % 120, 'Bench entry' FROM n");
        // Four tax types in twelve months, 48 payments. Each period ends on the 28th, a day that
        // every month has.
        for (const char* type : {"federal_941", "retirement_plan", "health_insurance", "hsa"})
            for (int m = 1; m <= 12; ++m)
                qv::bench::fixture_check(
                    c.execute("INSERT INTO tax_payments (tax_type, payment_date, amount, period_start, period_end) "
                              "VALUES (?1, printf('2026-%02d-15', ?2), 1000, printf('2026-%02d-01', ?2), "
                              "printf('2026-%02d-28', ?2))",
                              type, std::int64_t{m})
                        .has_value(),
                    "tax payment");
        paychecks_bench_sql(c, "COMMIT");
        // An offset of 250 lands inside the 500 employees who were given time entries, as long as
        // their ids are consecutive.
        auto e = c.query_row("SELECT MIN(id) + 250 FROM employees", [](const qv::db::Stmt& st) {
            return qv::DbResult<std::int64_t>(st.get_int64(0));
        });
        qv::bench::fixture_check(e.has_value(), "sample employee");
        return *e;
    }();
    return sample;
}

// SQL statements started on the connection while counting.
int g_statements = 0;
// Takes every statement, unlike count_run_reads, because the figures here are meant to show the
// whole number of queries behind one report.
int count_statements(unsigned, void*, void*, void*) {
    ++g_statements;
    return 0;
}

// Times `read` (which must succeed) and reports the statements of its last call.
template <class F>
void year_figure(benchmark::State& s, F&& read) {
    auto& db = *qv::bench::pay_year_fixture().state.database;
    // Called before the loop, so the first figure to run doesn't count the setup in its time.
    year_figures_setup(db);
    for (auto _ : s) {
        auto g = qv::db::lock_connection(db);
        // Set back for each iteration, so the counter after the loop is that of one call and
        // doesn't grow with the number of iterations. The lock keeps other users of the connection
        // out of it.
        g_statements = 0;
        sqlite3_trace_v2(g->raw(), SQLITE_TRACE_STMT, &count_statements, nullptr);
        const std::size_t rows = read(db);
        sqlite3_trace_v2(g->raw(), 0, nullptr, nullptr);
        s.counters["rows"] = static_cast<double>(rows);
    }
    s.counters["statements"] = g_statements;
}

template <class R>
std::size_t checked(const R& r, const char* what) {
    // Comes before any caller reads the value, since a failed result has none. The 1 returned
    // serves as the row count of figures that are a single summary; callers with a list ignore it
    // and return the list's size.
    qv::bench::fixture_check(r.has_value(), what);
    return 1;
}

void BM_W2Year(benchmark::State& s) {
    year_figure(s, [](qv::db::Database& db) {
        auto r = qv::payroll::build_w2_data(db, 2026, nullptr);
        checked(r, "w2");
        return r->employees.size();
    });
}
void BM_TaxLiabilityYear(benchmark::State& s) {
    year_figure(s, [](qv::db::Database& db) {
        return checked(qv::payroll::compute_tax_liability_summary(db, 2026), "liability");
    });
}
void BM_Form94xYear(benchmark::State& s) {
    year_figure(s, [](qv::db::Database& db) { return checked(qv::payroll::compute_form_94x(db, 2026), "94x"); });
}
void BM_WithholdingsOwedYear(benchmark::State& s) {
    year_figure(s, [](qv::db::Database& db) {
        auto r = qv::payroll::withholdings_owed(db, "2026-01-01", "2026-12-31");
        checked(r, "withholdings owed");
        return r->size();
    });
}
void BM_WorkersCompYear(benchmark::State& s) {
    year_figure(s, [](qv::db::Database& db) {
        auto r = qv::payroll::build_workers_comp_report(db, "2026-01-01", "2026-12-31", false);
        checked(r, "workers comp");
        return r->lines.size();
    });
}
void BM_PrevailingWageYear(benchmark::State& s) {
    year_figure(s, [](qv::db::Database& db) {
        auto r = qv::payroll::build_prevailing_wage_report(db, "2026-01-01", "2026-12-31");
        checked(r, "prevailing wage");
        return r->employees.size();
    });
}
// Asks for the setup itself because it needs the sample employee's id; the second call inside
// year_figure then adds nothing. That employee has 400 entries, enough to fill the page of 50.
void BM_TimeEntriesOfOneEmployee(benchmark::State& s) {
    auto& db = *qv::bench::pay_year_fixture().state.database;
    const std::int64_t employee = year_figures_setup(db);
    year_figure(s, [employee](qv::db::Database& d) {
        qv::models::TimeEntryFilter f;
        f.employee_id = employee;
        f.page = 1;
        f.per_page = 50;
        auto r = qv::projects::list_time_entries(d, f);
        checked(r, "time entries");
        return r->size();
    });
}

// The payroll checking account with 20,000 used numbers, all below 100000.
std::int64_t paychecks_bench_bank(qv::db::Database& db) {
    auto g = qv::db::lock_connection(db);
    auto& c = g.conn();
    // SQLite ignores this setting inside a transaction, so it has to come before BEGIN. It lets
    // the bill payments below name bill 1 whether or not these books have such a bill.
    paychecks_bench_sql(c, "PRAGMA foreign_keys = OFF");
    paychecks_bench_sql(c, "BEGIN");
    paychecks_bench_sql(c, "INSERT INTO accounts (account_number, name, account_type_id) VALUES ('1097', "
                           "'Payroll Checking', 1)");
    paychecks_bench_sql(c, "INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Payroll "
                           "Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1097'))");
    // The id of the bank account, the latest insert; the ledger account went in before it.
    const std::int64_t bank = c.last_insert_rowid();
    // exec_batch takes SQL text without bound values, so the id is written into the statements.
    const std::string b = std::to_string(bank);
    // 9,500 paychecks of earlier runs and 500 reissued-away numbers.
    paychecks_bench_sql(c, "UPDATE payroll_items SET check_bank_account_id = " + b +
                           ", check_number = printf('%05d', id % 90000) WHERE id IN (SELECT id FROM payroll_items "
                           "WHERE pay_run_id <> " + std::to_string(g_last_run) + " ORDER BY id LIMIT 9500)");
    // The old numbers lie between 90000 and 90499, above those of the paychecks, which are an id %
    // 90000 padded to five digits (id 123 gives 00123). The new number is the one the paycheck has
    // now.
    paychecks_bench_sql(c, "INSERT INTO paycheck_reissues (payroll_item_id, bank_account_id, old_check_number, "
                           "new_check_number, reissued_on) SELECT id, " + b + ", printf('%05d', 90000 + id % 500), "
                           "check_number, '2026-06-01' FROM payroll_items WHERE check_bank_account_id = " + b +
                           " LIMIT 500");
    // The bill payments run from 91000 to 95999 and the register checks from 92000 to 96999, so
    // 96999 is the highest number the account has used.
    for (int i = 0; i < 5000; ++i) {
        qv::bench::fixture_check(c.execute("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, "
                                           "reference_number, bank_account_id) VALUES (1, '2026-05-01', 10, 'check', "
                                           "?1, ?2)",
                                           std::to_string(91000 + i), bank)
                                     .has_value(),
                                 "bill payment");
        // A register check is two rows: a posted journal entry that has the number in its
        // description, and a detail row that has it in a column of its own.
        qv::bench::fixture_check(c.execute("INSERT INTO journal_entries (entry_number, entry_date, description, "
                                           "source_type, source_id, is_posted) VALUES (?1, '2026-05-01', ?2, "
                                           "'bank_register', ?3, 1)",
                                           "BR-" + std::to_string(i), "Check #" + std::to_string(92000 + i) + " to Bench",
                                           bank)
                                     .has_value(),
                                 "register check");
        // last_insert_rowid must still be that of the journal entry here, so no other insert may
        // come between the two.
        qv::bench::fixture_check(c.execute("INSERT INTO bank_register_details (journal_entry_id, bank_account_id, "
                                           "entry_type, check_number) VALUES (?1, ?2, 'check', ?3)",
                                           c.last_insert_rowid(), bank, std::to_string(92000 + i))
                                     .has_value(),
                                 "register detail");
    }
    paychecks_bench_sql(c, "COMMIT");
    // Turned on again after the commit, for the same reason that it was turned off before BEGIN.
    paychecks_bench_sql(c, "PRAGMA foreign_keys = ON");
    return bank;
}

// The steps depend on each other in this order: the next number starts the print, the print stores
// the copy that is read back, and the voids end the run's use. It can't be repeated on the same
// books, as a second pass would insert the bank account again and find the run void.
void BM_PaychecksAfterRun26(benchmark::State& s) {
    auto& fx = qv::bench::pay_year_fixture();
    auto& db = *fx.state.database;
    for (auto _ : s) {
        const std::int64_t bank = paychecks_bench_bank(db);
        auto t = std::chrono::steady_clock::now();
        auto next = qv::banking::next_check_number(db, bank);
        s.counters["next_check_number_ms"] = ms_since(t);
        // Two checks, because the call can fail and can also succeed without a number to offer;
        // both must hold before **next is read.
        qv::bench::fixture_check(next.has_value() && next->has_value(), "next check number");
        // Loaded once, before the print, and not again, so the stub figures further down are
        // worked out from the paychecks as they stood then.
        auto run = qv::repo::load_pay_run(db, g_last_run);
        qv::bench::fixture_check(run.has_value(), "the 26th run");
        qv::models::PrintPaychecksRequest request;
        request.pay_run_id = g_last_run;
        request.bank_account_id = bank;
        request.first_check_number = **next;
        for (const auto& i : run->items) request.employee_ids.push_back(i.employee_id);
        t = std::chrono::steady_clock::now();
        auto printed = qv::payroll::print_paychecks_to_bytes(db, request);
        s.counters["print_500_ms"] = ms_since(t);
        qv::bench::fixture_check(printed.has_value(), "print");
        s.counters["print_500_bytes"] = static_cast<double>(printed->second.size());
        t = std::chrono::steady_clock::now();
        auto copy = qv::payroll::paycheck_pdf_bytes(db, g_last_run, fx.sample_employee);
        s.counters["stored_copy_ms"] = ms_since(t);
        qv::bench::fixture_check(copy.has_value(), "stored copy");
        const qv::models::PayrollItem* item = nullptr;
        // Finds the sample employee because BM_PayYear has updated that employee's paycheck in
        // this same run.
        for (const auto& i : run->items)
            if (i.employee_id == fx.sample_employee) item = &i;
        t = std::chrono::steady_clock::now();
        auto stub = qv::payroll::paycheck_stub_figures(db, *run, *item);
        s.counters["stub_figures_ms"] = ms_since(t);
        qv::bench::fixture_check(stub.has_value(), "stub");
        t = std::chrono::steady_clock::now();
        // One paycheck is voided while the rest of the run still stands, so void_pay_run
        // afterwards meets a run with one paycheck already void.
        auto one = qv::payroll::void_paycheck(db, g_last_run, fx.sample_employee, "bench");
        s.counters["void_paycheck_ms"] = ms_since(t);
        qv::bench::fixture_check(one.has_value(), "void paycheck");
        t = std::chrono::steady_clock::now();
        auto all = qv::payroll::void_pay_run(db, g_last_run, "bench");
        s.counters["void_pay_run_ms"] = ms_since(t);
        qv::bench::fixture_check(all.has_value(), "void run");
    }
}

// Five repetitions with only the aggregates printed, the median among them; the single repetitions
// are not listed.
#define QV_PAYROLL_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
QV_PAYROLL_BENCH(BM_EmployeesAll);
QV_PAYROLL_BENCH(BM_EmployeesActivePage);
QV_PAYROLL_BENCH(BM_EmployeeWithPayLines);
QV_PAYROLL_BENCH(BM_CreateSealedEmployee);
QV_PAYROLL_BENCH(BM_UpdateVacationBalance);
// Stands before all the benchmarks that read the year's books, as they run in the order registered
// here.
BENCHMARK(BM_PayYear)->Unit(benchmark::kMillisecond)->Iterations(1);
QV_PAYROLL_BENCH(BM_PayRunOf500);
QV_PAYROLL_BENCH(BM_PayRunsAll);
QV_PAYROLL_BENCH(BM_PayRunsPage100);
BENCHMARK(BM_YtdGrossAtYearEnd)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
QV_PAYROLL_BENCH(BM_PayrollJournalOf500);
// The first of the year figures, and so the one that adds their rows. The run and journal
// benchmarks above it read the books without the extra local taxes and allocations.
QV_PAYROLL_BENCH(BM_W2Year);
QV_PAYROLL_BENCH(BM_TaxLiabilityYear);
QV_PAYROLL_BENCH(BM_Form94xYear);
QV_PAYROLL_BENCH(BM_WithholdingsOwedYear);
QV_PAYROLL_BENCH(BM_WorkersCompYear);
QV_PAYROLL_BENCH(BM_PrevailingWageYear);
QV_PAYROLL_BENCH(BM_TimeEntriesOfOneEmployee);
// Must stay last, since every figure above counts the 26th run as paid.
BENCHMARK(BM_PaychecksAfterRun26)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so anything left is a mistake and ends the
    // program before the slow setup starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto start = std::chrono::steady_clock::now();
    (void)fixture();
    // Goes to standard error, which leaves standard output to the benchmark's report.
    std::fprintf(stderr, "fixture: %d employees, built in %.1f s\n", kEmployees,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Any value keeps both directories for a look at the databases, even an empty one, since only
    // the variable's presence is tested.
    if (!std::getenv("QV_BENCH_KEEP")) {
        std::error_code ec;
        // With an error code given, a directory that can't be removed doesn't throw, and the
        // finished run still returns 0.
        std::filesystem::remove_all(fixture().dir, ec);
        std::filesystem::remove_all(qv::bench::pay_year_fixture().dir, ec);
    }
    return 0;
}
