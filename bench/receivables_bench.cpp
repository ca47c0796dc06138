// Received payments and customer credits on a company with many invoices:
// 100,000 sent invoices over 20,000 customers (customer 1 holding 5,000 of
// them), 30,000 received payments and 20,000 customer credits, written with
// plain SQL in one transaction in a temporary folder. Measures, through the
// real dispatch: a payment applied to 20 invoices with 2 credit uses, the
// open invoices of the 5,000-invoice customer, the newest 200 received
// payments, every customer's credits, and one credit with its lines. Each
// figure is the median of 5 repetitions.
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
#include "lib/dispatch.hpp"
#include "support/dispatch_call.hpp"
#include "support/bench_statistics.hpp"

namespace {

// The fixture counts on ids that start at 1 in the new database and rise by one per insert, so
// these sizes also decide who owns what. Invoices 1 to 5,000 belong to customer 1, and the receipt
// rows pay invoices 5,001 to 35,000, one each. So kRecvBigCustomerInvoices + kRecvReceipts must
// not pass kRecvInvoices, or a payment row would name an invoice that was never inserted.
constexpr int kRecvCustomers = 20'000;
constexpr int kRecvInvoices = 100'000;
constexpr int kRecvBigCustomerInvoices = 5'000;
constexpr int kRecvReceipts = 30'000;
constexpr int kRecvCredits = 20'000;

// app.database shares the Database that db points to, so commands sent through app see the rows
// written while building.
struct ReceivablesFixture {
    std::filesystem::path dir;
    std::shared_ptr<qv::db::Database> db;
    qv::lib::AppState app;
    std::int64_t some_credit = 0;
};

// Ends the process at the first failed step, with the step's name on stderr. abort runs no
// cleanup, so the folder built so far stays on disk.
void recv_check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fixture: %s failed\n", what);
        std::abort();
    }
}

