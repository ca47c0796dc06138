// Paying vendors on a company of realistic size: 2,000 vendors with 2 % / 10
// day discount terms, 30,000 open bills of 2 lines, 10,000 vendor payments of
// 3 bills each and 10,000 vendor credits (half with a line). Measures,
// through the dispatch, the bills-to-pay list, a pay-bills run of 200 bills
// of 50 vendors by check, the vendor payment list (default page of 200) and
// the vendor credit list; and the expense apportionment of 60,000 bill
// payments as the cash-basis profit and loss calls it. The fixture is built
// once with plain SQL in one transaction, in a temporary folder. Each figure
// is the median of 5 repetitions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "services/purchases/bill_payment_expenses.hpp"
#include "support/dispatch_call.hpp"
#include "support/bench_fixture.hpp"
#include "support/bench_statistics.hpp"

namespace {

constexpr int kPayVendors = 2'000;
constexpr int kOpenBills = 30'000;
constexpr int kVendorPayments = 10'000;
constexpr int kCredits = 10'000;
// Twice the 30,000 paid bills of the fixture, so the apportionment goes over each bill two times.
constexpr int kApportioned = 60'000;

struct PayablesFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    // Row ids, not account numbers: two ledger accounts and the bank_accounts row that the
    // payments are drawn on.
    std::int64_t expense = 0, utilities = 0, bank = 0;
    // Filled in payment order, three bills for each vendor payment.
    std::vector<std::int64_t> paid_bills;
};



// A bill of two lines (expense and utilities) of `half` each; gives its id.
std::int64_t insert_two_line_bill(qv::db::Connection& c, const PayablesFixture& fx, const std::string& number,
                                  std::int64_t vendor, const std::string& date, double half, const char* status,
                                  double paid) {
    // The total is 2 * half and the balance is what `paid` leaves of it: half 50 with 100 paid
    // gives 100 and 0, half 40 with nothing paid gives 80 and 80. Due date and bill date are both
    // ?3. Status is stored as given, so the caller must pass one that agrees with `paid`.
    qv::bench::fixture_check(c.execute("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, "
                      "amount_paid, balance_due) VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?5, ?6, ?7)",
                      number, vendor, date, std::string(status), 2 * half, paid, 2 * half - paid)
                .has_value(),
            "bill");
    // Read before the lines go in, since each of their inserts replaces the connection's last row
    // id.
    const std::int64_t bill = c.last_insert_rowid();
    for (int l = 0; l < 2; ++l)
        qv::bench::fixture_check(c.execute("INSERT INTO bill_line_items (bill_id, account_id, description, quantity, unit_price, "
                          "line_total, line_order) VALUES (?1, ?2, 'Supplies', 1, ?3, ?3, ?4)",
                          bill, l ? fx.utilities : fx.expense, half, l)
                    .has_value(),
                "line");
    return bill;
}

