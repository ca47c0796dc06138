// The trial balance beside the plain-text ledger tool (`ledger`, Debian
// package), on one book, in one run. For each size (100,000 and 1,000,000
// journal lines, the bench book of bench/support/ledger_fixture.hpp) it
// builds the company, writes the same postings as a ledger-format journal,
// then times:
//   - `ledger -f book balance` (output thrown away),
//   - get_trial_balance through the dispatch, the first call after the company
//     is opened again and warm,
//   - posting one entry (create_journal_entry) and get_journal_entries for one
//     month, through the dispatch,
// and prints each figure as the median of its repeats and the ratio of the
// trial balance to `ledger balance`. Last, on the same book with the derived
// ledger totals dropped: posting one entry and the trial balance from the
// journal lines (post_bare_ms, tb_bare_ms), for what the totals cost a posting.
//
//   bench_ledger_vs_plaintext [repeats=3] [ledger=/usr/bin/ledger]
//
// Timings on a shared machine are noisy: compare the ratios of one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/connection.hpp"
#include "support/dispatch_call.hpp"
#include "support/ledger_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0.0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

double time_ms(const std::function<void()>& f) {
    const auto start = Clock::now();
    f();
    return ms_since(start);
}

qv::lib::CommandReply must(qv::lib::CommandReply r, const char* what) {
    if (!r.ok) {
        std::fprintf(stderr, "%s refused: %s\n", what, r.body.c_str());
        std::exit(1);
    }
    return r;
}

// The postings of the book in ledger's journal format, one transaction per
// entry, amounts in dollars with two decimals (debits positive).
void write_ledger_journal(qv::db::Database& db, const std::string& path) {
    std::ofstream out(path);
    auto g = qv::db::lock_connection(db);
    std::int64_t last_entry = -1;
    auto st = g.conn().prepare(
        "SELECT je.id, je.entry_date, je.entry_number, a.account_number, l.debit_amount, l.credit_amount "
        "FROM journal_entry_lines l JOIN journal_entries je ON je.id = l.journal_entry_id "
        "JOIN accounts a ON a.id = l.account_id ORDER BY je.id, l.line_order");
    if (!st) {
        std::fprintf(stderr, "journal export: %s\n", st.error().message.c_str());
        std::exit(1);
    }
    char buf[160];
    for (auto more = st->step(); more && *more; more = st->step()) {
        const std::int64_t entry = st->get_int64(0);
        if (entry != last_entry) {
            std::string date = st->get_text(1);
            std::replace(date.begin(), date.end(), '-', '/');
            out << '\n' << date << ' ' << st->get_text(2) << '\n';
            last_entry = entry;
        }
        const double amount = st->get_double(4) - st->get_double(5);
        std::snprintf(buf, sizeof buf, "    Books:A%s  $%.2f\n", st->get_text(3).c_str(), amount);
        out << buf;
    }
}

struct SizeFigures {
    std::int64_t lines = 0;
    double ledger_ms = 0, tb_first_ms = 0, tb_warm_ms = 0, open_ms = 0, post_ms = 0, month_ms = 0;
    double post_bare_ms = 0, tb_bare_ms = 0;  // with the derived totals dropped (the plain sums)
    double line_us = 0, line_bare_us = 0;     // one line written (rolled back), with and without them
};

// Microseconds to insert one journal line, over 2,000 lines written in one
// transaction that is rolled back: what the triggers cost a line, without the
// commit's disk wait that makes a whole posting noisy.
double line_insert_us(qv::db::Database& db, std::int64_t account) {
    auto g = qv::db::lock_connection(db);
    auto& c = g.conn();
    qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
    const auto start = Clock::now();
    for (int i = 0; i < 2000; ++i)
        qv::bench::fixture_check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, "
                                           "debit_amount, credit_amount, line_order) VALUES (?1, ?2, 1.25, 0, 9)",
                                           std::int64_t{1 + (i * 7919) % 1000}, account)
                                     .has_value(),
                                 "line");
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 2000.0;
    qv::bench::fixture_check(c.exec_batch("ROLLBACK").has_value(), "rollback");
    return us;
}

