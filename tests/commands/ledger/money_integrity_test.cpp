// The money rule, the amount limit, the read dates and the plain refusals of
// the ledger's commands, through the real dispatch.
#include <gtest/gtest.h>

#include <random>

#include "commands/ledger/ledger_commands_support.hpp"
#include "services/ledger/posting.hpp"
#include "services/ledger/trial_balance.hpp"
#include "models/ledger/journal_entry.hpp"
#include "util/money.hpp"

using qv::test::LedgerCommands;

namespace {

// Amounts are kept as text and spliced unquoted into the JSON, so a case decides the exact
// spelling the command parses, such as 1e13 or 0.004.
struct Line {
    std::int64_t account;
    const char* debit;
    const char* credit;
};

// Numbers the lines from 1 in line_order, in the order given. An empty vector yields "[]".
std::string lines_json(const std::vector<Line>& lines) {
    std::string out = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += ",";
        out += "{\"account_id\":" + std::to_string(lines[i].account) + ",\"debit_amount\":" + lines[i].debit +
               ",\"credit_amount\":" + lines[i].credit + ",\"line_order\":" + std::to_string(i + 1) + "}";
    }
    return out + "]";
}

// `lines` must already be a JSON array. The number and date are quoted without escaping, so
// neither may hold a quote or backslash. The entry is marked posted, so an accepted one moves the
// account balances that the tests read back.
std::string entry_args(const std::string& number, const std::string& lines, const std::string& date = "2026-03-02") {
    return "{\"entry\":{\"entry_number\":\"" + number + "\",\"entry_date\":\"" + date +
           "\",\"is_posted\":true,\"lines\":" + lines + "}}";
}

}  // namespace

TEST(MoneyIntegrity, EntriesPostOnlyInWholeBalancedCents) {
    LedgerCommands co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    struct Case {
        const char* name;
        std::vector<Line> lines;
        const char* refusal;  // nullptr: accepted
    };
    // All cases run against one company, so the checks after the loop see the sum of the accepted
    // ones. The name also becomes the entry number ("M-" plus the name), and a number already in
    // use is refused, so names must stay distinct.
    const Case cases[] = {
        {"one-sided 0.004", {{cash, "0.004", "0"}}, "Validation error: Journal entry must have at least one line"},
        {"only 0.00/0.00", {{cash, "0", "0"}}, "Validation error: Journal entry must have at least one line"},
        {"debit and credit on one line", {{cash, "5", "5"}},
         "Validation error: Line 1 has both a debit and a credit. Enter each amount on a line of its own."},
        {"250.00 vs 249.99", {{cash, "250.00", "0"}, {sales, "0", "249.99"}},
         "Validation error: Journal entry does not balance: debits total 250.00 and credits total 249.99. Make "
         "the two totals equal."},
        {"half-cent residue", {{cash, "100.00", "0"}, {sales, "0", "99.994"}},
         "Validation error: Journal entry does not balance: debits total 100.00 and credits total 99.99. Make "
         "the two totals equal."},
        {"1e13", {{cash, "1e13", "0"}, {sales, "0", "1e13"}},
         "Validation error: Line 1 debit amount must be an amount between -9,999,999,999,999.99 and "
         "9,999,999,999,999.99."},
        {"1e300 credit", {{cash, "0", "0"}, {sales, "0", "1e300"}},
         "Validation error: Line 2 credit amount must be an amount between -9,999,999,999,999.99 and "
         "9,999,999,999,999.99."},
        {"0.1 + 0.2 vs 0.3", {{cash, "0.1", "0"}, {cash, "0.2", "0"}, {sales, "0", "0.3"}}, nullptr},
        {"0.004 on both sides of a real entry", {{cash, "7", "0"}, {cash, "0.004", "0"}, {sales, "0", "0.004"},
                                                 {sales, "0", "7"}}, nullptr},
    };
    // Counts acceptances as they happen, so the row count below also proves that no refused case
    // left an entry behind.
    int accepted = 0;
    for (const auto& c : cases) {
        auto r = co.call("create_journal_entry", entry_args(std::string("M-") + c.name, lines_json(c.lines)));
        if (c.refusal) {
            EXPECT_FALSE(r.ok) << c.name;
            EXPECT_EQ(r.body, c.refusal) << c.name;
        } else {
            EXPECT_TRUE(r.ok) << c.name << ": " << r.body;
            ++accepted;
        }
    }
    // The five lines expected next come from the two accepted cases: 0.1, 0.2 and 0.3 give three,
    // and the 7/7 entry keeps two of its four.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), accepted);
    // The 0.004 lines were dropped; every stored amount is whole cents.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines"), 5);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines WHERE debit_amount != ROUND(debit_amount, 2) "
                            "OR credit_amount != ROUND(credit_amount, 2)"),
              0);
    // Cash received 0.1 + 0.2 + 7 in debits and sales 0.3 + 7 in credits. A balance is debits
    // minus credits, so sales is negative. The DOUBLE_EQ form is used because 7.3 has no exact
    // binary value.
    EXPECT_DOUBLE_EQ(co.balance(cash), 7.3);
    EXPECT_DOUBLE_EQ(co.balance(sales), -7.3);
}

