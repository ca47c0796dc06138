// Document batches: customer statements for 2,000 customers of about 20
// activity lines each, statements of giving for 5,000 donors, and a printed
// batch of 500 register checks (print_register_checks through the dispatch:
// the connection lock is held from BEGIN to COMMIT, across the layout and the
// file write, so the time per batch is how long other writers wait). Pages
// and peak memory (max RSS) are printed at the end.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "models/banking/bank_register.hpp"
#include "services/banking/register_entries.hpp"
#include "services/documents/statement_documents.hpp"
#include "support/dispatch_call.hpp"

namespace {

// The first 2,000 customers get ten invoices, the other donors one. It must not exceed kDonors:
// the fixture resizes its id list to this count, and a longer list would be padded with id 0.
constexpr int kStatementCustomers = 2000;
constexpr int kDonors = 5000;
constexpr int kBatchChecks = 500;

struct BatchBenchFixture {
    std::filesystem::path dir;
    std::shared_ptr<qv::db::Database> db;
    std::vector<std::int64_t> customers;
    std::int64_t bank = 0;
    std::int64_t rent = 0;
};

// The lock is taken and released for each statement, so the fixture's BEGIN and COMMIT span many
// separate holds of the same connection. An error is printed and the caller goes on.
void run_sql(qv::db::Database& db, const std::string& sql) {
    auto g = qv::db::lock_connection(db);
    if (auto r = g->exec_batch(sql); !r) std::fprintf(stderr, "%s\n", r.error().message.c_str());
}

// Reads the first column of the first row, and gives 0 when the query yields no value.
std::int64_t scalar(qv::db::Database& db, const std::string& sql) {
    auto g = qv::db::lock_connection(db);
    return g->query_row(sql, [](qv::db::Stmt& s) { return s.get_int64(0); }).value_or(0);
}

BatchBenchFixture& batch_fixture() {
    // The static is filled by the first benchmark that asks, and the others reuse the same books.
    // The object is not deleted, so the returned reference holds until the process ends.
    static BatchBenchFixture* fx = [] {
        auto* f = new BatchBenchFixture;
        f->dir = std::filesystem::temp_directory_path() / ("qv-batch-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f->dir);
        f->db = *qv::db::open_company_database((f->dir / "accounting.db").string());
        auto& db = *f->db;
        run_sql(db, "UPDATE company_settings SET company_name = 'Quorvane Supply Co', currency_code = 'USD'");
        // One transaction covers all the inserts: 5,000 customers, 2,000 x 10 + 3,000 x 1 = 23,000
        // invoices and as many payments. Without it each insert would be a commit of its own.
        run_sql(db, "BEGIN");
        // Customers with 10 invoices and 10 payments each (about 20 lines).
        for (int c = 1; c <= kDonors; ++c) {
            run_sql(db, "INSERT INTO customers (id, company_name, billing_address_line1, billing_city) VALUES (" +
                            std::to_string(c) + ", 'Customer " + std::to_string(c) + "', '1 Main St', 'Austin')");
            const int invoices = c <= kStatementCustomers ? 10 : 1;
            for (int i = 0; i < invoices; ++i) {
                const auto n = std::to_string(c) + "-" + std::to_string(i);
                // Starting at 10 keeps the day at two digits (10 to 19), so the dates are valid
                // without padding and fall inside the range both statement benchmarks ask for.
                const auto day = std::to_string(10 + i);
                run_sql(db, "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, "
                            "amount_paid, balance_due) VALUES ('INV-" + n + "', " + std::to_string(c) + ", '2026-03-" +
                                day + "', '2026-04-" + day + "', 'sent', 100, 60, 40)");
                // last_insert_rowid() is the invoice inserted just above, so no other insert may
                // come between the two on this connection. The 60 paid equals the invoice's
                // amount_paid and leaves its balance of 40.
                run_sql(db, "INSERT INTO payments (invoice_id, payment_date, amount, payment_method) VALUES "
                            "(last_insert_rowid(), '2026-03-" + day + "', 60, 'check')");
            }
            f->customers.push_back(c);
        }
        // Ids were pushed in order from 1, so this keeps customers 1 to 2,000, the ones with ten
        // invoices. The rest stay in the database for the giving statements.
        f->customers.resize(kStatementCustomers);
        run_sql(db, "COMMIT");
        const auto checking = scalar(db, "SELECT id FROM accounts WHERE account_number = '1010'");
        f->rent = scalar(db, "SELECT id FROM accounts WHERE account_number = '6200'");
        run_sql(db, "INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Operating', "
                    "'checking', " + std::to_string(checking) + ")");
        // The bank account inserted just above has the highest id.
        f->bank = scalar(db, "SELECT MAX(id) FROM bank_accounts");
        return f;
    }();
    return *fx;
}

// On Linux ru_maxrss is in KiB. It is a high-water mark for the whole process, so it takes in the
// fixture as well as the benchmarks.
long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Counts page objects by their text, which works only while the PDF holds its page dictionaries
// uncompressed and spelled exactly so.
std::size_t page_count(const std::vector<std::uint8_t>& pdf) {
    const std::string s(pdf.begin(), pdf.end());
    std::size_t n = 0;
    for (auto at = s.find("/Type /Page"); at != std::string::npos; at = s.find("/Type /Page", at + 1)) {
        // The search text is also the start of "/Type /Pages", the page tree's node. A file with
        // one such node and three pages gives four hits and a count of 3.
        if (s.compare(at, 12, "/Type /Pages") != 0) ++n;
    }
    return n;
}

void BM_CustomerStatementBatch(benchmark::State& state) {
    auto& f = batch_fixture();
    std::size_t pages = 0;
    for (auto _ : state) {
        auto r = qv::documents::build_customer_statements_pdf(*f.db, f.customers, "2026-01-01", "2026-12-31");
        if (!r) state.SkipWithError(qv::format_app_error(r.error()).c_str());
        else pages = page_count(*r);
    }
    state.counters["pages"] = static_cast<double>(pages);
}
// One iteration is fixed because a batch is long; otherwise the library would choose its own
// number of repeats.
BENCHMARK(BM_CustomerStatementBatch)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GivingStatementBatch(benchmark::State& state) {
    auto& f = batch_fixture();
    std::size_t pages = 0;
    std::size_t donors = 0;
    for (auto _ : state) {
        auto r = qv::documents::build_giving_statements_pdf(*f.db, "2026-01-01", "2026-12-31");
        if (!r) {
            state.SkipWithError(qv::format_app_error(r.error()).c_str());
        } else {
            pages = page_count(r->pdf);
            donors = r->count;
        }
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["donors"] = static_cast<double>(donors);
}
BENCHMARK(BM_GivingStatementBatch)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrintRegisterChecks(benchmark::State& state) {
    auto& f = batch_fixture();
    qv::lib::AppState app;
    app.database = f.db;
    for (auto _ : state) {
        // Making the 500 checks is kept out of the time; the clock runs again only for the print
        // command.
        state.PauseTiming();
        std::string ids;
        for (int i = 0; i < kBatchChecks; ++i) {
            qv::models::BankRegisterEntry e;
            e.bank_account_id = f.bank;
            e.entry_type = "check";
            e.date = "2026-03-05";
            // Each check gets its own amount, from 125.50 for the first to 624.50 for the last.
            e.amount = 125.5 + i;
            e.category_account_id = f.rent;
            e.payee = "Payee " + std::to_string(i);
            e.to_print = true;
            auto id = qv::banking::create_register_entry(*f.db, e);
            if (!id) state.SkipWithError(qv::format_app_error(id.error()).c_str());
            // The comma goes before every id but the first, so ids 17, 18 and 19 become
            // "17,18,19", ready for the JSON array below.
            ids += (ids.empty() ? "" : ",") + std::to_string(id.value_or(0));
        }
        const auto args = "{\"request\":{\"bank_account_id\":" + std::to_string(f.bank) + ",\"journal_entry_ids\":[" +
                          ids + "]},\"filePath\":\"" + (f.dir / "checks.pdf").string() + "\"}";
        state.ResumeTiming();
        auto reply = qv::bench::call_command(app, "print_register_checks", args);
        if (!reply.ok) state.SkipWithError(reply.body.c_str());
    }
    state.counters["pages"] = kBatchChecks;
}
BENCHMARK(BM_PrintRegisterChecks)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("peak memory (max RSS): %ld KiB\n", peak_rss_kb());
    return 0;
}
