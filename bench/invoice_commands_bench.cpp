// The invoice commands through the dispatch on a company of 100,000 invoices
// (1 to 6 lines, 20,000 customers, the posted ones with their 3-line entries:
// about 300,000 journal lines). Measures create_invoice (3 taxed lines,
// posted), update_invoice that changes nothing (no repost) and one that moves
// the date (reversal and new entry), record_payment, void_invoice of a paid
// invoice (reversal and refund), and get_invoices page 1 of 100 in the
// default order and by customer, each with the overdue refresh. The fixture
// is built once with plain SQL in one transaction, in a temporary folder.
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
#include "support/dispatch_call.hpp"
#include "util/dates.hpp"
#include "support/bench_fixture.hpp"
#include "support/bench_statistics.hpp"

namespace {

// Customer ids are taken to run from 1 to this count in the fresh table, and the invoices pick
// theirs from that range.
constexpr int kCmdCustomers = 20'000;
constexpr int kCmdInvoices = 100'000;

struct CommandFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    std::int64_t journal_lines = 0;
    std::string tax_rate;  // id of the rate new invoices' lines are taxed at
};


// Gives a date relative to the local day; negative offsets lie in the past. Both results are used
// unchecked, so offsets must stay within the calendar the date functions handle.
std::string cmd_days_from_today(std::int64_t offset) {
    const auto today = qv::dates::parse_civil_date(qv::dates::local_today());
    return qv::dates::format_civil_date(*qv::dates::add_days(*today, offset));
}

// Finds an account's id by its number, so the fixture does not depend on the order in which a new
// company's accounts were inserted. A missing account is reported by its number.
std::int64_t account_id(qv::db::Connection& c, const char* number) {
    auto r = c.query_row("SELECT id FROM accounts WHERE account_number = ?1",
                         [](const qv::db::Stmt& st) { return st.get_int64(0); }, std::string(number));
    qv::bench::fixture_check(r.has_value(), number);
    return *r;
}

