// Vendors and bills on a company of realistic size: 5,000 vendors (a third
// 1099-eligible, a tenth retired), 100,000 bills of 1 to 5 lines over 2025 (a
// third paid, a sixth partly paid, some void) and 60,000 bill payments.
// Measures, through the dispatch, the active vendor list, the bill list
// unfiltered, for one vendor and for one month, creating a 5-line bill and
// voiding a posted bill with two payments; and the 1099 report of 2025 with
// "all" and with "selected" accounts. The fixture is built once with plain
// SQL in one transaction, in a temporary folder. Each figure is the median of
// 5 repetitions.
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
#include "services/purchases/form_1099.hpp"
#include "support/dispatch_call.hpp"
#include "support/bench_fixture.hpp"
#include "support/bench_statistics.hpp"

namespace {

// Fills one SQLite company at first use and times vendor, bill and 1099 work on it, with the
// database shared by all the benchmarks. The read-only lists go through run_call, which leaves the
// timing to time_command, while creating and voiding run their own loops through call because they
// need a new bill each time. The lists are registered first, since the bills added later would
// lengthen the unfiltered list and that of vendor 42. The 1099 report is called as a function on
// the database and takes its choice of accounts from a settings row written beforehand.
constexpr int kVendors = 5'000;
constexpr int kBills = 100'000;
constexpr int kPayments = 60'000;

struct PurchasesFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    // expense and utilities are ids of ledger accounts 6400 and 6300, but bank is the id of a
    // bank_accounts row, not of ledger account 1010 behind it; the two kinds must not be swapped.
    std::int64_t expense = 0, utilities = 0, bank = 0;
};