SizeFigures measure(int entries, int repeats, const std::string& ledger) {
    auto fx = qv::bench::build_ledger_fixture(entries, "vs-plaintext-" + std::to_string(entries));
    SizeFigures f;
    f.lines = fx->lines;
    const std::string journal = (fx->dir / "book.ledger").string();
    write_ledger_journal(*fx->state.database, journal);
    const std::string command = ledger + " -f " + journal + " balance > /dev/null";
    const std::string db_path = (fx->dir / "accounting.db").string();
    const std::string tb_args = "{\"asOfDate\":\"2025-12-31\"}";
    const auto a = std::to_string(fx->accounts[3]), b = std::to_string(fx->accounts[17]);
    static int posted = 0;

    std::vector<double> ledger_ms, first_ms, open_ms, warm_ms, post_ms, month_ms, bare_post_ms, bare_tb_ms;
    const auto post_one = [&](const char* prefix) {
        const std::string args = "{\"entry\":{\"entry_number\":\"" + std::string(prefix) + std::to_string(++posted) +
                                 "-" + std::to_string(::getpid()) +
                                 "\",\"entry_date\":\"2020-06-15\",\"is_posted\":true,"
                                 "\"lines\":[{\"account_id\":" + a +
                                 ",\"debit_amount\":12.34,\"line_order\":1},"
                                 "{\"account_id\":" + b + ",\"credit_amount\":12.34,\"line_order\":2}]}}";
        return time_ms([&] { must(qv::bench::call_command(fx->state, "create_journal_entry", args), "post"); });
    };
    for (int r = 0; r < repeats; ++r) {
        ledger_ms.push_back(time_ms([&] {
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "%s failed\n", command.c_str());
                std::exit(1);
            }
        }));
        fx->state.database.reset();
        open_ms.push_back(time_ms([&] {
            auto db = qv::db::open_company_database(db_path);
            qv::bench::fixture_check(db.has_value(), "reopen");
            fx->state.database = *db;
        }));
        first_ms.push_back(time_ms([&] { must(qv::bench::call_command(fx->state, "get_trial_balance", tb_args), "tb"); }));
        for (int i = 0; i < 5; ++i)
            warm_ms.push_back(
                time_ms([&] { must(qv::bench::call_command(fx->state, "get_trial_balance", tb_args), "tb"); }));
        for (int i = 0; i < 5; ++i) post_ms.push_back(post_one("VS-"));
        for (int i = 0; i < 3; ++i)
            month_ms.push_back(time_ms([&] {
                must(qv::bench::call_command(fx->state, "get_journal_entries",
                                             "{\"filter\":{\"date_from\":\"2020-06-01\",\"date_to\":\"2020-06-30\"}}"),
                     "month");
            }));
    }
    std::vector<double> line_with, line_without;
    for (int r = 0; r < repeats; ++r) line_with.push_back(line_insert_us(*fx->state.database, fx->accounts[5]));
    f.line_us = median(line_with);
    // The same book without the derived totals: posting and the trial balance
    // from the journal lines, for the cost the totals add to a posting.
    {
        auto g = qv::db::lock_connection(*fx->state.database);
        qv::bench::fixture_check(g->exec_batch("DROP TRIGGER qv_perf_ledger_line_added; DROP TRIGGER "
                                               "qv_perf_ledger_line_removed; DROP TRIGGER qv_perf_ledger_line_changed; "
                                               "DROP TRIGGER qv_perf_ledger_entry_added; DROP TRIGGER "
                                               "qv_perf_ledger_entry_removed; DROP TRIGGER qv_perf_ledger_entry_moved; "
                                               "DROP TABLE qv_perf_ledger_day_totals; DROP TABLE "
                                               "qv_perf_ledger_month_totals;")
                                     .has_value(),
                                 "drop totals");
    }
    for (int r = 0; r < repeats; ++r) {
        for (int i = 0; i < 5; ++i) bare_post_ms.push_back(post_one("BARE-"));
        bare_tb_ms.push_back(
            time_ms([&] { must(qv::bench::call_command(fx->state, "get_trial_balance", tb_args), "tb"); }));
    }
    for (int r = 0; r < repeats; ++r) line_without.push_back(line_insert_us(*fx->state.database, fx->accounts[5]));
    f.line_bare_us = median(line_without);
    f.post_bare_ms = median(bare_post_ms);
    f.tb_bare_ms = median(bare_tb_ms);
    // The books balance to the cent: the reply must say so.
    const auto reply = must(qv::bench::call_command(fx->state, "get_trial_balance", tb_args), "tb");
    if (reply.body.find("\"is_balanced\":true") == std::string::npos)
        std::fprintf(stderr, "warning: the trial balance is not balanced at %lld lines\n",
                     static_cast<long long>(f.lines));
    f.ledger_ms = median(ledger_ms);
    f.open_ms = median(open_ms);
    f.tb_first_ms = median(first_ms);
    f.tb_warm_ms = median(warm_ms);
    f.post_ms = median(post_ms);
    f.month_ms = median(month_ms);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string ledger = argc > 2 ? argv[2] : "/usr/bin/ledger";
    std::printf("%10s %12s %12s %12s %9s %9s %10s %10s %10s %13s %11s %8s %13s\n", "lines", "ledger_ms",
                "tb_first_ms", "tb_warm_ms", "first/ldg", "warm/ldg", "open_ms", "post_ms", "month_ms", "post_bare_ms",
                "tb_bare_ms", "line_us", "line_bare_us");
    for (int entries : {qv::bench::kMillionLineEntries / 10, qv::bench::kMillionLineEntries}) {
        const auto f = measure(entries, repeats, ledger);
        std::printf("%10lld %12.1f %12.2f %12.2f %9.4f %9.4f %10.1f %10.3f %10.2f %13.3f %11.1f %8.1f %13.1f\n",
                    static_cast<long long>(f.lines), f.ledger_ms, f.tb_first_ms, f.tb_warm_ms,
                    f.tb_first_ms / f.ledger_ms, f.tb_warm_ms / f.ledger_ms, f.open_ms, f.post_ms, f.month_ms,
                    f.post_bare_ms, f.tb_bare_ms, f.line_us, f.line_bare_us);
        std::fflush(stdout);
    }
    return 0;
}