// Builds the company once, on the first call, and hands out the same object afterwards. It is
// never deleted, so the database stays open through every benchmark.
CommandFixture& fixture() {
    static CommandFixture* f = [] {
        auto* fx = new CommandFixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-invoice-cmd-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        // The rate the new invoices' lines are taxed at (8.25 %), made before the
        // fixture takes the connection: the command runs on another thread.
        auto rate = qv::bench::call_command(fx->state, "create_tax_rate", R"({"rate":{"name":"Bench","rate":8.25}})");
        qv::bench::fixture_check(rate.ok, rate.body.c_str());
        // The reply is kept as text, because it is only ever pasted into the JSON of new invoices.
        fx->tax_rate = rate.body;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        const std::int64_t ar = account_id(c, "1100"), sales = account_id(c, "4000"), tax = account_id(c, "2200");
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        // The fixed seed repeats the same customers, statuses and amounts on every run, so figures
        // can be compared; only the dates move with the current day.
        std::mt19937 rng(31);
        // The random number in front makes the order by name differ from the order by id, which
        // gives the sort by customer real work. The counter at the end keeps the names distinct.
        for (int i = 0; i < kCmdCustomers; ++i)
            qv::bench::fixture_check(c.execute("INSERT INTO customers (company_name) VALUES (?1)",
                                "Customer " + std::to_string(rng() % 100000) + " " + std::to_string(i))
                          .has_value(),
                      "customer");
        // Paid stands twice, so about a quarter of the invoices are paid and an eighth have each
        // other status. The draw takes no account of the due date.
        const char* const statuses[] = {"draft", "sent", "paid", "paid", "void", "partial", "overdue", "viewed"};
        for (int n = 0; n < kCmdInvoices; ++n) {
            const std::int64_t customer = 1 + static_cast<std::int64_t>(rng() % kCmdCustomers);
            const std::string status = statuses[rng() % std::size(statuses)];
            const std::int64_t age = static_cast<std::int64_t>(rng() % 730);
            // The due date is 30 days after the invoice date: an invoice 45 days old was due 15
            // days ago, and one 10 days old is due in 20.
            const std::string date = cmd_days_from_today(-age), due = cmd_days_from_today(30 - age);
            qv::bench::fixture_check(c.execute("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status) "
                                "VALUES (?1, ?2, ?3, ?4, ?5)",
                                "B-" + std::to_string(1000 + n), customer, date, due, status)
                          .has_value(),
                      "invoice");
            // Must be read before the line items go in, since each insert replaces the last row
            // id.
            const std::int64_t id = c.last_insert_rowid();
            double subtotal = 0;
            const int line_count = 1 + static_cast<int>(rng() % 6);
            for (int k = 0; k < line_count; ++k) {
                const double price = 5.0 + static_cast<double>(rng() % 20000) / 100.0;
                subtotal += price;
                // The quantity is 1, so the same parameter serves as unit price and line total.
                qv::bench::fixture_check(c.execute("INSERT INTO invoice_line_items (invoice_id, line_order, description, quantity, "
                                    "unit_price, line_total) VALUES (?1, ?2, 'Item', 1, ?3, ?3)",
                                    id, k, price)
                              .has_value(),
                          "line");
            }
            // Tax at 5 %, rounded to the cent: 49.99 gives 249.95 + 0.5, cut to 250, so 2.50.
            // These rows are written directly and do not use the 8.25 % rate.
            const double t = static_cast<double>(static_cast<std::int64_t>(subtotal * 5 + 0.5)) / 100.0;
            const double total = subtotal + t;
            // Paid and void invoices owe nothing; every other status carries its full total as the
            // balance.
            const double balance = status == "paid" || status == "void" ? 0.0 : total;
            // The totals follow in an update because the subtotal is known only after the lines
            // have been drawn.
            qv::bench::fixture_check(c.execute("UPDATE invoices SET subtotal = ?1, tax_amount = ?2, total = ?3, balance_due = ?4 "
                                "WHERE id = ?5",
                                subtotal, t, total, balance, id)
                          .has_value(),
                      "totals");
            // Drafts and void invoices get no journal entry, so their link to one stays unset.
            if (status == "draft" || status == "void") continue;
            qv::bench::fixture_check(c.execute("INSERT INTO journal_entries (entry_number, entry_date, description, source_type, "
                                "source_id, is_posted) VALUES (?1, ?2, ?3, 'invoice', ?4, 1)",
                                "JE-B" + std::to_string(n), date, "Invoice B-" + std::to_string(1000 + n), id)
                          .has_value(),
                      "entry");
            const std::int64_t entry = c.last_insert_rowid();
            // Receivables are debited with the total, and sales and tax credited with its two
            // parts, so the entry balances: 105 against 100 and 5.
            const std::pair<std::int64_t, std::pair<double, double>> lines[] = {
                {ar, {total, 0}}, {sales, {0, subtotal}}, {tax, {0, t}}};
            int order = 1;
            for (const auto& [account, amounts] : lines) {
                qv::bench::fixture_check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                                    "credit_amount, line_order) VALUES (?1, ?2, ?3, ?4, ?5)",
                                    entry, account, amounts.first, amounts.second, order++)
                              .has_value(),
                          "entry line");
                ++fx->journal_lines;
            }
            // The entry already names the invoice as its source; this sets the link in the other
            // direction, which needs the entry's id.
            qv::bench::fixture_check(c.execute("UPDATE invoices SET journal_entry_id = ?1 WHERE id = ?2", entry, id).has_value(),
                      "link");
        }
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

// Arguments for a posted invoice of three equal lines, each with 8.25 % tax to agree with the
// fixture's rate. At a price of 40 a line carries 3.30 tax and the invoice comes to 129.90. The
// due date in 2099 keeps these invoices from becoming overdue.
std::string new_invoice_args(double price, const std::string& date) {
    std::string lines;
    for (int k = 0; k < 3; ++k)
        lines += std::string(k ? "," : "") + R"({"description":"Work","quantity":1,"unit_price":)" +
                 std::to_string(price) + R"(,"tax_rate_id":)" + fixture().tax_rate + R"(,"tax_amount":)" +
                 std::to_string(price * 0.0825) + "}";
    return R"({"invoice":{"invoice_number":"","customer_id":77,"invoice_date":")" + date +
           R"(","due_date":"2099-01-01","status":"sent","line_items":[)" + lines + "]}}";
}

// A new posted invoice; its reply body (the Invoice JSON).
std::string created(double price, const std::string& date = "2026-06-01") {
    // Used as setup by the benchmarks that need an invoice to work on; they call it outside their
    // timed part.
    auto r = qv::bench::call_command(fixture().state, "create_invoice", new_invoice_args(price, date));
    qv::bench::fixture_check(r.ok, r.body.c_str());
    return r.body;
}

// Cuts the id out of the reply without parsing it. This relies on the invoice's own id being the
// first such key and having a comma after it. The opening quote in the search text keeps keys like
// customer_id from matching, and 5 is that text's length.
std::string id_of(const std::string& invoice_json) {
    const auto at = invoice_json.find(R"("id":)") + 5;
    return invoice_json.substr(at, invoice_json.find(',', at) - at);
}