PurchasesFixture& fixture() {
    static PurchasesFixture* f = [] {
        auto* fx = new PurchasesFixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-purchases-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        // Stops through fixture_check, with the account number as the label, before the result is
        // read, so a chart of accounts without that number is reported by its number.
        auto id_of = [&](const char* number) {
            auto r = c.query_row("SELECT id FROM accounts WHERE account_number = ?1",
                                 [](qv::db::Stmt& s) { return s.get_int64(0); }, std::string(number));
            qv::bench::fixture_check(r.has_value(), number);
            return *r;
        };
        fx->expense = id_of("6400");
        fx->utilities = id_of("6300");
        const std::int64_t checking = id_of("1010");
        qv::bench::fixture_check(c.execute("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Operating', "
                        "'checking', ?1)", checking).has_value(), "bank");
        // Read straight after the insert; once the vendors go in, last_insert_rowid would give one
        // of theirs.
        fx->bank = c.last_insert_rowid();
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        std::mt19937 rng(25);
        // Vendor i gets id i + 1 in a new company. The vendor 42 used by the benchmarks is
        // therefore i = 41: active, as 41 % 10 is 1, and not 1099-eligible, as 41 % 3 is 2.
        for (int i = 0; i < kVendors; ++i)
            qv::bench::fixture_check(c.execute("INSERT INTO vendors (vendor_number, company_name, contact_name, email, is_1099_eligible, "
                            "is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                            "V-" + std::to_string(10000 + i), "Vendor " + std::to_string(i),
                            "Contact " + std::to_string(i % 97), "ap" + std::to_string(i) + "@example.com",
                            i % 3 == 0 ? 1 : 0, i % 10 == 9 ? 0 : 1)
                      .has_value(),
                  "vendor");
        int payments = 0;
        for (int n = 0; n < kBills; ++n) {
            const std::int64_t vendor = 1 + static_cast<std::int64_t>(rng() % kVendors);
            const int lines = 1 + static_cast<int>(rng() % 5);
            // Gives 20.00 to 519.99, and every line of the bill carries this same amount, so total
            // is a plain multiple: 3 lines of 25.50 make 76.50.
            const double line_total = 20.0 + static_cast<double>(rng() % 50000) / 100.0;
            const double total = line_total * lines;
            const int kind = n % 6;  // 0, 1: paid; 2: partial; 5 of every 60: void; else unpaid
            const bool is_void = n % 60 == 5;
            const char* status = is_void ? "void" : kind <= 1 ? "paid" : kind == 2 ? "partial" : "unpaid";
            // Goes with the status chosen above: a bill of 80 has 80 paid with 0 due, 40 paid with
            // 40 due, or nothing paid. A void bill has 0 paid and so gets no payment rows below.
            const double paid = is_void ? 0.0 : kind <= 1 ? total : kind == 2 ? total / 2 : 0.0;
            const std::string date = qv::bench::day_of_2025(n);
            qv::bench::fixture_check(c.execute("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, "
                            "amount_paid, balance_due) VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?5, ?6, ?7)",
                            "BILL-" + std::to_string(100000 + n), vendor, date, std::string(status), total, paid,
                            total - paid)
                      .has_value(),
                  "bill");
            const std::int64_t bill = c.last_insert_rowid();
            // Even lines go to expense and odd ones to utilities, so a 5-line bill has three and
            // two. Only expense is entered in form_1099_accounts further down, which leaves the
            // utilities lines outside the selected accounts.
            for (int l = 0; l < lines; ++l)
                qv::bench::fixture_check(c.execute("INSERT INTO bill_line_items (bill_id, account_id, description, quantity, unit_price, "
                                "line_total, line_order) VALUES (?1, ?2, 'Supplies', 1, ?3, ?3, ?4)",
                                bill, l % 2 ? fx->utilities : fx->expense, line_total, l)
                          .has_value(),
                      "line");
            if (paid > 0 && payments < kPayments) {
                // Paid bills get two payments now and then, so the count reaches 60,000.
                const int parts = (kind == 0 && n % 4 == 0) ? 2 : 1;
                // The cap is tested again for each part, so a bill paid in two parts cannot carry
                // the count past kPayments. The parts are equal and add up to the paid amount on
                // the bill.
                for (int p = 0; p < parts && payments < kPayments; ++p, ++payments)
                    qv::bench::fixture_check(c.execute("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, "
                                    "bank_account_id) VALUES (?1, ?2, ?3, 'check', ?4)",
                                    bill, date, paid / parts, fx->bank)
                              .has_value(),
                          "payment");
            }
        }
        qv::bench::fixture_check(c.execute("INSERT OR REPLACE INTO form_1099_accounts (account_id) VALUES (?1)", fx->expense).has_value(),
              "1099 account");
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        std::fprintf(stderr, "fixture: %d vendors, %d bills, %d payments\n", kVendors, kBills, payments);
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

qv::lib::CommandReply call(const std::string& name, const std::string& args) {
    return qv::bench::call_command(fixture().state, name, args);
}

void run_call(benchmark::State& state, const std::string& name, const std::string& args) {
    qv::bench::time_command(state, fixture().state, name, args);
}

// Five lines of 2 at 10 make the 100 in subtotal, total and balance_due. The date lies in 2026, so
// bills made while measuring stay out of the June 2025 list and the 2025 report.
std::string five_line_bill(const std::string& number) {
    std::string lines;
    for (int l = 0; l < 5; ++l) {
        if (l) lines += ",";
        lines += R"({"account_id":)" + std::to_string(fixture().expense) +
                 R"(,"description":"Part","quantity":2,"unit_price":10,"line_total":20,"line_order":)" +
                 std::to_string(l) + "}";
    }
    return R"({"bill":{"bill_number":")" + number + R"(","vendor_id":42,"bill_date":"2026-02-01","due_date":)"
           R"("2026-03-01","status":"unpaid","subtotal":100,"tax_amount":0,"total":100,"amount_paid":0,)"
           R"("balance_due":100,"line_items":[)" + lines + "]}}";
}

void BM_ActiveVendors(benchmark::State& s) { run_call(s, "get_vendors", R"({"filter":{"is_active":true}})"); }
void BM_AllBills(benchmark::State& s) { run_call(s, "get_bills", R"({"filter":{}})"); }
void BM_OneVendorBills(benchmark::State& s) { run_call(s, "get_bills", R"({"filter":{"vendor_id":42}})"); }
void BM_OneMonthBills(benchmark::State& s) {
    run_call(s, "get_bills", R"({"filter":{"date_from":"2025-06-01","date_to":"2025-06-30"}})");
}
void BM_CreateFiveLineBill(benchmark::State& s) {
    // Keeps counting across repetitions, so no bill number is sent twice; the NEW- prefix keeps
    // these apart from the VOID- bills below.
    static int n = 0;
    for (auto _ : s) {
        auto r = call("create_bill", five_line_bill("NEW-" + std::to_string(++n)));
        if (!r.ok) s.SkipWithError(r.body.c_str());
    }
}
// Each iteration voids a fresh posted bill that has two direct payments.
void BM_VoidBillWithTwoPayments(benchmark::State& s) {
    static int n = 0;
    auto& fx = fixture();
    for (auto _ : s) {
        s.PauseTiming();
        auto made = call("create_bill", five_line_bill("VOID-" + std::to_string(++n)));
        if (!made.ok) {
            s.SkipWithError(made.body.c_str());
            break;
        }
        {
            // The two payments of 30 are written as rows rather than by a command, and the id
            // comes from the reply body, which holds it as digits. The block closes before the
            // clock resumes, so the lock is free for the timed void.
            auto g = qv::db::lock_connection(*fx.state.database);
            for (int p = 0; p < 2; ++p)
                (void)g->execute("INSERT INTO bill_payments (bill_id, payment_date, amount, bank_account_id) VALUES "
                                 "(?1, '2026-02-10', 30, ?2)",
                                 std::stoll(made.body), fx.bank);
        }
        s.ResumeTiming();
        auto r = call("void_bill", R"({"id":)" + made.body + "}");
        if (!r.ok) s.SkipWithError(r.body.c_str());
    }
}
void run_1099(benchmark::State& s, const char* counts) {
    auto& fx = fixture();
    {
        // Replaces the single settings row, id 1, on each entry, so a run does not depend on which
        // setting the one before it left. The lock ends with the block, before the report is given
        // the database.
        auto g = qv::db::lock_connection(*fx.state.database);
        (void)g->execute("INSERT OR REPLACE INTO form_1099_settings (id, counts) VALUES (1, ?1)", std::string(counts));
    }
    std::size_t rows = 0;
    for (auto _ : s) {
        auto r = qv::purchases::build_1099_report(*fx.state.database, 2025, 600);
        if (!r) {
            s.SkipWithError(r.error().message().c_str());
            return;
        }
        // Keeps the count of the latest run only; the data does not change between runs, so they
        // give the same number.
        rows = r->vendors.size();
    }
    s.counters["vendors_listed"] = static_cast<double>(rows);
}
void BM_Report1099All(benchmark::State& s) { run_1099(s, "all"); }
void BM_Report1099Selected(benchmark::State& s) { run_1099(s, "selected"); }

#define QV_PURCHASES_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
QV_PURCHASES_BENCH(BM_ActiveVendors);
QV_PURCHASES_BENCH(BM_AllBills);
QV_PURCHASES_BENCH(BM_OneVendorBills);
QV_PURCHASES_BENCH(BM_OneMonthBills);
QV_PURCHASES_BENCH(BM_CreateFiveLineBill);
QV_PURCHASES_BENCH(BM_VoidBillWithTwoPayments);
QV_PURCHASES_BENCH(BM_Report1099All);
QV_PURCHASES_BENCH(BM_Report1099Selected);

}  // namespace

int main(int argc, char** argv) {
    return qv::bench::run_with_fixture(argc, argv, [] { return fixture().dir; });
}
