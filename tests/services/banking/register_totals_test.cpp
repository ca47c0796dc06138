// The count line's totals of a register query are those of exactly the lines
// its pages show, all of them: their number, and the payments and deposits
// of those not voided, added up exactly and rounded to cents once. Checked
// against the one pass's whole answer on random books (voids, reversals,
// splits, paychecks, cleared and queued checks) for searches the kept keys
// answer, for date ranges and kinds of line they don't, and on books whose
// keys can't be written.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/banking/bank_register.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_rows.hpp"
#include "services/banking/register_totals.hpp"
#include "services/banking/register_view.hpp"
#include "services/banking/register_key_pages.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "support/register_books.hpp"
#include "support/register_key_checks.hpp"
#include "support/register_keys_limits.hpp"
#include "support/register_random_books.hpp"
#include "util/money.hpp"

using namespace qv;
using qv::test::RegisterBooks;

namespace {

struct TotalsCase {
    std::string name;
    models::RegisterQuery query;
};

models::RegisterQuery query_of(const std::string& search, const std::string& show = "all", const std::string& from = "",
                               const std::string& to = "", const std::string& sort = "date",
                               const std::string& dir = "desc") {
    models::RegisterQuery q = qv::test::register_query(sort, dir, search);
    q.show = show;
    q.from = from;
    q.to = to;
    return q;
}

std::vector<TotalsCase> totals_cases() {
    std::vector<TotalsCase> cases = {
        {"a common needle", query_of("harbor")},
        {"a one-character needle", query_of("h")},
        {"a two-character needle", query_of("ar")},
        {"an amount", query_of("$19.99")},
        {"an amount with a comma", query_of("$1,250")},
        {"a needle nothing holds", query_of("zzz no match")},
        {"a needle read as text", query_of("split (")},
        {"a reorder without a search", query_of("", "all", "", "", "payee", "asc")},
        {"a reorder with a search", query_of("harbor", "all", "", "", "payment", "desc")},
        {"the register itself", query_of("")},
        {"oldest first", query_of("", "all", "", "", "date", "asc")},
        {"a date range", query_of("", "all", "2024-01-20", "2024-02-29")},
        {"from a day on", query_of("", "all", "2024-02-29")},
        {"up to a day", query_of("", "all", "", "2024-02-03")},
        {"a search in a date range", query_of("harbor", "all", "2024-01-20", "2024-03-01")},
        {"a search of one kind", query_of("ar", "payments")},
    };
    for (const char* show : {"payments", "deposits", "checks", "uncleared", "to_print", "written"})
        cases.push_back({std::string("show ") + show, query_of("", show)});
    return cases;
}

// Each case's totals, and the count line's, against the pass's whole answer.
void expect_totals_of_the_pass(RegisterBooks& b, std::int64_t bank, const std::string& books) {
    const auto whole = banking::list_bank_register(b.db(), bank, 0);
    ASSERT_TRUE(whole) << format_app_error(whole.error());
    std::int64_t some_lines = 0;
    for (const auto& c : totals_cases()) {
        SCOPED_TRACE(books + ", bank " + std::to_string(bank) + ": " + c.name);
        const auto rows = banking::list_bank_register_matching_by_pass(b.db(), bank, c.query, 0, 0);
        ASSERT_TRUE(rows) << format_app_error(rows.error());
        models::RegisterTotals want;
        want.lines = static_cast<std::int64_t>(rows->size());
        banking::RegisterRunning payments, deposits;
        for (const auto& r : *rows) {
            if (r.voided) continue;
            payments.add(r.payment);
            deposits.add(r.deposit);
        }
        want.payment_cents = to_cents(payments.rounded());
        want.deposit_cents = to_cents(deposits.rounded());
        const auto shown = banking::list_bank_register_matching(b.db(), bank, c.query, 0, 0);
        ASSERT_TRUE(shown) << format_app_error(shown.error());
        EXPECT_EQ(static_cast<std::int64_t>(shown->size()), want.lines);
        const auto got = banking::register_totals(b.db(), bank, c.query);
        ASSERT_TRUE(got) << format_app_error(got.error());
        EXPECT_EQ(got->lines, want.lines);
        EXPECT_EQ(got->payment_cents, want.payment_cents);
        EXPECT_EQ(got->deposit_cents, want.deposit_cents);
        const auto line = banking::register_count_line(b.db(), bank, c.query);
        ASSERT_TRUE(line) << format_app_error(line.error());
        EXPECT_EQ(line->lines, want.lines);
        EXPECT_EQ(to_cents(line->payments), want.payment_cents);
        EXPECT_EQ(to_cents(line->deposits), want.deposit_cents);
        EXPECT_EQ(line->entries, static_cast<std::int64_t>(whole->size()));
        if (c.query.search == "harbor" || c.query.show == "payments") some_lines += want.lines;
    }
    EXPECT_GT(some_lines, 0) << books << ": the cases found nothing to add";
}

}  // namespace