// The first call builds the company and later calls return the same object, because the static
// pointer is set once by the lambda. Nothing deletes the object, so the database stays open until
// the process ends. The connection lock g lives only inside the lambda and is free again before a
// benchmark runs.
ReceivablesFixture& recv_fixture() {
    static ReceivablesFixture* f = [] {
        auto* fx = new ReceivablesFixture;
        // The process id in the name keeps two runs at the same time out of each other's database.
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-receivables-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        recv_check(db.has_value(), "open");
        fx->db = *db;
        fx->app.database = fx->db;
        auto g = qv::db::lock_connection(*fx->db);
        auto& c = g.conn();
        // The 220,000 rows share one transaction; without it SQLite would commit after each
        // insert.
        recv_check(c.exec_batch("BEGIN").has_value(), "begin");
        // The fixed seed gives the same draws in each run. A draw added or dropped in one loop
        // shifts the random values of the rows after it.
        std::mt19937 rng(23);
        for (int i = 0; i < kRecvCustomers; ++i)
            recv_check(c.execute("INSERT INTO customers (company_name) VALUES (?1)", "Customer " + std::to_string(i))
                           .has_value(),
                       "customer");
        for (int n = 0; n < kRecvInvoices; ++n) {
            // The remainder runs from 0 to 19,998, so the other invoices fall on customers 2 to
            // 20,000 and customer 1 keeps exactly 5,000.
            const std::int64_t customer =
                n < kRecvBigCustomerInvoices ? 1 : 2 + static_cast<std::int64_t>(rng() % (kRecvCustomers - 1));
            // Customer 1's invoices owe enough for every timed payment.
            const double total = n < kRecvBigCustomerInvoices ? 1e6 : 100.0 + static_cast<double>(rng() % 90000) / 100.0;
            recv_check(c.execute("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, "
                                 "subtotal, total, balance_due) VALUES (?1, ?2, '2026-01-05', '2099-02-04', 'sent', "
                                 "?3, ?3, ?3)",
                                 "INV-" + std::to_string(1000 + n), customer, total)
                           .has_value(),
                       "invoice");
        }
        for (int n = 0; n < kRecvReceipts; ++n) {
            const std::int64_t customer = 1 + static_cast<std::int64_t>(rng() % kRecvCustomers);
            recv_check(c.execute("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, "
                                 "payment_method) VALUES (?1, ?2, '2026-01-20', 50, 'check')",
                                 "PMT-" + std::to_string(1000 + n), customer)
                           .has_value(),
                       "receipt");
            // Read before the next insert, which replaces the value: the payments row below needs
            // the id of the received payment.
            const std::int64_t receipt = c.last_insert_rowid();
            recv_check(c.execute("INSERT INTO payments (invoice_id, payment_date, amount, received_payment_id) VALUES "
                                 "(?1, '2026-01-20', 50, ?2)",
                                 kRecvBigCustomerInvoices + 1 + static_cast<std::int64_t>(n), receipt)
                           .has_value(),
                       "receipt row");
        }
        for (int n = 0; n < kRecvCredits; ++n) {
            // The first two credits, ids 1 and 2, go to customer 1 with 1e9 each, because
            // receive_args names them and takes 0.01 from each per call.
            const std::int64_t customer = n < 2 ? 1 : 1 + static_cast<std::int64_t>(rng() % kRecvCustomers);
            recv_check(c.execute("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, "
                                 "status) VALUES (?1, ?2, '2026-01-10', ?3, 'open')",
                                 "CC-" + std::to_string(n), customer, n < 2 ? 1e9 : 25.0)
                           .has_value(),
                       "credit");
            const std::int64_t credit = c.last_insert_rowid();
            recv_check(c.execute("INSERT INTO customer_credit_lines (credit_id, line_order, description, quantity, "
                                 "unit_price, amount) VALUES (?1, 1, 'Returned', 1, 25, 25)",
                                 credit)
                           .has_value(),
                       "credit line");
            // True once, at n = 10,000, so the timed credit lies in the middle of the table, with
            // id 10,001.
            if (n == kRecvCredits / 2) fx->some_credit = credit;
        }
        recv_check(c.exec_batch("COMMIT").has_value(), "commit");
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

// 20 invoices of customer 1 take 1.00 each; credits 1 and 2 give 0.01 each.
std::string receive_args() {
    // The applications come to 20.00 of the 25 received, which leaves 5.00 unapplied. Invoices 1
    // and 2 also take 0.01 of credit each; at 1.01 a call, the 1e6 they owe lasts for about
    // 990,000 calls.
    std::string apps;
    for (int i = 1; i <= 20; ++i) apps += (i > 1 ? "," : "") + std::string(R"({"invoice_id":)") + std::to_string(i) +
                                          R"(,"amount":1})";
    return R"({"payment":{"customer_id":1,"payment_date":"2026-02-01","amount":25,"payment_method":"check",)"
           R"("applications":[)" + apps +
           R"(],"credit_uses":[{"credit_id":1,"invoice_id":1,"amount":0.01},{"credit_id":2,"invoice_id":2,"amount":0.01}]}})";
}

void BM_ReceivePayment20Invoices2Credits(benchmark::State& s) {
    qv::bench::time_command(s, recv_fixture().app, "receive_customer_payment", receive_args());
}

void BM_OpenInvoicesOf5000InvoiceCustomer(benchmark::State& s) {
    qv::bench::time_command(s, recv_fixture().app, "get_open_invoices_for_payment", R"({"customerId":1})");
}

void BM_ReceivedPaymentsLimit200(benchmark::State& s) {
    qv::bench::time_command(s, recv_fixture().app, "get_received_payments", R"({"limit":200})");
}

void BM_ListAllCustomerCredits(benchmark::State& s) {
    qv::bench::time_command(s, recv_fixture().app, "list_customer_credits", R"({"customerId":null})");
}

void BM_GetOneCustomerCredit(benchmark::State& s) {
    // The argument text is put together before time_command is entered, so building it is not part
    // of the figure.
    qv::bench::time_command(s, recv_fixture().app, "get_customer_credit",
                            R"({"creditId":)" + std::to_string(recv_fixture().some_credit) + "}");
}

// Prints the aggregates of the five repetitions, the median among them, and not the single runs.
#define QV_RECEIVABLES_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
QV_RECEIVABLES_BENCH(BM_ReceivePayment20Invoices2Credits);
QV_RECEIVABLES_BENCH(BM_OpenInvoicesOf5000InvoiceCustomer);
QV_RECEIVABLES_BENCH(BM_ReceivedPaymentsLimit200);
QV_RECEIVABLES_BENCH(BM_ListAllCustomerCredits);
QV_RECEIVABLES_BENCH(BM_GetOneCustomerCredit);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Checked before the fixture is built, so a mistyped flag ends the program at once.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Building here keeps the inserts out of the first benchmark's time. The build time goes to
    // stderr, apart from the results on stdout.
    const auto start = std::chrono::steady_clock::now();
    (void)recv_fixture();
    std::fprintf(stderr, "fixture built in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With the error_code form a failed delete does not throw once the results are out.
    // QV_BENCH_KEEP keeps the folder when it is set at all, even to an empty value.
    if (!std::getenv("QV_BENCH_KEEP")) std::filesystem::remove_all(recv_fixture().dir, ec);
    return 0;
}
