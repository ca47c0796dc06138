// Banking on a company with a long history: one checking account whose
// ledger account holds 200,000 journal lines over three years, 50,000 bank
// transactions on the account in mixed states, and ten finalized
// reconciliations that cleared 190,000 of the lines, with an open draft on
// top. Measures through the dispatch: the transaction list (first page, a
// search text, a date range), the reconciliation summary, the worksheet, one
// tick, and finalizing. Every 10th entry is a register entry with its details
// row (20,000), every 100th is voided by the entry after it (2,000); a second
// account holds 100,000 lines to show that the register grows linearly. The
// register cases: the register with limit 200 and 0, the payee list, the last
// entry for a payee, creating a split check, voiding a register check.
// The fixture is built once per run with bulk inserts
// in one transaction, in a temporary folder. Later banking work adds its
// cases here over the same fixture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include <unistd.h>

#include "support/dispatch_call.hpp"
#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"

namespace {

constexpr int kEntries = 200'000;      // one line each on the bank's ledger account
constexpr int kBankTransactions = 50'000;
constexpr int kReconciliations = 10;
constexpr int kEntriesPerStatement = 19'500;  // every 39th line is left uncleared: 190,000 cleared
constexpr int kDays = 1096;                   // 2022-01-01 .. 2024-12-31

struct Fixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    std::int64_t bank_id = 0;
    std::int64_t draft_id = 0;
    std::int64_t tick_line = 0;  // an uncleared line of the draft's worksheet
    std::int64_t half_bank_id = 0;  // the account with 100,000 lines
    std::int64_t rent = 0, wages = 0;
};

constexpr int kHalfEntries = 100'000;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fixture: %s failed\n", what);
        std::abort();
    }
}

// Day `n` from 2022-01-01 as "YYYY-MM-DD".
std::string day(int n) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2022;
    for (;;) {
        const int in_year = (year % 4 == 0) ? 366 : 365;
        if (n < in_year) break;
        n -= in_year;
        ++year;
    }
    int month = 0;
    for (;; ++month) {
        const int len = lengths[month] + (month == 1 && year % 4 == 0 ? 1 : 0);
        if (n < len) break;
        n -= len;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month + 1, n + 1);
    return buf;
}

std::string entry_date(int e) { return day(static_cast<int>(static_cast<long long>(e) * kDays / kEntries)); }
double entry_amount(int e) { return (e % 3 == 0 ? 1.0 : -1.0) * (5.0 + (e % 9973) / 100.0); }

