// The office commands over loopback TLS, one signed-in administrator, on a
// company with 500 projects, 50,000 time entries, 20,000 mileage entries
// (half approved) and 5,000 sales receipts waiting in Undeposited Funds:
// get_time_entries with one page of 50 and without paging (reply size, time,
// whether it fits one frame), get_time_entry_totals, get_mileage_summary for
// a year, get_undeposited_items, create_deposit of 200 items,
// reimburse_mileage_entries of 100 approved trips and get_dashboard_data.
// Medians and 95th percentiles in ms beside the local dispatch, reply sizes
// in bytes. The fixture is written with plain SQL in one transaction.
//
//   build/bench/bench_lan_office_bench [repeats, default 20]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "boundary/frame.hpp"
#include "db/connection.hpp"
#include "support/bench_fixture.hpp"
#include "support/lan_figures.hpp"

namespace {

using namespace qv;

// Takes the connection guard for this one query and lets it go on return. A query that yields
// nothing gives -1, so an account number that isn't in the books ends up as -1 in the SQL text
// built from it.
std::int64_t office_scalar(db::Database& d, const std::string& sql) {
    auto g = db::lock_connection(d);
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// Each call locks the connection anew, so the BEGIN and COMMIT of build_office_books span several
// lock holds. That works because main builds the books before it starts the bench, while nothing
// else uses the connection. On failure the first 60 characters of the SQL serve as the label.
void office_exec(db::Database& d, const std::string& sql) {
    auto g = db::lock_connection(d);
    bench::fixture_check(g->exec_batch(sql).has_value(), sql.substr(0, 60).c_str());
}

// Gives the bank account's id.
std::int64_t build_office_books(db::Database& d) {
    // The three account ids are looked up by account number and kept as text, because they are
    // spliced into the INSERT statements below.
    const auto expense = std::to_string(office_scalar(d, "SELECT id FROM accounts WHERE account_number = '6200'"));
    const auto sales = std::to_string(office_scalar(d, "SELECT id FROM accounts WHERE account_number = '4000'"));
    const auto cash = std::to_string(office_scalar(d, "SELECT id FROM accounts WHERE account_number = '1010'"));
    office_exec(d, "BEGIN");
    // The recursive query counts i from 1 to 50. The inserts below reach customers, employees,
    // projects and the vehicle by computed ids starting at 1, so they rely on these tables being
    // empty before.
    office_exec(d, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                   "INSERT INTO customers (company_name) SELECT 'Customer ' || i FROM n");
    office_exec(d, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                   "INSERT INTO employees (employee_number, first_name, last_name, pay_rate) "
                   "SELECT 'E-' || i, 'First' || i, 'Last' || i, 25 FROM n");
    // 1 + i % 50 spreads the projects over customers 1 to 50: project 49 goes to customer 50,
    // project 50 to customer 1.
    office_exec(d, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                   "INSERT INTO projects (customer_id, name, status, hourly_rate) "
                   "SELECT 1 + i % 50, printf('Project %04d', i), 'active', 60 + i % 40 FROM n");
    // The customer repeats the formula of the project insert, so an entry carries the customer of
    // its own project: i = 499 gives project 500 and customer 1 + 500 % 50 = 1. Dates run from
    // 2025-01-01 (i % 365 = 0) to 2025-12-31 (364), durations from 15 to 480 minutes, and every
    // fifth entry is not billable. Changing the project formula means changing this one too.
    office_exec(d, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49999) "
                   "INSERT INTO time_entries (project_id, customer_id, employee_id, entry_date, duration_minutes, "
                   "description, is_billable, hourly_rate) SELECT 1 + i % 500, 1 + (1 + i % 500) % 50, 1 + i % 100, "
                   "date('2025-01-01', '+' || (i % 365) || ' days'), 15 + i % 466, 'Work on the project', "
                   "CASE WHEN i % 5 = 0 THEN 0 ELSE 1 END, 40 + i % 30 FROM n");
    office_exec(d, "INSERT INTO vehicles (name, is_active) VALUES ('Van', 1)");
    // Distances run from 5 to 44 and the total is distance times 0.7, rounded to cents: i = 0
    // gives 5 and 3.50. Even i are approved, which leaves 10,000 trips for the reimbursement runs
    // to draw on.
    office_exec(d, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                   "INSERT INTO mileage_entries (entry_date, starting_location, ending_location, distance, purpose, "
                   "vehicle_id, customer_id, project_id, expense_account_id, rate_per_mile, total_amount, status, "
                   "is_billable) SELECT date('2025-01-01', '+' || (i % 365) || ' days'), 'Office', 'Site ' || i, "
                   "5 + i % 40, 'Visit', 1, 1 + i % 50, 1 + i % 500, " + expense +
                       ", 0.7, round((5 + i % 40) * 0.7, 2), CASE WHEN i % 2 = 0 THEN 'approved' ELSE 'pending' END, "
                       "0 FROM n");
    office_exec(d, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
                   "INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, income_account_id) "
                   "SELECT 'SR-' || i, 1 + i % 50, date('2025-01-01', '+' || (i % 365) || ' days'), 10 + i % 300, " +
                       sales + " FROM n");
    office_exec(d, "INSERT INTO bank_accounts (name, account_type, ledger_account_id, current_balance) VALUES "
                   "('Operating', 'checking', " + cash + ", 0)");
    office_exec(d, "COMMIT");
    // The account inserted just above has the highest id.
    return office_scalar(d, "SELECT MAX(id) FROM bank_accounts");
}

// Joins the ids with commas in the order the query gives them, such as "7,8,9", ready to stand
// inside a JSON array. No rows give an empty string.
std::string id_list(db::Database& d, const std::string& sql) {
    auto g = db::lock_connection(d);
    std::string out;
    auto rows = g->query_all(sql, [](db::Stmt& st) { return st.get_int64(0); });
    bench::fixture_check(rows.has_value(), "ids");
    for (const auto id : *rows) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

// Returns 1 so that main can report and leave in one statement.
int office_fail(const std::string& what) {
    std::fprintf(stderr, "lan_office_bench: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering makes each finished line appear at once, even when the output goes to a pipe
    // or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 20;
    // The process id keeps the folders of runs at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() / ("quorvane-lan-office-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto opened = db::open_company_database((dir / "company.db").string());
    if (!opened) return office_fail("open: " + opened.error().message);
    // The bench gets this same database in start(), while main keeps its own reference to pick
    // receipts and trips between the timed calls.
    std::shared_ptr<db::Database> company = std::move(*opened);
    const auto t0 = bench::LanClock::now();
    const auto bank = std::to_string(build_office_books(*company));
    const double build_s = std::chrono::duration<double>(bench::LanClock::now() - t0).count();
    bench::LanBench b;
    if (auto e = b.start(dir, company)) return office_fail(*e);

    std::vector<bench::LanFigure> figures;
    // Remote and local arguments are passed apart because the two sides don't always take the same
    // shape: the unpaged read sends {} remotely but {"filter":{}} locally.
    const auto add = [&](const std::string& name, const std::string& remote_args, const std::string& local_name,
                         const std::string& local_args, int n) {
        figures.push_back(bench::time_lan_command(b, name, remote_args, local_name, local_args, n));
    };
    add("get_time_entries", R"({"filter":{"page":1,"per_page":50}})", "get_time_entries",
        R"({"filter":{"page":1,"per_page":50}})", repeats);
    // The command name has to go through add() unchanged to be callable, so the label for the
    // table is put in afterwards.
    figures.back().name = "get_time_entries (page of 50)";
    // Runs three times whatever the repeat count, since each reply covers the whole set of time
    // entries.
    add("get_time_entries", "{}", "get_time_entries", R"({"filter":{}})", 3);
    figures.back().name = "get_time_entries (no paging)";
    add("get_time_entry_totals", R"({"filter":{"date_from":"2025-01-01","date_to":"2025-12-31"}})",
        "get_time_entry_totals", R"({"filter":{"date_from":"2025-01-01","date_to":"2025-12-31"}})", repeats);
    add("get_mileage_summary", R"({"filter":{"date_from":"2025-01-01","date_to":"2025-12-31"}})",
        "get_mileage_summary", R"({"filter":{"date_from":"2025-01-01","date_to":"2025-12-31"}})", repeats);
    add("get_undeposited_items", "null", "get_undeposited_items", "{}", repeats);
    add("get_dashboard_data", "null", "get_dashboard_data", "{}", repeats);

    // One deposit of 200 receipts and one reimbursement of 100 trips per
    // repetition, each on items nobody has used yet (remote, then local).
    int next_receipt = 0, next_trip = 0;
    // Each call moves next_receipt on by 200, so the first call takes receipts 1 to 200 in id
    // order, the next 201 to 400. Remote and local calls share the counter and never get the same
    // receipt.
    const auto deposit_args = [&](bool remote) {
        const auto ids = id_list(*company, "SELECT id FROM sales_receipts ORDER BY id LIMIT 200 OFFSET " +
                                               std::to_string(next_receipt));
        next_receipt += 200;
        std::string items;
        std::size_t at = 0;
        // Cuts the id list at its commas. With "7,8" the first pass takes 7 and leaves "8"; the
        // second finds no comma, so substr takes all that is left and the empty rest ends the
        // loop.
        for (std::string rest = ids; !rest.empty();) {
            at = rest.find(',');
            items += std::string(items.empty() ? "" : ",") + R"({"source_type":"sales_receipt","source_id":)" +
                     rest.substr(0, at) + "}";
            rest = at == std::string::npos ? "" : rest.substr(at + 1);
        }
        const std::string body = R"({"bank_account_id":)" + bank + R"(,"deposit_date":"2025-12-31","items":[)" + items + "]}";
        (void)remote;  // the local command reads the same record under "deposit"
        return R"({"deposit":)" + body + "}";
    };
    // The offset grows by 100 per call. Should a reimbursed trip drop out of the approved ones,
    // the offset merely skips further ahead, so no trip comes up twice.
    const auto trip_args = [&]() {
        const auto ids = id_list(*company, "SELECT id FROM mileage_entries WHERE status = 'approved' ORDER BY id LIMIT 100 "
                                           "OFFSET " + std::to_string(next_trip));
        next_trip += 100;
        return R"({"request":{"entry_ids":[)" + ids + R"(],"date":"2025-12-31","bank_account_id":)" + bank + "}}";
    };
    // The cap keeps the fixture large enough: 10 remote and 10 local rounds use 20 x 200 = 4,000
    // of the 5,000 receipts and 20 x 100 = 2,000 of the 10,000 approved trips. Raising it means
    // adding rows.
    const int writes = std::min(repeats, 10);
    for (const auto& [name, make] :
         std::vector<std::pair<std::string, std::function<std::string(bool)>>>{
             {"create_deposit", deposit_args}, {"reimburse_mileage_entries", [&](bool) { return trip_args(); }}}) {
        bench::LanFigure f;
        f.name = name + (name == "create_deposit" ? " (200 items)" : " (100 trips)");
        std::vector<double> remote, local;
        // A note marks a failure and ends the loop, since the condition tests it before each
        // round.
        for (int i = 0; i < writes && f.note.empty(); ++i) {
            // The arguments are made before the clock starts, so the query that picks the ids
            // isn't part of the time.
            const auto args = make(true);
            const auto s = bench::LanClock::now();
            auto r = b.relay(name, args);
            remote.push_back(std::chrono::duration<double, std::milli>(bench::LanClock::now() - s).count());
            // Two failures are told apart: a reply without "ok" is noted by its first 140
            // characters, a call that gave no reply by its error text.
            if (!r || !r->find("ok")) f.note = r ? json::write(*r).substr(0, 140) : r.error();
            else f.reply_bytes = json::write(*r->find("ok")).size();
        }
        // After a remote failure this loop doesn't run at all, and the remote note stays.
        for (int i = 0; i < writes && f.note.empty(); ++i) {
            const auto args = make(false);
            const auto s = bench::LanClock::now();
            auto r = bench::call_command(b.local, name, args);
            local.push_back(std::chrono::duration<double, std::milli>(bench::LanClock::now() - s).count());
            if (!r.ok) f.note = "local: " + r.body.substr(0, 140);
        }
        f.remote_p50 = bench::lan_percentile(remote, 0.5);
        f.remote_p95 = bench::lan_percentile(remote, 0.95);
        f.local_p50 = bench::lan_percentile(local, 0.5);
        f.local_p95 = bench::lan_percentile(local, 0.95);
        figures.push_back(f);
    }

    std::printf("Office commands over loopback TLS: 500 projects, 50,000 time entries, 20,000 trips, 5,000 "
                "undeposited receipts (built in %.1f s); %d calls each (writes %d), ms\n",
                build_s, repeats, writes);
    bench::print_lan_figures(figures);
    std::printf("  one frame holds %zu bytes", boundary::kMaxFrameBody);
    // Relies on the page of 50 being the first figure added. Its size divided by 50 is the average
    // per entry, with the reply's surrounding JSON spread over it: 20,000 bytes would count as 400
    // each. A size of 0 means there is nothing to divide.
    if (figures.front().reply_bytes > 0)
        std::printf(": about %zu time entries at %zu bytes each", boundary::kMaxFrameBody / (figures.front().reply_bytes / 50),
                    figures.front().reply_bytes / 50);
    std::printf("\n");
    // The order matters: the bench stops first, then main drops its reference to the database, and
    // only then is the folder deleted.
    b.stop();
    company.reset();
    // Setting the variable to any value, even an empty one, keeps the folder.
    if (!std::getenv("QV_BENCH_KEEP")) {
        // With an error code remove_all reports failure instead of throwing, so leftover files
        // don't change the exit code.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return 0;
}