TEST(RegisterTotals, AreThoseOfEveryLineThePassShows) {
    for (const std::uint32_t seed : {11u, 54u}) {
        RegisterBooks b;
        qv::test::shuffled_books(b, seed);
        qv::test::edge_entries(b);
        const std::string books = "seed " + std::to_string(seed);
        // Voided lines are among the matches, so leaving them out matters.
        ASSERT_GT(b.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE reverses_entry_id IS NOT NULL"), 0);
        expect_totals_of_the_pass(b, b.bank_a, books);
        expect_totals_of_the_pass(b, b.bank_b, books);
        // The searches were answered from the kept keys of both accounts.
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_accounts"), 2);
        // After a void and a new line the keys were built for.
        auto e = b.entry("check", 19.99, b.rent, "2024-02-03");
        e.payee = "Harbor Lights";
        const std::int64_t late = b.create(e);
        ASSERT_TRUE(ledger::post_manual_reversal(b.db(), late, "2024-03-15", std::nullopt));
        expect_totals_of_the_pass(b, b.bank_a, books + ", after a void");
        // A line of half a cent (as an import may store one) is added as it
        // is, whichever way the totals are read.
        b.exec("UPDATE journal_entry_lines SET credit_amount = 1.005, debit_amount = 0 WHERE id = (SELECT id FROM "
               "journal_entry_lines WHERE journal_entry_id = " + std::to_string(b.create(e)) + " AND account_id = " +
               std::to_string(b.checking) + ")");
        expect_totals_of_the_pass(b, b.bank_a, books + ", with half a cent");
        // Without the ledger's totals.
        b.exec("DROP TABLE qv_perf_ledger_month_totals");
        expect_totals_of_the_pass(b, b.bank_a, books + ", without the totals");
    }
}

// Books whose kept keys can't be written (the file read-only for this
// connection before any key was made): the totals come from the pass, the same.
TEST(RegisterTotals, AreThePassesWhenTheKeysCantBeWritten) {
    RegisterBooks b;
    qv::test::shuffled_books(b, 9u);
    b.exec("PRAGMA query_only = ON");
    expect_totals_of_the_pass(b, b.bank_a, "read-only");
    b.exec("PRAGMA query_only = OFF");
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_accounts"), 0);
}

TEST(RegisterTotals, RefuseWhatThePagesRefuse) {
    RegisterBooks b;
    models::RegisterQuery bad;
    bad.show = "everything";
    EXPECT_EQ(qv::test::refusal_text(banking::register_totals(b.db(), b.bank_a, bad)),
              qv::test::refusal_text(banking::list_bank_register_matching(b.db(), b.bank_a, bad, 0, 0)));
    EXPECT_NE(qv::test::refusal_text(banking::register_totals(b.db(), b.bank_a, bad)), "(passed)");
    EXPECT_EQ(qv::test::refusal_text(banking::register_count_line(b.db(), 999, models::RegisterQuery{})),
              "Not found: bank account 999 not found");
}

// Asked while the account is held in steps (the keeping stopped there, as
// a stop or a kill leaves it), the totals wait for its lines to be kept
// whole from where the steps got to: the pass's, at stops from none held
// and a few lines to two thirds of them.
TEST(RegisterTotals, AreThePassesWhileTheAccountIsHeldInSteps) {
    for (const std::uint32_t seed : {11u, 54u}) {
        test::RegisterKeysLimitsFor limits({40, 7, 0});
        for (const int stop : {0, 1, 2, -1}) {
            const std::string books = "seed " + std::to_string(seed) + ", stop " + std::to_string(stop);
            RegisterBooks b;
            qv::test::shuffled_books(b, seed);
            qv::test::edge_entries(b);
            const auto count = [&](const std::string& sql) { return b.scalar_int(sql + std::to_string(b.checking)); };
            const auto all = count("SELECT COUNT(*) FROM journal_entry_lines l JOIN journal_entries e ON e.id = "
                                   "l.journal_entry_id WHERE e.is_posted = 1 AND l.account_id = ");
            if (stop >= 0) {
                qv::test::stop_keeping_at(b, b.checking, stop, books);
                EXPECT_LT(3 * count("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE account_id = "), all);
            } else {
                // Two thirds held.
                qv::test::stop_keeping_at(b, b.checking, 1, books);
                auto g = db::lock_connection(b.db());
                while (3 * count("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE account_id = ") < 2 * all) {
                    ASSERT_TRUE(banking::step_register_keys(g.conn())) << books;
                }
                ASSERT_GT(qv::test::kept_through(b, b.checking), 0) << books;
            }
            expect_totals_of_the_pass(b, b.bank_a, books);
            EXPECT_EQ(qv::test::kept_through(b, b.checking), -1) << books;
        }
    }
}