Fixture& fixture() {
    static Fixture* f = [] {
        auto* fx = new Fixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-banking-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        auto id_of = [&](const char* number) {
            auto r = c.query_row("SELECT id FROM accounts WHERE account_number = ?1",
                                 [](qv::db::Stmt& s) { return s.get_int64(0); }, number);
            check(r.has_value(), number);
            return *r;
        };
        const auto checking = id_of("1010"), sales = id_of("4000"), expense = id_of("6500");
        fx->rent = id_of("6200");
        fx->wages = id_of("6000");
        check(c.exec_batch("BEGIN").has_value(), "begin");
        check(c.execute("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Operating', "
                        "'checking', ?1)",
                        checking)
                  .has_value(),
              "bank account");
        fx->bank_id = c.last_insert_rowid();

        std::vector<std::int64_t> bank_lines;
        bank_lines.reserve(kEntries);
        std::int64_t last_register_entry = 0;
        for (int e = 0; e < kEntries; ++e) {
            const bool register_entry = e % 10 == 0;
            const bool reversal = e % 100 == 1;  // voids the register entry just before it
            const std::string payee = "Vendor " + std::to_string(e % 700);
            check(c.execute("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted, "
                            "source_type, source_id, reverses_entry_id) VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6)",
                            "B-" + std::to_string(e), entry_date(e),
                            register_entry ? "Check #" + std::to_string(e) + " \xE2\x80\x94 " + payee
                                           : std::string("Bench entry"),
                            register_entry ? std::optional<std::string>("bank_register")
                            : reversal     ? std::optional<std::string>("reversal")
                                           : std::nullopt,
                            register_entry ? std::optional<std::int64_t>(fx->bank_id) : std::nullopt,
                            reversal ? std::optional<std::int64_t>(last_register_entry) : std::nullopt)
                      .has_value(),
                  "entry");
            const std::int64_t entry_id = c.last_insert_rowid();
            if (register_entry) {
                last_register_entry = entry_id;
                check(c.execute("INSERT INTO bank_register_details (journal_entry_id, bank_account_id, entry_type, "
                                "payee, check_number) VALUES (?1, ?2, ?3, ?4, ?5)",
                                entry_id, fx->bank_id, entry_amount(e) > 0 ? "deposit" : "check", payee,
                                std::to_string(e))
                          .has_value(),
                      "details");
            }
            const double a = entry_amount(e);
            check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                            "credit_amount, line_order) VALUES (?1, ?2, ?3, ?4, 1)",
                            entry_id, checking, a > 0 ? a : 0.0, a < 0 ? -a : 0.0)
                      .has_value(),
                  "bank line");
            bank_lines.push_back(c.last_insert_rowid());
            check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                            "credit_amount, line_order) VALUES (?1, ?2, ?3, ?4, 2)",
                            entry_id, a > 0 ? sales : expense, a < 0 ? -a : 0.0, a > 0 ? a : 0.0)
                      .has_value(),
                  "other line");
        }
        // The second account: 100,000 one-line entries on 1020.
        const auto savings = id_of("1020");
        check(c.execute("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Half', "
                        "'savings', ?1)",
                        savings)
                  .has_value(),
              "half account");
        fx->half_bank_id = c.last_insert_rowid();
        for (int e = 0; e < kHalfEntries; ++e) {
            check(c.execute("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted) VALUES "
                            "(?1, ?2, 'Half entry', 1)",
                            "H-" + std::to_string(e), day(e * kDays / kHalfEntries))
                      .has_value(),
                  "half entry");
            const std::int64_t entry_id = c.last_insert_rowid();
            const double a = entry_amount(e);
            check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                            "credit_amount, line_order) VALUES (?1, ?2, ?3, ?4, 1), (?1, ?5, ?4, ?3, 2)",
                            entry_id, savings, a > 0 ? a : 0.0, a < 0 ? -a : 0.0, a > 0 ? sales : expense)
                      .has_value(),
                  "half lines");
        }
        check(c.exec_batch("UPDATE accounts SET current_balance = COALESCE((SELECT SUM(debit_amount - credit_amount) "
                           "FROM journal_entry_lines WHERE account_id = accounts.id), 0)")
                  .has_value(),
              "balances");

        const char* states[] = {"unreconciled", "unreconciled", "unreconciled", "matched", "reconciled",
                                "reconciled",   "reconciled",   "reconciled",   "excluded", "unreconciled"};
        for (int t = 0; t < kBankTransactions; ++t) {
            const std::string description =
                (t % 50 == 0 ? "COFFEE SHOP " : t % 7 == 0 ? "ACH PAYROLL " : "POS PURCHASE ") + std::to_string(t);
            check(c.execute("INSERT INTO bank_transactions (bank_account_id, transaction_id, transaction_date, "
                            "description, amount, reconciliation_status, payee) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                            fx->bank_id, "FIT" + std::to_string(t), day(t * kDays / kBankTransactions), description,
                            entry_amount(t), states[t % 10], t % 3 ? "Vendor " + std::to_string(t % 400) : "")
                      .has_value(),
                  "bank transaction");
        }

        double balance = 0.0;
        for (int k = 0; k < kReconciliations; ++k) {
            const int first = k * kEntriesPerStatement, last = first + kEntriesPerStatement - 1;
            const double beginning = balance;
            for (int e = first; e <= last; ++e)
                if (e % 39 != 0) balance += entry_amount(e);
            check(c.execute("INSERT INTO bank_reconciliations (bank_account_id, statement_date, "
                            "statement_ending_balance, beginning_balance, status, finalized_at) VALUES "
                            "(?1, ?2, ?3, ?4, 'finalized', datetime('now'))",
                            fx->bank_id, entry_date(last), balance, beginning)
                      .has_value(),
                  "reconciliation");
            const std::int64_t rec = c.last_insert_rowid();
            for (int e = first; e <= last; ++e)
                if (e % 39 != 0)
                    check(c.execute("INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) "
                                    "VALUES (?1, ?2)",
                                    rec, bank_lines[e])
                              .has_value(),
                          "item");
        }
        // The open draft: statement at the end of the history, nothing ticked
        // yet, so that it finalizes with a difference of 0.
        check(c.execute("INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance, "
                        "beginning_balance, status) VALUES (?1, ?2, ?3, ?3, 'draft')",
                        fx->bank_id, day(kDays - 1), balance)
                  .has_value(),
              "draft");
        fx->draft_id = c.last_insert_rowid();
        fx->tick_line = bank_lines[kEntries - 7];
        check(c.exec_batch("COMMIT").has_value(), "commit");
        check(c.exec_batch("ANALYZE").has_value(), "analyze");
        return fx;
    }();
    return *f;
}

