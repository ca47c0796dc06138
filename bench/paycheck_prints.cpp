// Printing paychecks: one processed biweekly run of 500 employees (names of
// several scripts among them), printed through print_paychecks_to_bytes as
// the window's print does, 50 and 500 paychecks at a time. Each recorded
// print writes the run's document and one stored copy per paycheck; the
// unrecorded one (the pages sent to a printer first) is rolled back after.
// Reports milliseconds per print, the document's bytes, the mean size of one
// stored copy and the machine's one-minute load average when it ran.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "services/payroll/paycheck_service.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"

namespace {

// Builds one company database in a temporary directory on first use, then times printing from it.
// fixture() writes the employees and a bank account with plain SQL, takes a pay run through its
// commands (create, approve, process) and prints every check once. The benchmark then calls the
// print service directly for the first 50 or all 500 employees of that run. All cases share the
// one fixture, so the copies stored by an earlier recorded print are still there when a later case
// runs.
constexpr int kEmployees = 500;

struct PrintFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    std::int64_t run = 0;
    std::int64_t bank = 0;
    // Row ids in the order of insertion. The benchmark takes its paychecks from the front, so it
    // can ask for at most kEmployees of them.
    std::vector<std::int64_t> employees;
};

// Aborts on a refusal after printing the reply, since each later step works on the run that the
// earlier one left.
qv::lib::CommandReply must_call(PrintFixture& fx, const std::string& name, const std::string& args) {
    auto r = qv::bench::call_command(fx.state, name, args);
    if (!r.ok) {
        std::fprintf(stderr, "%s refused: %s\n", name.c_str(), r.body.c_str());
        std::abort();
    }
    return r;
}

// The lambda runs on the first call alone; later calls get the same books, kept for the life of
// the process.
PrintFixture& fixture() {
    static PrintFixture* f = [] {
        auto* fx = new PrintFixture;
        // The process id in the name keeps two benchmarks running at once out of each other's
        // database.
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-paycheck-print-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        {
            auto g = qv::db::lock_connection(**db);
            auto& c = g.conn();
            // One transaction for all the rows, so that SQLite commits once and not for each of
            // the 500 inserts.
            qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
            qv::bench::fixture_check(
                c.exec_batch("UPDATE company_settings SET company_name = 'Quorvane Supply Co', address_line1 = "
                             "'1 Main St', city = 'Austin', state = 'TX', postal_code = '78701'")
                    .has_value(),
                "company");
            // First names go round every 8 employees and last names move on every 8, giving 64
            // pairs before one repeats: employee 9 is "Bob Stone", employee 64 is "Ann Lee" again.
            static const char* const firsts[] = {"Ann", "Bob", "芳", "Nguyễn Thị", "Zoë", "Jürgen", "Carmen", "健"};
            static const char* const lasts[] = {"Lee", "Stone", "王", "Hương", "Brontë", "Müller", "Peña", "株式会社"};
            for (int i = 0; i < kEmployees; ++i) {
                qv::bench::fixture_check(
                    c.execute("INSERT INTO employees (employee_number, first_name, last_name, pay_type, pay_rate, "
                              "pay_frequency, address_line1, city, state, postal_code) VALUES (?1, ?2, "
                              "?3, ?4, ?5, 'biweekly', ?6, 'Austin', 'TX', '78702')",
                              "E-" + std::to_string(i), firsts[i % 8], lasts[(i / 8) % 8],
                              i % 2 ? "salary" : "hourly", i % 2 ? 52000.0 + 113 * i : 18.0 + (i % 30) * 0.5,
                              std::to_string(100 + i) + " Elm Rd")
                        .has_value(),
                    "employee");
                fx->employees.push_back(c.last_insert_rowid());
            }
            qv::bench::fixture_check(
                c.exec_batch("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('1091', 'Payroll "
                             "Checking', 1); INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES "
                             "('Payroll Checking', 'checking', (SELECT id FROM accounts WHERE account_number = "
                             "'1091'))")
                    .has_value(),
                "bank");
            // The batch inserts the bank account last, so this is its id and not the ledger
            // account's.
            fx->bank = c.last_insert_rowid();
            qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        }
        const auto created = must_call(*fx, "create_pay_run",
                                       R"({"payPeriodStart":"2026-12-15","payPeriodEnd":"2026-12-28","payDate":"2026-12-31"})");
        // The reply starts with {"id": which is six characters, and the number runs to the first
        // comma: {"id":12,... gives 12.
        fx->run = std::stoll(created.body.substr(6, created.body.find(',') - 6));
        must_call(*fx, "approve_pay_run", R"({"id":)" + std::to_string(fx->run) + "}");
        must_call(*fx, "process_pay_run", R"({"id":)" + std::to_string(fx->run) + "}");
        // Numbered once, so every timed print is a reprint of the same checks.
        qv::models::PrintPaychecksRequest first;
        first.pay_run_id = fx->run;
        first.bank_account_id = fx->bank;
        first.first_check_number = "10001";
        first.employee_ids = fx->employees;
        qv::bench::fixture_check(qv::payroll::print_paychecks_to_bytes(**db, first).has_value(), "first print");
        return fx;
    }();
    return *f;
}

// Stays 0 where /proc/loadavg can't be read.
double load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

// The mean size of the stored copies kept by the latest recorded print.
double mean_copy_bytes(PrintFixture& fx, int count) {
    // The inner query picks the newest `count` rows before the outer one averages them, so `count`
    // must be that of the print just made.
    auto g = qv::db::lock_connection(*fx.state.database);
    auto mean = g->query_row("SELECT AVG(n) FROM (SELECT LENGTH(pdf) AS n FROM paycheck_copies ORDER BY id DESC LIMIT ?1)",
                             [](const qv::db::Stmt& st) { return qv::DbResult<double>(st.get_double(0)); },
                             std::int64_t{count});
    return mean ? *mean : 0.0;
}

void BM_PrintPaychecks(benchmark::State& state) {
    auto& fx = fixture();
    const int count = static_cast<int>(state.range(0));
    const bool record = state.range(1) != 0;
    qv::models::PrintPaychecksRequest request;
    request.pay_run_id = fx.run;
    request.bank_account_id = fx.bank;
    request.employee_ids.assign(fx.employees.begin(), fx.employees.begin() + count);
    std::size_t bytes = 0;
    // Read before the loop, so these prints don't raise it, though earlier cases may have.
    const double load = load_average();
    for (auto _ : state) {
        auto out = qv::payroll::print_paychecks_to_bytes(*fx.state.database, request, record);
        if (!out) {
            state.SkipWithError(out.error().message().c_str());
            return;
        }
        bytes = out->second.size();
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
    // An unrecorded print leaves no copies, and the mean would describe an earlier print's.
    if (record) state.counters["copy_bytes"] = mean_copy_bytes(fx, count);
    state.counters["load_1min"] = load;
}
BENCHMARK(BM_PrintPaychecks)
    ->ArgNames({"paychecks", "recorded"})
    ->Args({50, 1})
    ->Args({500, 1})
    ->Args({500, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return qv::bench::run_with_fixture(argc, argv, [] { return fixture().dir; });
}
