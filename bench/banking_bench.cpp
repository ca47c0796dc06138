// Banking on a company with a long history: one checking account whose
// ledger account holds 200,000 journal lines over three years, 50,000 bank
// transactions on the account in mixed states, and ten finalized
// reconciliations that cleared 190,000 of the lines, with an open draft on
// top. Measures through the dispatch: the transaction list (first page, a
// search text, a date range), the reconciliation summary, the worksheet, one
// tick, and finalizing. Every 10th entry is a register entry with its details
// row (20,000), every 100th is voided by the entry after it (2,000); a second
// account holds 100,000 lines to show that the register grows linearly, and
// a third 20,000, to show that a register page does not grow with the
// account's history. The register cases: pages of 200 at the newest, middle
// and oldest place of the 200,000-line and the 20,000-line accounts, warm and
// as the first call after the file is opened again; the register with limit
// 200 and 0, a searched page and a page in each column order, the payee
// list, the last entry for a payee, creating a split check, voiding a
// register check. The deposit list's newest 200 of 100,000
// deposits (added to the company the first time that case runs).
// The fixture is built once per run with bulk inserts
// in one transaction, in a temporary folder. Later banking work adds its
// cases here over the same fixture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/dispatch_call.hpp"
#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"
#include "support/bench_fixture.hpp"
#include "support/bench_statistics.hpp"
#include "support/register_history.hpp"
#include "support/sqlite_copy_rate.hpp"
#include "support/statement_profile.hpp"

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
    std::int64_t small_bank_id = 0;  // the account with 20,000 lines
    std::int64_t rent = 0, wages = 0;
};

constexpr int kHalfEntries = 100'000;
constexpr int kSmallEntries = 20'000;


std::string day(int n) { return qv::bench::day_from_2022(n); }

std::string entry_date(int e) { return day(static_cast<int>(static_cast<long long>(e) * kDays / kEntries)); }
double entry_amount(int e) { return qv::bench::history_amount(e); }