qv::lib::CommandReply call(const std::string& name, const std::string& args) {
    return qv::bench::call_command(fixture().state, name, args);
}

void run(benchmark::State& state, const std::string& name, const std::string& args) {
    qv::bench::time_command(state, fixture().state, name, args);
}

std::string account_arg() { return "{\"bankAccountId\":" + std::to_string(fixture().bank_id) + "}"; }
std::string draft_arg() { return "{\"reconciliationId\":" + std::to_string(fixture().draft_id) + "}"; }

void BM_TransactionsFirstPage(benchmark::State& state) { run(state, "get_bank_transactions", R"({"filter":{}})"); }
BENCHMARK(BM_TransactionsFirstPage)->Unit(benchmark::kMillisecond);

void BM_TransactionsSearch(benchmark::State& state) {
    run(state, "get_bank_transactions", R"({"filter":{"search":"coffee"}})");
}
BENCHMARK(BM_TransactionsSearch)->Unit(benchmark::kMillisecond);

void BM_TransactionsDateRange(benchmark::State& state) {
    run(state, "get_bank_transactions", R"({"filter":{"date_from":"2023-06-01","date_to":"2023-06-30"}})");
}
BENCHMARK(BM_TransactionsDateRange)->Unit(benchmark::kMillisecond);

void BM_ReconciliationSummary(benchmark::State& state) { run(state, "get_reconciliation_summary", account_arg()); }
BENCHMARK(BM_ReconciliationSummary)->Unit(benchmark::kMillisecond);

void BM_Worksheet(benchmark::State& state) { run(state, "get_reconciliation_worksheet", draft_arg()); }
BENCHMARK(BM_Worksheet)->Unit(benchmark::kMillisecond);

// One tick per iteration, alternately clearing and un-clearing the same line
// (the reply is the refreshed worksheet); the line ends un-cleared.
void BM_TickLine(benchmark::State& state) {
    const std::string base = "{\"reconciliationId\":" + std::to_string(fixture().draft_id) +
                             ",\"journalEntryLineId\":" + std::to_string(fixture().tick_line) + ",\"cleared\":";
    bool on = true;
    for (auto _ : state) {
        auto r = call("set_reconciliation_line_cleared", base + (on ? "true}" : "false}"));
        if (!r.ok) {
            state.SkipWithError(r.body.c_str());
            return;
        }
        on = !on;
    }
    if (!on) (void)call("set_reconciliation_line_cleared", base + "false}");
}
BENCHMARK(BM_TickLine)->Unit(benchmark::kMillisecond);