TEST(MoneyIntegrity, ManyRandomEntriesKeepTheBooksBalancedToTheCent) {
    LedgerCommands co;
    const std::int64_t accounts[] = {co.account("1010"), co.account("4000"), co.account("6200"), co.account("2200")};
    // The fixed seed repeats the same engine output on every run, so a failing entry can be
    // reproduced by its number R-i.
    std::mt19937_64 rng(20261215);
    // Draws 0.00 to 999.99. Zero is possible, so a posting may contain a line with no amount and
    // must still succeed.
    std::uniform_int_distribution<std::int64_t> cents(0, 99999);
    for (int i = 0; i < 1000; ++i) {
        // Two to four debit lines against one credit line, amounts in random cents
        // (as a user types them: 12.34, so never a binary-exact double).
        qv::models::JournalEntry e;
        e.entry_number = "R-" + std::to_string(i);
        // Keeps the day between 01 and 28, which January has in any year. For i = 8 this gives "0"
        // + "9", and for i = 9 it gives "10" with no padding.
        e.entry_date = "2026-01-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
        e.is_posted = true;
        // The total is summed in integer cents and divided once for the credit line. Adding the
        // doubles instead would let rounding drift into the input and blur what the test measures.
        std::int64_t total = 0;
        const int n = 2 + static_cast<int>(rng() % 3);
        for (int k = 0; k < n; ++k) {
            const std::int64_t c = cents(rng);
            total += c;
            // Accounts are drawn independently, so one account can appear on several debit lines
            // and on the credit line of the same entry.
            e.lines.push_back(qv::test::line(accounts[rng() % 4], static_cast<double>(c) / 100.0, 0));
        }
        e.lines.push_back(qv::test::line(accounts[rng() % 4], 0, static_cast<double>(total) / 100.0));
        // Calls the posting service directly instead of the dispatch. ASSERT stops at the first
        // refusal, since the later totals would mean little after one.
        auto posted = qv::ledger::post_new_journal_entry(co.db(), e);
        ASSERT_TRUE(posted) << posted.error().message();
    }
    // The date lies after every generated entry, all of them in January, so the whole set counts.
    auto tb = qv::ledger::compute_trial_balance(co.db(), "2026-12-31");
    ASSERT_TRUE(tb);
    EXPECT_TRUE(tb->is_balanced);
    // Compared in cents because the totals are sums of doubles, which may differ in their last
    // bits while meaning the same amount.
    EXPECT_EQ(qv::to_cents(tb->total_debits), qv::to_cents(tb->total_credits));
    for (auto id : accounts) {
        // The running balance is an exact cent value and equals its lines.
        EXPECT_EQ(co.balance(id), qv::round_cents(co.balance(id))) << id;
        // The stored balance had to be an exact cent value above. The sum over the lines is only
        // held to the same cent, as adding many doubles can leave a tiny residue.
        EXPECT_EQ(qv::to_cents(co.balance(id)), qv::to_cents(co.line_sum(id))) << id;
    }
}

// Near 1e13 neighbouring doubles are about 0.002 apart, so plain adding and subtracting of the
// large amount would leave a residue in the small ones. The exact EXPECT_EQ checks hold only if
// balances are brought back to whole cents.
TEST(MoneyIntegrity, ReversingTheLargestAllowedEntryReturnsEveryBalanceExactly) {
    LedgerCommands co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    co.ok("create_journal_entry", entry_args("S-1", lines_json({{cash, "4.02", "0"}, {sales, "0", "4.02"}})));
    // The reply body is the new entry's bare id, which is spliced into the reversal arguments
    // below.
    const auto big = co.ok("create_journal_entry",
                           entry_args("S-2", lines_json({{cash, "9999999999999.99", "0"}, {sales, "0", "9999999999999.99"}})));
    co.ok("create_journal_entry", entry_args("S-3", lines_json({{cash, "0.01", "0"}, {sales, "0", "0.01"}})));
    // 4.02 + 9999999999999.99 + 0.01, so the balance itself may go beyond the limit that applies
    // to one line amount.
    EXPECT_EQ(co.balance(cash), 10000000000004.02);
    co.ok("reverse_journal_entry", "{\"entryId\":" + big + ",\"date\":\"2026-03-03\"}");
    // Only the small entries remain: 4.02 + 0.01. The entry posted after the large one must
    // survive the reversal too.
    EXPECT_EQ(co.balance(cash), 4.03);
    EXPECT_EQ(co.balance(sales), -4.03);
    const auto tb = co.ok("get_trial_balance", "{\"asOfDate\":\"2026-12-31\"}");
    EXPECT_NE(tb.find("\"total_debits\":4.03,\"total_credits\":4.03,\"is_balanced\":true"), std::string::npos) << tb;
}