PayablesFixture& fixture() {
    static PayablesFixture* f = [] {
        auto* fx = new PayablesFixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-payables-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        // Looks an account up by number. Nothing here inserts 6400, 6300 or 1010, so the newly
        // opened company must already have them.
        auto id_of = [&](const char* number) {
            auto r = c.query_row("SELECT id FROM accounts WHERE account_number = ?1",
                                 [](qv::db::Stmt& s) { return s.get_int64(0); }, std::string(number));
            qv::bench::fixture_check(r.has_value(), number);
            return *r;
        };
        fx->expense = id_of("6400");
        fx->utilities = id_of("6300");
        qv::bench::fixture_check(c.execute("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Operating', "
                          "'checking', ?1)", id_of("1010")).has_value(), "bank");
        fx->bank = c.last_insert_rowid();
        // The loops below make 237,000 inserts: 2,000 vendors, 90,000 for open bills, 130,000 for
        // payments and 15,000 for credits. Outside a transaction each would commit on its own.
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        // Later loops name vendors as 1 + n % kPayVendors, which counts on these rows taking the
        // ids 1 to 2,000.
        for (int i = 0; i < kPayVendors; ++i)
            qv::bench::fixture_check(c.execute("INSERT INTO vendors (vendor_number, company_name, discount_percent, discount_days, "
                              "is_active) VALUES (?1, ?2, 2, 10, 1)",
                              "V-" + std::to_string(10000 + i), "Vendor " + std::to_string(i))
                        .has_value(),
                    "vendor");
        // Gives every vendor 15 open bills, with totals from 100 to 898. Bill 777, for example,
        // goes to vendor 778 with lines of 427 each, 854 in all.
        for (int n = 0; n < kOpenBills; ++n)
            (void)insert_two_line_bill(c, *fx, "OPEN-" + std::to_string(n), 1 + n % kPayVendors, qv::bench::day_of_2025(n),
                                       50.0 + n % 400, "unpaid", 0.0);
        // Each payment of 300 covers three bills of 100. Payment 4,321 is BP-5321 to vendor 322
        // with check 9321, for PAID-12963 to PAID-12965.
        for (int p = 0; p < kVendorPayments; ++p) {
            const std::int64_t vendor = 1 + p % kPayVendors;
            const std::string date = qv::bench::day_of_2025(p);
            qv::bench::fixture_check(c.execute("INSERT INTO vendor_payments (payment_number, vendor_id, payment_date, amount, "
                              "discount_total, payment_method, check_number, bank_account_id) VALUES (?1, ?2, ?3, "
                              "300, 0, 'check', ?4, ?5)",
                              "BP-" + std::to_string(1000 + p), vendor, date, std::to_string(5000 + p), fx->bank)
                        .has_value(),
                    "vendor payment");
            // Kept now because the bills inserted below move the last row id on, and each
            // bill_payments row needs this one.
            const std::int64_t vp = c.last_insert_rowid();
            for (int b = 0; b < 3; ++b) {
                const auto bill = insert_two_line_bill(c, *fx, "PAID-" + std::to_string(p * 3 + b), vendor, date,
                                                       50.0, "paid", 100.0);
                fx->paid_bills.push_back(bill);
                // The amount of 100 equals the bill's total and its amount_paid, and the three
                // rows add up to the payment's 300, so the books agree with themselves.
                qv::bench::fixture_check(c.execute("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, "
                                  "reference_number, bank_account_id, vendor_payment_id) VALUES (?1, ?2, 100, "
                                  "'check', ?3, ?4, ?5)",
                                  bill, date, std::to_string(5000 + p), fx->bank, vp)
                            .has_value(),
                        "bill payment");
            }
        }
        for (int k = 0; k < kCredits; ++k) {
            qv::bench::fixture_check(c.execute("INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, "
                              "applied_amount, expense_account_id, status) VALUES (?1, ?2, ?3, 25, 0, ?4, 'open')",
                              "VC-" + std::to_string(100000 + k), 1 + k % kPayVendors, qv::bench::day_of_2025(k), fx->expense)
                        .has_value(),
                    "credit");
            // Even credits get one line for the whole 25. The line must directly follow its
            // credit, whose id it takes from last_insert_rowid().
            if (k % 2 == 0)
                qv::bench::fixture_check(c.execute("INSERT INTO vendor_credit_lines (credit_id, description, quantity, unit_cost, "
                                  "account_id, amount) VALUES (?1, 'Returned', 1, 25, ?2, 25)",
                                  c.last_insert_rowid(), fx->expense)
                            .has_value(),
                        "credit line");
        }
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        std::fprintf(stderr, "fixture: %d vendors, %d open bills, %d vendor payments, %d credits\n", kPayVendors,
                     kOpenBills, kVendorPayments, kCredits);
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

void BM_BillsToPay(benchmark::State& s) {
    qv::bench::time_command(s, fixture().state, "get_bills_to_pay", R"({"vendorId":null})");
}

// Each iteration pays 200 fresh bills of 50 vendors (4 each) by check.
void BM_PayBills200Of50Vendors(benchmark::State& s) {
    // Static because the library calls this function several times, for repetitions and to settle
    // the iteration count. Starting again at 0 would repeat bill and check numbers.
    static int run = 0;
    auto& fx = fixture();
    for (auto _ : s) {
        s.PauseTiming();
        std::string bills;
        {
            // Held for the inserts only: the block releases the connection before pay_bills is
            // dispatched. With no transaction open here each insert commits by itself, but while
            // the timing is paused.
            auto g = qv::db::lock_connection(*fx.state.database);
            for (int b = 0; b < 200; ++b) {
                const auto id = insert_two_line_bill(g.conn(), fx, "RUN-" + std::to_string(run) + "-" +
                                                     std::to_string(b), 1 + b % 50, "2026-01-05", 40.0, "unpaid", 0);
                if (b) bills += ",";
                // The bill is 80, so the 2 % discount is 1.6, and 78.4 + 1.6 settles it in full.
                // The payment date, five days after the bill date, lies within the 10 discount
                // days.
                bills += R"({"bill_id":)" + std::to_string(id) + R"(,"amount":78.4,"discount":1.6})";
            }
        }
        // Each run sets aside 50 check numbers, one for each vendor: run 3 starts at 100150 and
        // run 4 at 100200. The fixture's own checks end at 14999, well below.
        const std::string args = R"({"request":{"payment_date":"2026-01-10","bank_account_id":)" +
                                  std::to_string(fx.bank) + R"(,"first_check_number":")" +
                                  std::to_string(100000 + run * 50) + R"(","bills":[)" + bills + "]}}";
        // Moves on only after both the bill numbers and the first check number have been built
        // from the same value.
        ++run;
        s.ResumeTiming();
        auto r = qv::bench::call_command(fx.state, "pay_bills", args);
        if (!r.ok) {
            s.SkipWithError(r.body.c_str());
            break;
        }
    }
}