void BM_CreateInvoice(benchmark::State& s) {
    // The number is sent empty, and each iteration leaves one more invoice in the company.
    qv::bench::time_command(s, fixture().state, "create_invoice", new_invoice_args(40, "2026-06-01"));
}

void BM_UpdateInvoiceUnchanged(benchmark::State& s) {
    // The reply of the creation is sent back as it came, so the update finds no difference to
    // post.
    const std::string body = created(40);
    qv::bench::time_command(s, fixture().state, "update_invoice", R"({"invoice":)" + body + "}");
}

void BM_UpdateInvoiceReposts(benchmark::State& s) {
    std::string body = created(40);
    const std::string a = R"({"invoice":)" + body + "}";
    std::string b = a;
    // Changes the first place the date occurs in the JSON, so the invoice date must come before
    // any other field with that day. If the date were written differently, the search would fail
    // and replace would throw.
    b.replace(b.find("2026-06-01"), 10, "2026-06-02");
    bool flip = false;
    for (auto _ : s) {
        // The invoice starts on the date in a, so b goes first, and taking turns makes every
        // update a real change of date. Sending the same one twice would time the unchanged case.
        auto r = qv::bench::call_command(fixture().state, "update_invoice", flip ? a : b);
        if (!r.ok) s.SkipWithError(r.body.c_str());
        flip = !flip;
    }
}

void BM_RecordPayment(benchmark::State& s) {
    // Three lines of 1,000,000 plus tax make 3,247,500, enough for 2,598,000 payments of 1.25, so
    // the balance does not run out while the benchmark repeats.
    const std::string id = id_of(created(1'000'000));
    qv::bench::time_command(s, fixture().state, "record_payment",
                            R"({"payment":{"invoice_id":)" + id + R"(,"payment_date":"2026-06-05","amount":1.25}})");
}

void BM_VoidPaidInvoice(benchmark::State& s) {
    for (auto _ : s) {
        // Voiding uses an invoice up, so each iteration makes and pays a new one with the clock
        // stopped.
        s.PauseTiming();
        const std::string id = id_of(created(40));
        // The amount is the whole total, 3 * (40 + 3.30) = 129.90, so the invoice is fully paid
        // when it is voided.
        auto paid = qv::bench::call_command(fixture().state, "record_payment",
                                            R"({"payment":{"invoice_id":)" + id +
                                                R"(,"payment_date":"2026-06-05","amount":129.9}})");
        if (!paid.ok) s.SkipWithError(paid.body.c_str());
        s.ResumeTiming();
        auto r = qv::bench::call_command(fixture().state, "void_invoice", R"({"id":)" + id + "}");
        if (!r.ok) s.SkipWithError(r.body.c_str());
    }
}

void BM_InvoiceListPage1(benchmark::State& s) {
    qv::bench::time_command(s, fixture().state, "get_invoices", R"({"filter":{"page":1,"per_page":100}})");
}

// The sort is on the customer's name, whose random start gives an order unrelated to the invoice
// ids.
void BM_InvoiceListPage1ByCustomer(benchmark::State& s) {
    qv::bench::time_command(s, fixture().state, "get_invoices",
                            R"({"filter":{"page":1,"per_page":100,"sort_by":"customer","sort_dir":"asc"}})");
}

// Each benchmark is repeated five times and only the aggregates, such as mean and deviation, are
// printed. The function is entered anew for each repetition, so its setup, such as a fresh
// invoice, runs again.
#define QV_INVOICE_CMD_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
// By default the benchmarks run in the order registered, so the two lists at the end also see the
// invoices the earlier ones created.
QV_INVOICE_CMD_BENCH(BM_CreateInvoice);
QV_INVOICE_CMD_BENCH(BM_UpdateInvoiceUnchanged);
QV_INVOICE_CMD_BENCH(BM_UpdateInvoiceReposts);
QV_INVOICE_CMD_BENCH(BM_RecordPayment);
QV_INVOICE_CMD_BENCH(BM_VoidPaidInvoice);
QV_INVOICE_CMD_BENCH(BM_InvoiceListPage1);
QV_INVOICE_CMD_BENCH(BM_InvoiceListPage1ByCustomer);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Stops on an unknown flag before the long fixture build.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto start = std::chrono::steady_clock::now();
    // The first call builds the company here, so the time is reported separately and does not fall
    // into the first benchmark.
    const auto& fx = fixture();
    std::fprintf(stderr, "fixture: %d customers, %d invoices, %lld journal lines, built in %.1f s\n", kCmdCustomers,
                 kCmdInvoices, static_cast<long long>(fx.journal_lines),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error code overload does not throw, so a folder that cannot be removed does not spoil a
    // finished run.
    std::filesystem::remove_all(fixture().dir, ec);
    return 0;
}