// Finalize the draft (timed), then reopen it (not timed).
void BM_Finalize(benchmark::State& state) {
    for (auto _ : state) {
        auto r = call("finalize_bank_reconciliation", draft_arg());
        if (!r.ok) {
            state.SkipWithError(r.body.c_str());
            return;
        }
        state.PauseTiming();
        auto back = call("reopen_bank_reconciliation", draft_arg());
        if (!back.ok) state.SkipWithError(back.body.c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Finalize)->Unit(benchmark::kMillisecond);

std::string register_arg(std::int64_t bank, int limit) {
    return "{\"bankAccountId\":" + std::to_string(bank) + ",\"limit\":" + std::to_string(limit) + "}";
}

void BM_Register200(benchmark::State& state) { run(state, "get_bank_register", register_arg(fixture().bank_id, 200)); }
BENCHMARK(BM_Register200)->Unit(benchmark::kMillisecond);

// The whole register: 200,000 lines, and 100,000 on the second account.
void BM_RegisterAll(benchmark::State& state) {
    run(state, "get_bank_register", register_arg(fixture().bank_id, 0));
    const auto r = call("get_bank_register", register_arg(fixture().bank_id, 0));
    state.counters["reply_MB"] = static_cast<double>(r.body.size()) / 1e6;
}
BENCHMARK(BM_RegisterAll)->Unit(benchmark::kMillisecond);

void BM_RegisterAllHalf(benchmark::State& state) {
    run(state, "get_bank_register", register_arg(fixture().half_bank_id, 0));
}
BENCHMARK(BM_RegisterAllHalf)->Unit(benchmark::kMillisecond);

void BM_RegisterPayees(benchmark::State& state) { run(state, "get_register_payees", "{}"); }
BENCHMARK(BM_RegisterPayees)->Unit(benchmark::kMillisecond);

void BM_LastEntryForPayee(benchmark::State& state) {
    run(state, "get_last_register_entry_for_payee", R"({"payee":"VENDOR 350"})");
}
BENCHMARK(BM_LastEntryForPayee)->Unit(benchmark::kMillisecond);

std::string split_check_arg() {
    const auto& f = fixture();
    return "{\"entry\":{\"bank_account_id\":" + std::to_string(f.bank_id) +
           ",\"entry_type\":\"check\",\"date\":\"2025-01-15\",\"amount\":100,\"payee\":\"Vendor 1\","
           "\"splits\":[{\"account_id\":" + std::to_string(f.rent) + ",\"amount\":60},{\"account_id\":" +
           std::to_string(f.wages) + ",\"amount\":40}]}}";
}

void BM_CreateSplitCheck(benchmark::State& state) { run(state, "create_bank_register_entry", split_check_arg()); }
BENCHMARK(BM_CreateSplitCheck)->Unit(benchmark::kMillisecond);

// Each iteration voids a check written (untimed) just before it.
void BM_VoidRegisterCheck(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto made = call("create_bank_register_entry", split_check_arg());
        state.ResumeTiming();
        if (!made.ok) {
            state.SkipWithError(made.body.c_str());
            return;
        }
        auto r = call("void_check", "{\"request\":{\"kind\":\"register\",\"id\":" + made.body +
                                        ",\"void_date\":\"2025-01-20\"}}");
        if (!r.ok) {
            state.SkipWithError(r.body.c_str());
            return;
        }
    }
}
BENCHMARK(BM_VoidRegisterCheck)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto start = std::chrono::steady_clock::now();
    (void)fixture();
    std::fprintf(stderr, "fixture: %d ledger lines on the bank, %d bank transactions, %d finalized "
                 "reconciliations, built in %.1f s\n",
                 kEntries, kBankTransactions, kReconciliations,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // QV_BENCH_KEEP=1 keeps the company file for looking at query plans.
    if (!std::getenv("QV_BENCH_KEEP")) {
        std::error_code ec;
        std::filesystem::remove_all(fixture().dir, ec);
    } else {
        std::fprintf(stderr, "fixture kept in %s\n", fixture().dir.c_str());
    }
    return 0;
}