void BM_VendorPaymentsPage(benchmark::State& s) {
    qv::bench::time_command(s, fixture().state, "get_vendor_payments", "{}");
}

void BM_VendorCredits(benchmark::State& s) {
    qv::bench::time_command(s, fixture().state, "list_vendor_credits", R"({"vendorId":null})");
}

void BM_Apportion60000Payments(benchmark::State& s) {
    auto& fx = fixture();
    double total = 0;
    for (auto _ : s) {
        auto g = qv::db::lock_connection(*fx.state.database);
        // Fresh in every iteration, so amounts don't pile up from one to the next.
        qv::purchases::AccountLocationTotals totals;
        for (int i = 0; i < kApportioned; ++i) {
            // Wraps round the list: i = 30,000 is the first bill again. The 100.0 passed below is
            // the total of each of these bills.
            const auto bill = fx.paid_bills[static_cast<std::size_t>(i) % fx.paid_bills.size()];
            if (!qv::purchases::apportion_bill_payment_expenses(g.conn(), bill, 50.0, 100.0, totals)) {
                s.SkipWithError("apportion failed");
                return;
            }
        }
        // Reset so that the counter shows one iteration's sum. If every call shares out its 50.0
        // in full, that is 60,000 * 50 = 3,000,000, a quick check on the result.
        total = 0;
        for (const auto& [key, value] : totals) total += value.amount;
    }
    s.counters["expense_total"] = total;
}

#define QV_PAYABLES_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
QV_PAYABLES_BENCH(BM_BillsToPay);
// The bills and payments it adds stay in the company, so the benchmarks registered after it run on
// somewhat larger books.
QV_PAYABLES_BENCH(BM_PayBills200Of50Vendors);
QV_PAYABLES_BENCH(BM_VendorPaymentsPage);
QV_PAYABLES_BENCH(BM_VendorCredits);
// One iteration is already 60,000 calls, so the count is fixed at one, with three repetitions
// instead of the macro's five.
BENCHMARK(BM_Apportion60000Payments)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Passed as a callable, so the fixture is not built until it, or a benchmark, first asks for
    // it.
    return qv::bench::run_with_fixture(argc, argv, [] { return fixture().dir; });
}