Fixture& fixture() {
    static Fixture* f = [] {
        auto* fx = new Fixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-banking-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        auto id_of = [&](const char* number) {
            auto r = c.query_row("SELECT id FROM accounts WHERE account_number = ?1",
                                 [](qv::db::Stmt& s) { return s.get_int64(0); }, number);
            qv::bench::fixture_check(r.has_value(), number);
            return *r;
        };
        const auto checking = id_of("1010"), sales = id_of("4000"), expense = id_of("6500");
        fx->rent = id_of("6200");
        fx->wages = id_of("6000");
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        qv::bench::fixture_check(c.execute("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Operating', "
                        "'checking', ?1)",
                        checking)
                  .has_value(),
              "bank account");
        fx->bank_id = c.last_insert_rowid();

        std::vector<std::int64_t> bank_lines;
        bank_lines.reserve(kEntries);
        std::int64_t last_register_entry = 0;
        const qv::bench::HistoryAccounts history{fx->bank_id, checking, sales, expense};
        for (int e = 0; e < kEntries; ++e)
            bank_lines.push_back(
                qv::bench::write_history_entry(c, history, e, "B-" + std::to_string(e), entry_date(e), last_register_entry));
        // The second account: 100,000 one-line entries on 1020.
        const auto savings = id_of("1020");
        qv::bench::fixture_check(c.execute("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Half', "
                        "'savings', ?1)",
                        savings)
                  .has_value(),
              "half account");
        fx->half_bank_id = c.last_insert_rowid();
        for (int e = 0; e < kHalfEntries; ++e) {
            qv::bench::fixture_check(c.execute("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted) VALUES "
                            "(?1, ?2, 'Half entry', 1)",
                            "H-" + std::to_string(e), day(e * kDays / kHalfEntries))
                      .has_value(),
                  "half entry");
            const std::int64_t entry_id = c.last_insert_rowid();
            const double a = entry_amount(e);
            qv::bench::fixture_check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                            "credit_amount, line_order) VALUES (?1, ?2, ?3, ?4, 1), (?1, ?5, ?4, ?3, 2)",
                            entry_id, savings, a > 0 ? a : 0.0, a < 0 ? -a : 0.0, a > 0 ? sales : expense)
                      .has_value(),
                  "half lines");
        }
        // The third account: 20,000 one-line entries on 1030 over the same days.
        qv::bench::fixture_check(c.execute("INSERT INTO accounts (account_number, name, account_type_id) VALUES "
                                           "('1030', 'Small Checking', 1)")
                                     .has_value(),
                                 "small ledger");
        const auto small = id_of("1030");
        qv::bench::fixture_check(c.execute("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES "
                                           "('Small', 'checking', ?1)",
                                           small)
                                     .has_value(),
                                 "small account");
        fx->small_bank_id = c.last_insert_rowid();
        for (int e = 0; e < kSmallEntries; ++e) {
            qv::bench::fixture_check(c.execute("INSERT INTO journal_entries (entry_number, entry_date, description, "
                                               "is_posted) VALUES (?1, ?2, 'Small entry', 1)",
                                               "S-" + std::to_string(e), day(e * kDays / kSmallEntries))
                                         .has_value(),
                                     "small entry");
            const std::int64_t entry_id = c.last_insert_rowid();
            const double a = entry_amount(e);
            qv::bench::fixture_check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, "
                                               "debit_amount, credit_amount, line_order) VALUES (?1, ?2, ?3, ?4, 1), "
                                               "(?1, ?5, ?4, ?3, 2)",
                                               entry_id, small, a > 0 ? a : 0.0, a < 0 ? -a : 0.0,
                                               a > 0 ? sales : expense)
                                         .has_value(),
                                     "small lines");
        }
        qv::bench::fixture_check(c.exec_batch("UPDATE accounts SET current_balance = COALESCE((SELECT SUM(debit_amount - credit_amount) "
                           "FROM journal_entry_lines WHERE account_id = accounts.id), 0)")
                  .has_value(),
              "balances");

        const char* states[] = {"unreconciled", "unreconciled", "unreconciled", "matched", "reconciled",
                                "reconciled",   "reconciled",   "reconciled",   "excluded", "unreconciled"};
        for (int t = 0; t < kBankTransactions; ++t) {
            const std::string description =
                (t % 50 == 0 ? "COFFEE SHOP " : t % 7 == 0 ? "ACH PAYROLL " : "POS PURCHASE ") + std::to_string(t);
            qv::bench::fixture_check(c.execute("INSERT INTO bank_transactions (bank_account_id, transaction_id, transaction_date, "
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
            qv::bench::fixture_check(c.execute("INSERT INTO bank_reconciliations (bank_account_id, statement_date, "
                            "statement_ending_balance, beginning_balance, status, finalized_at) VALUES "
                            "(?1, ?2, ?3, ?4, 'finalized', datetime('now'))",
                            fx->bank_id, entry_date(last), balance, beginning)
                      .has_value(),
                  "reconciliation");
            const std::int64_t rec = c.last_insert_rowid();
            for (int e = first; e <= last; ++e)
                if (e % 39 != 0)
                    qv::bench::fixture_check(c.execute("INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) "
                                    "VALUES (?1, ?2)",
                                    rec, bank_lines[e])
                              .has_value(),
                          "item");
        }
        // The open draft: statement at the end of the history, nothing ticked
        // yet, so that it finalizes with a difference of 0.
        qv::bench::fixture_check(c.execute("INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance, "
                        "beginning_balance, status) VALUES (?1, ?2, ?3, ?3, 'draft')",
                        fx->bank_id, day(kDays - 1), balance)
                  .has_value(),
              "draft");
        fx->draft_id = c.last_insert_rowid();
        fx->tick_line = bank_lines[kEntries - 7];
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        qv::bench::fixture_check(c.exec_batch("ANALYZE").has_value(), "analyze");
        qv::bench::statistics_if_asked(**db);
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

// The register's own filters: one month of a three-year history (its lines
// and the opening balance before them), and a search over every line.
std::string register_query_arg(std::int64_t bank, const std::string& query) {
    return "{\"bankAccountId\":" + std::to_string(bank) + ",\"limit\":0,\"query\":" + query + "}";
}
void BM_RegisterOneMonth(benchmark::State& state) {
    run(state, "get_bank_register",
        register_query_arg(fixture().bank_id, R"({"from":"2023-06-01","to":"2023-06-30"})"));
}
BENCHMARK(BM_RegisterOneMonth)->Unit(benchmark::kMillisecond);
void BM_RegisterSearchAll(benchmark::State& state) {
    run(state, "get_bank_register", register_query_arg(fixture().bank_id, R"({"search":"no such payee"})"));
}
BENCHMARK(BM_RegisterSearchAll)->Unit(benchmark::kMillisecond);
void BM_RegisterSortedPage(benchmark::State& state) {
    run(state, "get_bank_register",
        "{\"bankAccountId\":" + std::to_string(fixture().bank_id) +
            ",\"limit\":200,\"query\":{\"sort\":\"payee\",\"dir\":\"asc\"}}");
}
BENCHMARK(BM_RegisterSortedPage)->Unit(benchmark::kMillisecond);

// A page of 200 of a search that many lines match (payees "Vendor 1",
// "Vendor 10".."Vendor 199"), and a page of 200 in each column order.
void BM_RegisterSearchPage(benchmark::State& state) {
    run(state, "get_bank_register",
        "{\"bankAccountId\":" + std::to_string(fixture().bank_id) + ",\"limit\":200,\"query\":{\"search\":\"vendor 1\"}}");
}
BENCHMARK(BM_RegisterSearchPage)->Unit(benchmark::kMillisecond);
void BM_RegisterOrderPage(benchmark::State& state) {
    static const char* const kRegisterBenchOrders[] = {"date", "num", "payee", "memo", "category", "payment", "deposit"};
    const std::string sort = kRegisterBenchOrders[state.range(0)];
    state.SetLabel(sort);
    run(state, "get_bank_register",
        "{\"bankAccountId\":" + std::to_string(fixture().bank_id) + ",\"limit\":200,\"query\":{\"sort\":\"" + sort +
            "\",\"dir\":\"" + (sort == "date" ? "asc" : "desc") + "\"}}");
}
BENCHMARK(BM_RegisterOrderPage)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_RegisterAllHalf(benchmark::State& state) {
    run(state, "get_bank_register", register_arg(fixture().half_bank_id, 0));
}
BENCHMARK(BM_RegisterAllHalf)->Unit(benchmark::kMillisecond);

// Pages of 200 lines: the newest, one at the middle of the history and the
// oldest, on the 200,000-line and the 20,000-line accounts (warm).
std::string page_arg(std::int64_t bank, std::int64_t offset) {
    return "{\"bankAccountId\":" + std::to_string(bank) + ",\"limit\":200,\"offset\":" + std::to_string(offset) + "}";
}
void register_page_case(benchmark::State& state, bool small) {
    const auto& f = fixture();
    const std::int64_t lines = small ? kSmallEntries : kEntries;
    const std::int64_t offset = state.range(0) == 0 ? 0 : state.range(0) == 1 ? lines / 2 : lines - 200;
    run(state, "get_bank_register", page_arg(small ? f.small_bank_id : f.bank_id, offset));
    state.counters["offset"] = static_cast<double>(offset);
}
void BM_RegisterPage200k(benchmark::State& state) { register_page_case(state, false); }
BENCHMARK(BM_RegisterPage200k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
void BM_RegisterPage20k(benchmark::State& state) { register_page_case(state, true); }
BENCHMARK(BM_RegisterPage20k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same pages as the first call on a connection that has just opened the
// file (its page cache empty; the system's file cache stays warm). The open
// itself is not timed.
void register_page_after_open(benchmark::State& state, bool small) {
    const auto& f = fixture();
    const std::int64_t lines = small ? kSmallEntries : kEntries;
    const std::int64_t offset = state.range(0) == 0 ? 0 : state.range(0) == 1 ? lines / 2 : lines - 200;
    for (auto _ : state) {
        state.PauseTiming();
        qv::lib::AppState fresh;
        {
            auto db = qv::db::open_company_database((f.dir / "accounting.db").string());
            qv::bench::fixture_check(db.has_value(), "reopen");
            fresh.database = *db;
        }
        state.ResumeTiming();
        auto r = qv::bench::call_command(fresh, "get_bank_register", page_arg(small ? f.small_bank_id : f.bank_id, offset));
        if (!r.ok) {
            state.SkipWithError(r.body.c_str());
            return;
        }
        state.PauseTiming();
        fresh.database.reset();
        state.ResumeTiming();
    }
    state.counters["offset"] = static_cast<double>(offset);
}
void BM_RegisterPage200kAfterOpen(benchmark::State& state) { register_page_after_open(state, false); }
BENCHMARK(BM_RegisterPage200kAfterOpen)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);
void BM_RegisterPage20kAfterOpen(benchmark::State& state) { register_page_after_open(state, true); }
BENCHMARK(BM_RegisterPage20kAfterOpen)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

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

// ---- The deposit list at 100,000 deposits ----
// Deposits of two items each over the three years, written with plain SQL
// the first time a case needs them; the list shows the newest 200.
constexpr int kDeposits = 100'000;

bool deposits_fixture() {
    static const bool built = [] {
        auto& f = fixture();
        auto g = qv::db::lock_connection(*f.state.database);
        auto& c = g.conn();
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin deposits");
        for (int d = 0; d < kDeposits; ++d) {
            qv::bench::fixture_check(c.execute("INSERT INTO deposits (deposit_number, bank_account_id, deposit_date, "
                                               "total) VALUES (?1, ?2, ?3, ?4)",
                                               "DEP-" + std::to_string(d), f.bank_id, day(d * kDays / kDeposits),
                                               2.0 * (10.0 + d % 97))
                                         .has_value(),
                                     "deposit");
            const std::int64_t id = c.last_insert_rowid();
            qv::bench::fixture_check(c.execute("INSERT INTO deposit_items (deposit_id, source_type, source_id, amount) "
                                               "VALUES (?1, 'payment', ?2, ?3), (?1, 'payment', ?2 + 1, ?3)",
                                               id, 2 * d, 10.0 + d % 97)
                                         .has_value(),
                                     "deposit items");
        }
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit deposits");
        qv::bench::fixture_check(c.exec_batch("ANALYZE").has_value(), "analyze deposits");
        return true;
    }();
    return built;
}

void BM_DepositsPage(benchmark::State& state) {
    (void)deposits_fixture();
    run(state, "get_deposits", R"({"limit":200})");
}
BENCHMARK(BM_DepositsPage)->Unit(benchmark::kMillisecond);

// ---- Statement import, rules, matching and categorizing ----
// Statements of N transactions in 2024 (OFX 1.x with unclosed leaf elements,
// and CSV), descriptions "MERCHANT 000".."MERCHANT 199" so that half the lines
// fit one of the 100 rules "MERCHANT 000".."MERCHANT 099" (10 auto-post to
// rent, 50 limited to their account). The 25,000 and 50,000 imports go to
// fresh bank accounts of the fixture's company, one per turn (below); the
// account-limited rules are there once for each account, so that every turn
// finds the same rules for its lines. Matching and categorizing run on the
// fixture's account with its 200,000 ledger lines.

constexpr int kStatementRules = 100;

// Fresh imports of each size, each into its own account, each followed by
// SQLite's reference on its own rows (QV_BENCH_IMPORT_TURNS, 1 to 9, sets
// another count). The first turn's accounts are the ones the duplicate
// import and the rules pass use afterwards.
constexpr int kImportTurns = 3;
int import_turns() {
    const char* set = std::getenv("QV_BENCH_IMPORT_TURNS");
    const int n = set ? std::atoi(set) : kImportTurns;
    return n >= 1 && n <= 9 ? n : kImportTurns;
}

std::string statement_desc(int t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "MERCHANT %03d #%d", t % 200, t);
    return buf;
}
double statement_amount(int t) { return (t % 5 == 0 ? 1.0 : -1.0) * (3.0 + (t % 7919) / 100.0); }

// Day `n` as OFX writes it: "YYYYMMDD".
std::string ofx_day(int n) {
    std::string d = day(n);
    std::erase(d, '-');
    return d;
}

std::string ofx_statement(int n) {
    std::string out = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1><STMTTRNRS><STMTRS>\n"
                      "<BANKACCTFROM><BANKID>121000248<ACCTID>555\n<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n"
                      "<BANKTRANLIST>\n<DTSTART>20240101\n<DTEND>20241231\n";
    for (int t = 0; t < n; ++t) {
        char block[256];
        const double a = statement_amount(t);
        std::snprintf(block, sizeof block,
                      "<STMTTRN>\n<TRNTYPE>%s\n<DTPOSTED>%s120000.000[-5:EST]\n<TRNAMT>%.2f\n<FITID>OFX%07d\n"
                      "<NAME>%s\n<MEMO>CARD 4321\n</STMTTRN>\n",
                      a > 0 ? "CREDIT" : "DEBIT", ofx_day(730 + t * 365 / n).c_str(), a, t, statement_desc(t).c_str());
        out += block;
    }
    return out + "</BANKTRANLIST>\n</STMTRS></STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n";
}

std::string csv_statement(int n) {
    std::string out = "Date,Description,Amount,Memo\n";
    for (int t = 0; t < n; ++t) {
        const std::string d = day(730 + t * 365 / n);  // YYYY-MM-DD
        char row[128];
        std::snprintf(row, sizeof row, "%s/%s/%s,%s,%.2f,card\n", d.substr(5, 2).c_str(), d.substr(8, 2).c_str(),
                      d.substr(0, 4).c_str(), statement_desc(t).c_str(), statement_amount(t));
        out += row;
    }
    return out;
}

// A JSON string literal of `text` (the files hold no control characters but
// line feeds, and no quotes or backslashes).
std::string json_string(const std::string& text) {
    std::string out = "\"";
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

struct StatementFixture {
    std::int64_t bank25 = 0, bank50 = 0;  // the first turn's accounts
    std::vector<std::int64_t> turns25, turns50;  // every turn's account, the first turn's first
    std::string ofx25, ofx50, csv25, csv50;
    std::string list25, list50;  // the transactions arrays of parse_bank_file's replies
};

StatementFixture& statement_fixture() {
    static StatementFixture* s = [] {
        auto* sf = new StatementFixture;
        auto& f = fixture();
        {
            auto g = qv::db::lock_connection(*f.state.database);
            auto& c = g.conn();
            qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin statements");
            // Ledger accounts 1091 and 1092 for the first turn (as before
            // there were turns), then 1093, 1094 ... two a turn.
            auto bank = [&](const std::string& name, const std::string& number) {
                qv::bench::fixture_check(c.execute("INSERT INTO accounts (account_number, name, account_type_id) VALUES "
                                                   "(?1, ?2, 1)",
                                                   number, "Import " + number)
                                             .has_value(),
                                         "import ledger");
                qv::bench::fixture_check(c.execute("INSERT INTO bank_accounts (name, account_type, ledger_account_id) SELECT ?1, "
                                "'checking', id FROM accounts WHERE account_number = ?2",
                                name, number)
                          .has_value(),
                      "import bank");
                return c.last_insert_rowid();
            };
            const int turns = import_turns();
            for (int k = 0; k < turns; ++k) {
                const std::string tail = k == 0 ? "" : " #" + std::to_string(k + 1);
                sf->turns25.push_back(bank("Import 25k" + tail, std::to_string(1091 + 2 * k)));
                sf->turns50.push_back(bank("Import 50k" + tail, std::to_string(1092 + 2 * k)));
            }
            sf->bank25 = sf->turns25.front();
            sf->bank50 = sf->turns50.front();
            auto rule = [&](int r, std::optional<std::int64_t> limited_to) {
                char text[32];
                std::snprintf(text, sizeof text, "MERCHANT %03d ", r);
                qv::bench::fixture_check(c.execute("INSERT INTO bank_rules (name, priority, bank_account_id, match_text, "
                                "category_account_id, auto_post) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                std::string("Rule ") + text, 100 + r % 10, limited_to,
                                std::string(text), r % 10 == 3 ? f.rent : f.wages, r % 10 == 3)
                          .has_value(),
                      "rule");
            };
            // 50 limited to an account (r even): to the 50k one when r % 4
            // is 0, else the 25k one; the later turns' copies after them.
            for (int r = 0; r < kStatementRules; ++r)
                rule(r, r % 2 == 0 ? std::optional<std::int64_t>(r % 4 == 0 ? sf->bank50 : sf->bank25) : std::nullopt);
            for (int k = 1; k < turns; ++k)
                for (int r = 0; r < kStatementRules; r += 2) rule(r, r % 4 == 0 ? sf->turns50[k] : sf->turns25[k]);
            qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit statements");
        }
        sf->ofx25 = ofx_statement(25'000);
        sf->ofx50 = ofx_statement(50'000);
        sf->csv25 = csv_statement(25'000);
        sf->csv50 = csv_statement(50'000);
        auto list_of = [](const std::string& file, const char* name) {
            auto r = call("parse_bank_file", "{\"content\":" + json_string(file) + ",\"filename\":\"" + name + "\"}");
            if (!r.ok) std::fprintf(stderr, "parse: %s\n", r.body.substr(0, 300).c_str());
            qv::bench::fixture_check(r.ok, "parse for import");
            const std::size_t at = r.body.find("\"transactions\":") + 15;
            return r.body.substr(at, r.body.size() - at - 1);
        };
        sf->list25 = list_of(sf->ofx25, "s.ofx");
        sf->list50 = list_of(sf->ofx50, "s.ofx");
        return sf;
    }();
    return *s;
}

void parse_case(benchmark::State& state, const std::string& file, const char* name) {
    const std::string args = "{\"content\":" + json_string(file) + ",\"filename\":\"" + name + "\"}";
    run(state, "parse_bank_file", args);
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}
void BM_ParseOfx25k(benchmark::State& state) { parse_case(state, statement_fixture().ofx25, "s.ofx"); }
BENCHMARK(BM_ParseOfx25k)->Unit(benchmark::kMillisecond);
void BM_ParseOfx50k(benchmark::State& state) { parse_case(state, statement_fixture().ofx50, "s.ofx"); }
BENCHMARK(BM_ParseOfx50k)->Unit(benchmark::kMillisecond);
void BM_ParseCsv25k(benchmark::State& state) { parse_case(state, statement_fixture().csv25, "s.csv"); }
BENCHMARK(BM_ParseCsv25k)->Unit(benchmark::kMillisecond);
void BM_ParseCsv50k(benchmark::State& state) { parse_case(state, statement_fixture().csv50, "s.csv"); }
BENCHMARK(BM_ParseCsv50k)->Unit(benchmark::kMillisecond);

// The company's log copied into its file and every file's changed pages on
// the disk, before a timed part: no timed part then pays for writes an
// earlier part left (a checkpoint of the company's own thread, the kernel's
// write-back of a copy) or shares the disk with them.
void settle_disk() {
    {
        auto g = qv::db::lock_connection(*fixture().state.database);
        (void)g->exec_batch("PRAGMA wal_checkpoint(RESTART)");
    }
    ::sync();
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One import of `list` into `bank`, timed; its reply's body in `body`.
double timed_import(benchmark::State& state, std::int64_t bank, const std::string& list, std::string& body) {
    const std::string args = "{\"bankAccountId\":" + std::to_string(bank) + ",\"transactions\":" + list + "}";
    qv::bench::statement_profile(*fixture().state.database, true);
    const auto t0 = std::chrono::steady_clock::now();
    auto r = call("import_bank_transactions", args);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    qv::bench::statement_profile(*fixture().state.database, false);
    if (!r.ok) state.SkipWithError(r.body.c_str());
    body = r.body;
    return seconds;
}

void import_counters(benchmark::State& state, const std::string& body) {
    auto number_after = [&](const char* key) {
        const std::size_t at = body.find(key);
        return at == std::string::npos ? -1.0 : std::atof(body.c_str() + at + std::strlen(key));
    };
    state.counters["imported"] = number_after("\"imported\":");
    state.counters["duplicates"] = number_after("\"duplicates_skipped\":");
    state.counters["auto_posted"] = number_after("\"categorized\":");
    state.counters["suggested"] = number_after("\"suggested\":");
}

// Why turns: one import timed once beside one reference swung the share
// 0.18-0.33 between runs at load under 1. The reference ran just after the
// import, while the company's own thread copied the import's log into its
// file (a checkpoint with two syncs, 250 ms after the commit), and the
// import just after a 300 MB copy of the company whose changed pages the
// kernel writes back whenever it likes. Settled, the same plain insert
// repeated six times in one process still took 0.29-0.36 s (25,000 lines)
// and 0.43-0.54 s (50,000) at load 3, with no processor time stolen from
// this machine: other programs' use of the shared caches and disk, which no
// single figure escapes, so each side is a median of its turns.
//
// The fresh imports of one size, in turns: each turn imports the list into
// its own fresh account (timed), then SQLite inserts the rows that import
// added (support/sqlite_copy_rate.hpp) into plain tables (sqlite_plain_s,
// the figure to judge by) and, from a copy of the company as the import
// found it, into its schema (sqlite_schema_s). The disk is settled before
// each import and each reference (settle_disk), so neither pays for the
// other's writes; the turns alternate import and reference, so a machine
// whose speed drifts moves both. Reported: the medians over the turns, the
// import's as the case's time, share_of_plain_rate = median plain time /
// median import time (share_of_schema_rate alike), and the least and
// greatest of the turns' own shares.
void fresh_import_case(benchmark::State& state, const std::vector<std::int64_t>& banks, const std::string& list) {
    std::string file;
    {
        auto g = qv::db::lock_connection(*fixture().state.database);
        auto f = g->query_row("SELECT file FROM pragma_database_list WHERE name = 'main'",
                              [](qv::db::Stmt& st) { return st.get_text(0); });
        qv::bench::fixture_check(f.has_value(), "file");
        file = *f;
    }
    const std::filesystem::path start = std::filesystem::path(file).parent_path() / "statement-start.db";
    std::vector<double> imports, plains, schemas, shares;
    std::string body;
    for (auto _ : state) {
        for (const std::int64_t bank : banks) {
            std::filesystem::remove(start);
            {
                auto g = qv::db::lock_connection(*fixture().state.database);
                qv::bench::fixture_check(g->execute("VACUUM INTO ?1", start.string()).has_value(), "copy at start");
            }
            settle_disk();
            const double seconds = timed_import(state, bank, list, body);
            if (body.find("\"imported\":0,") != std::string::npos) state.SkipWithError("the import added nothing");
            settle_disk();
            {
                auto fresh = qv::db::open_company_database(start.string());
                qv::bench::fixture_check(fresh.has_value(), "open the copy at start");
                const auto ref = qv::bench::sqlite_reference(**fresh, file);
                imports.push_back(seconds);
                plains.push_back(ref.plain.seconds);
                schemas.push_back(ref.schema.seconds);
                shares.push_back(ref.plain.seconds / seconds);
                state.counters["sqlite_rows"] = static_cast<double>(ref.plain.rows);
            }
            std::filesystem::remove(start);
        }
        state.SetIterationTime(median_of(imports));
    }
    const double import_s = median_of(imports);
    state.counters["turns"] = static_cast<double>(imports.size());
    state.counters["sqlite_plain_s"] = median_of(plains);
    state.counters["sqlite_schema_s"] = median_of(schemas);
    state.counters["share_of_plain_rate"] = median_of(plains) / import_s;
    state.counters["share_of_schema_rate"] = median_of(schemas) / import_s;
    state.counters["share_least"] = *std::min_element(shares.begin(), shares.end());
    state.counters["share_most"] = *std::max_element(shares.begin(), shares.end());
    import_counters(state, body);
    if (std::getenv("QV_BENCH_IMPORT_TURNS_SHOWN"))
        for (std::size_t k = 0; k < imports.size(); ++k)
            std::fprintf(stderr, "turn %zu: import %.3f s, plain %.3f s, schema %.3f s, share %.3f\n", k + 1,
                         imports[k], plains[k], schemas[k], shares[k]);
}
void BM_ImportFresh25k(benchmark::State& state) {
    fresh_import_case(state, statement_fixture().turns25, statement_fixture().list25);
}
BENCHMARK(BM_ImportFresh25k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
void BM_ImportFresh50k(benchmark::State& state) {
    fresh_import_case(state, statement_fixture().turns50, statement_fixture().list50);
}
BENCHMARK(BM_ImportFresh50k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
// The 50,000 lines again into the first turn's account: every one a
// duplicate. Timed once, after the disk is settled.
void BM_ImportDuplicates50k(benchmark::State& state) {
    std::string body;
    for (auto _ : state) {
        settle_disk();
        state.SetIterationTime(timed_import(state, statement_fixture().bank50, statement_fixture().list50, body));
    }
    import_counters(state, body);
}
BENCHMARK(BM_ImportDuplicates50k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The pass over the lines still waiting after the 50,000 import.
void BM_ApplyRules50k(benchmark::State& state) {
    run(state, "apply_bank_rules", "{\"bankAccountId\":" + std::to_string(statement_fixture().bank50) + "}");
}
BENCHMARK(BM_ApplyRules50k)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 random transactions of the fixture's account, one call each.
void BM_FindMatches1000(benchmark::State& state) {
    auto& f = fixture();
    std::vector<std::int64_t> ids;
    {
        auto g = qv::db::lock_connection(*f.state.database);
        auto r = g->query_all("SELECT id FROM bank_transactions WHERE bank_account_id = ?1 ORDER BY id",
                              [](qv::db::Stmt& s) { return s.get_int64(0); }, f.bank_id);
        qv::bench::fixture_check(r.has_value(), "ids");
        ids = *r;
    }
    std::vector<double> ms;
    std::uint64_t seed = 12345;
    for (auto _ : state) {
        ms.clear();
        for (int i = 0; i < 1000; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const std::int64_t id = ids[(seed >> 33) % ids.size()];
            const auto t0 = std::chrono::steady_clock::now();
            auto r = call("find_transaction_matches", "{\"transactionId\":" + std::to_string(id) + "}");
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (!r.ok) {
                state.SkipWithError(r.body.c_str());
                return;
            }
        }
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
}
BENCHMARK(BM_FindMatches1000)->Unit(benchmark::kMillisecond)->Iterations(1);

std::int64_t open_fixture_line(double sign) {
    auto& f = fixture();
    auto g = qv::db::lock_connection(*f.state.database);
    auto r = g->query_row("SELECT id FROM bank_transactions WHERE bank_account_id = ?1 AND reconciliation_status = "
                          "'unreconciled' AND amount * ?2 > 0 ORDER BY id DESC LIMIT 1",
                          [](qv::db::Stmt& s) { return s.get_int64(0); }, f.bank_id, sign);
    qv::bench::fixture_check(r.has_value(), "open line");
    return *r;
}

void BM_CategorizeOnce(benchmark::State& state) {
    const std::int64_t id = open_fixture_line(-1);
    run(state, "categorize_bank_transaction", "{\"request\":{\"bank_transaction_id\":" + std::to_string(id) +
                                                  ",\"category_account_id\":" + std::to_string(fixture().rent) + "}}");
}
BENCHMARK(BM_CategorizeOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TransferOnce(benchmark::State& state) {
    const std::int64_t id = open_fixture_line(-1);
    run(state, "categorize_bank_transfer", "{\"request\":{\"bank_transaction_id\":" + std::to_string(id) +
                                               ",\"other_bank_account_id\":" + std::to_string(fixture().half_bank_id) +
                                               "}}");
}
BENCHMARK(BM_TransferOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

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