TEST(MoneyIntegrity, ReadDatesMustBeRealZeroPaddedDays) {
    LedgerCommands co;
    // Covers an empty text, missing zero padding, a day and a month that do not exist, plain
    // letters and a trailing space. A lenient parser would let some of these through.
    for (const char* bad : {"", "2026-1-5", "2026-02-30", "zzzz", "2026-13-01", "2026-01-05 "}) {
        EXPECT_EQ(co.refused("get_trial_balance", std::string("{\"asOfDate\":\"") + bad + "\"}"),
                  "Validation error: As of date must be a valid date in YYYY-MM-DD format")
            << bad;
        EXPECT_EQ(co.refused("get_journal_entries", std::string("{\"filter\":{\"date_from\":\"") + bad + "\"}}"),
                  "Validation error: From date must be a valid date in YYYY-MM-DD format")
            << bad;
    }
    // 2026 is not a leap year, so February 29 is refused here, while the same day of 2024 is
    // accepted below.
    EXPECT_EQ(co.refused("get_journal_entries", "{\"filter\":{\"date_to\":\"2026-02-29\"}}"),
              "Validation error: To date must be a valid date in YYYY-MM-DD format");
    co.ok("get_trial_balance", "{\"asOfDate\":\"2024-02-29\"}");
    // A null bound is accepted, unlike the empty text refused in the loop.
    co.ok("get_journal_entries", "{\"filter\":{\"date_from\":\"2026-01-01\",\"date_to\":null}}");
}

TEST(MoneyIntegrity, UserMistakesGetPlainRefusalsNotDatabaseTexts) {
    LedgerCommands co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    EXPECT_EQ(co.refused("create_journal_entry", entry_args("P-1", lines_json({{cash, "5", "0"}, {987654, "0", "5"}}))),
              "Not found: Account 987654 not found");
    // Both the class and the location are unknown, and the class is the one reported. Each line
    // also leaves out its other amount, which must count as zero for the entry to get as far as
    // this check.
    const std::string with_class = "[{\"account_id\":" + std::to_string(cash) +
                                   ",\"debit_amount\":5,\"class_id\":4242},{\"account_id\":" + std::to_string(sales) +
                                   ",\"credit_amount\":5,\"location_id\":77}]";
    EXPECT_EQ(co.refused("create_journal_entry", entry_args("P-1", with_class)), "Not found: Class 4242 not found");
    // P-1 is still free although two creates with that number were refused above, so a refusal
    // does not use up the number.
    const auto id = co.ok("create_journal_entry", entry_args("P-1", lines_json({{cash, "5", "0"}, {sales, "0", "5"}})));
    // This entry balances and names real accounts, which leaves the repeated number as the only
    // reason to refuse it.
    EXPECT_EQ(co.refused("create_journal_entry", entry_args("P-1", lines_json({{cash, "6", "0"}, {sales, "0", "6"}}))),
              "Validation error: Journal entry number P-1 is already used");
    EXPECT_EQ(co.refused("get_journal_entry", "{\"id\":424242}"), "Not found: Journal entry 424242 not found");
    EXPECT_EQ(co.refused("reverse_journal_entry", "{\"entryId\":424242,\"date\":\"2026-03-03\"}"),
              "Not found: Journal entry 424242 not found");
    EXPECT_EQ(co.refused("update_journal_entry", "{\"entry\":{\"id\":424242,\"entry_number\":\"P-9\",\"entry_date\":"
                                                 "\"2026-03-02\",\"lines\":" +
                                                     lines_json({{cash, "5", "0"}, {sales, "0", "5"}}) + "}}"),
              "Not found: Journal entry 424242 not found");
    // An edit naming an unknown account is refused and the stored entry stays.
    EXPECT_EQ(co.refused("update_journal_entry", "{\"entry\":{\"id\":" + id +
                                                     ",\"entry_number\":\"P-1\",\"entry_date\":\"2026-03-02\",\"lines\":" +
                                                     lines_json({{cash, "5", "0"}, {31337, "0", "5"}}) + "}}"),
              "Not found: Account 31337 not found");
    // The refused edit neither moved the balance nor removed the old lines. Two rows also show
    // that none of the refused creates stored any.
    EXPECT_DOUBLE_EQ(co.balance(cash), 5.0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines"), 2);
}
