// Matching and categorizing bank transactions: the scored candidates, the
// entry a categorization posts (amount, description, parties, splits), the
// status guard (also against two callers at once), transfers with and
// without a mirror line, and suggestions from rules and from history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "models/banking/bank_rule.hpp"
#include "models/banking/bank_transaction.hpp"
#include "services/banking/bank_categorize.hpp"
#include "services/banking/bank_rules.hpp"
#include "services/banking/bank_transactions.hpp"
#include "support/register_books.hpp"

using namespace qv;
using qv::test::refusal_text;
using qv::test::RegisterBooks;

namespace {

// Adds to the register's books what the matching tests need: ledger entries written past the
// posting code, and short reads of a bank line's status and of the entry it is matched to.
class CategorizeBooks : public RegisterBooks {
public:
    // An entry of one line on the bank's ledger account (debit for money in)
    // and its other side, written directly so amounts keep their mills.
    std::int64_t ledger_entry(const std::string& date, double bank_debit, double bank_credit,
                              const std::optional<std::string>& description) {
        // The counter is static, so numbers keep rising across all objects of this class in the
        // process. A number must not repeat within one set of books, because the entry is found
        // again by it.
        static int serial = 0;
        const std::string desc = description ? "'" + *description + "'" : "NULL";
        // One commit per entry: the lines find their entry by its number.
        const std::string number = "'T-" + std::to_string(++serial) + "'";
        // The lines name their entry through this subquery, as its id is not known until the
        // insert inside the same batch has run.
        const std::string entry_id = "(SELECT id FROM journal_entries WHERE entry_number = " + number + ")";
        // The second line carries the same two amounts swapped, so the entry balances: a bank
        // debit of 100 becomes a credit of 100 on sales. std::to_string writes six decimals, which
        // keeps a value such as 100.004 intact. The description goes into the SQL unescaped and
        // must not contain a single quote.
        exec("BEGIN; INSERT INTO journal_entries (entry_number, entry_date, description, is_posted) VALUES (" + number +
             ", '" + date + "', " + desc + ", 1); "
             "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order) "
             "VALUES (" + entry_id + ", " + std::to_string(checking) + ", " + std::to_string(bank_debit) + ", " +
             std::to_string(bank_credit) + ", 1), (" + entry_id + ", " + std::to_string(sales) + ", " +
             std::to_string(bank_credit) + ", " + std::to_string(bank_debit) + ", 2); COMMIT;");
        const std::int64_t id = scalar_int("SELECT id FROM journal_entries WHERE entry_number = " + number);
        return id;
    }
    // Requests that carry splits are built with category 0 or an unused one, since the splits name
    // the categories themselves.
    models::CategorizeTransactionRequest request(std::int64_t txn_id, std::int64_t category) {
        models::CategorizeTransactionRequest r;
        r.bank_transaction_id = txn_id;
        r.category_account_id = category;
        return r;
    }
    // Read as text, so that a line without a matched entry gives "<null>" and can be compared
    // directly.
    std::string entry_of(std::int64_t txn_id) {
        return scalar_text("SELECT matched_journal_entry_id FROM bank_transactions WHERE id = " + std::to_string(txn_id));
    }
    std::string status_of(std::int64_t txn_id) {
        return scalar_text("SELECT reconciliation_status FROM bank_transactions WHERE id = " + std::to_string(txn_id));
    }
};

// Joins the reasons in the order the match lists them, so a comparison with this text checks their
// order as well.
std::string reasons_text(const models::TransactionMatch& m) {
    std::string out;
    for (const auto& r : m.match_reasons) out += (out.empty() ? "" : ", ") + r;
    return out;
}

}  // namespace

// The scores seen here fit these parts: 0.5 for the exact amount, 0.3 for the same date, 0.1 for a
// close date and 0.2 for the description. Four of the eight entries written remain; the others
// fail on side, distance, an existing match or too low a score.
TEST(BankMatching, ScoresCandidatesAndKeepsTheBestTen) {
    CategorizeBooks b;
    const std::int64_t txn = b.txn(b.bank_a, "2024-05-10", 100.00, "Acme Deposit");
    // Four tenths of a cent off still counts as the exact amount. With the same date and the
    // description this reaches 0.5 + 0.3 + 0.2 = 1.0.
    const std::int64_t exact = b.ledger_entry("2024-05-10", 100.004, 0, "Payment from ACME DEPOSIT 123");
    // The difference of 4.99 is just inside five percent of 100.00.
    const std::int64_t similar = b.ledger_entry("2024-05-10", 104.99, 0, std::nullopt);
    // A difference of 5.00 is no longer "within 5%", so this entry is left with its date alone.
    const std::int64_t no_amount = b.ledger_entry("2024-05-10", 105.00, 0, std::nullopt);
    b.ledger_entry("2024-05-10", 0, 100.00, "Acme Deposit");           // a credit: other side of the money
    b.ledger_entry("2024-05-18", 100.00, 0, "Acme Deposit");           // 8 days away
    // This entry would score as high as the best one, but another bank line already holds it, so
    // it must not be offered again.
    const std::int64_t taken = b.ledger_entry("2024-05-10", 100.00, 0, "Acme Deposit");
    b.txn(b.bank_a, "2024-05-09", 100.00, "Other line");
    b.exec("UPDATE bank_transactions SET matched_journal_entry_id = " + std::to_string(taken) +
           ", reconciliation_status = 'matched' WHERE description = 'Other line'");
    // Two days away with a different amount and text leaves the close date's 0.1, which is too
    // little to be listed. The entry below adds the description and gets in.
    const std::int64_t close_only = b.ledger_entry("2024-05-12", 300.00, 0, "Something else");
    // Here the entry's text is the shorter one and lies within the bank line's, the reverse of the
    // first entry, and letter case differs in both.
    const std::int64_t close_text = b.ledger_entry("2024-05-12", 300.00, 0, "acme");

    auto m = banking::find_match_candidates(b.db(), txn);
    ASSERT_TRUE(m) << refusal_text(m);
    ASSERT_EQ(m->size(), 4u);
    EXPECT_EQ((*m)[0].journal_entry_id, exact);
    EXPECT_EQ(reasons_text((*m)[0]), "Exact amount match, Same date, Description match");
    EXPECT_EQ((*m)[0].confidence_score, 1.0);
    EXPECT_EQ((*m)[1].journal_entry_id, similar);
    EXPECT_EQ(reasons_text((*m)[1]), "Similar amount (within 5%), Same date");
    // 0.1 + 0.2 is a hair above 0.3, so it ranks before "Same date" alone.
    EXPECT_EQ((*m)[2].journal_entry_id, close_text);
    EXPECT_EQ(reasons_text((*m)[2]), "Close date, Description match");
    // The score is compared exactly because the order depends on its last bit. Rounded to 0.3 it
    // would tie with the entry of the same date, and the nearer date would then come first.
    EXPECT_EQ((*m)[2].confidence_score, 0.1 + 0.2);  // 0.30000000000000004
    EXPECT_GT((*m)[2].confidence_score, 0.3);
    EXPECT_EQ((*m)[3].journal_entry_id, no_amount);
    EXPECT_EQ(reasons_text((*m)[3]), "Same date");
    EXPECT_EQ((*m)[3].confidence_score, 0.3);
    EXPECT_NE((*m)[3].journal_entry_id, close_only);

    // Twelve candidates, one a day from the 15th outwards (+1, -1, +2, -2 ...):
    // the ten best stay, nearer dates first among equal scores.
    const std::int64_t busy = b.txn(b.bank_a, "2024-08-15", 50.00, "Busy");
    // The entries are made in the order they should rank. The first ten offsets, 0 through +5, are
    // kept; -5 and +6 fall off the end. Of two entries equally far from the 15th, the later date
    // is expected first, so +5 stays and -5 goes.
    const int offsets[] = {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6};
    std::vector<std::int64_t> made;
    for (int off : offsets) {
        char date[32];
        // The day runs from 10 to 21, so the date stays within August.
        std::snprintf(date, sizeof date, "2024-08-%02d", 15 + off);
        made.push_back(b.ledger_entry(date, 50.00, 0, "Busy"));
    }
    auto many = banking::find_match_candidates(b.db(), busy);
    ASSERT_TRUE(many) << refusal_text(many);
    ASSERT_EQ(many->size(), 10u);
    EXPECT_EQ(reasons_text(many->front()), "Exact amount match, Same date, Description match");
    // Comparing position by position checks both which ten were kept and how they are ordered.
    for (std::size_t i = 0; i < many->size(); ++i) EXPECT_EQ((*many)[i].journal_entry_id, made[i]) << i;
    EXPECT_EQ(refusal_text(banking::find_match_candidates(b.db(), 999999)),
              "Not found: Bank transaction 999999 not found");
}

// A candidate says what its entry moves through the bank; a match, and the
// reconciled mark after it, hold only for an entry of the line's own amount,
// money out as well as money in, and a refusal writes nothing.
TEST(BankMatching, AMatchHoldsOnlyForTheLinesOwnAmount) {
    CategorizeBooks b;
    const std::int64_t deposit = b.txn(b.bank_a, "2026-12-20", 262.43, "Deposit");
    // This entry has the line's own date but the wrong amount, while the next one has the right
    // amount a day later. The amount weighs more, so the later entry must lead: 0.5 + 0.1 + 0.2
    // against 0.3 + 0.2.
    const std::int64_t other = b.ledger_entry("2026-12-20", 184.95, 0, "Deposit");
    const std::int64_t same = b.ledger_entry("2026-12-21", 262.43, 0, "Deposit");
    auto m = banking::find_match_candidates(b.db(), deposit);
    ASSERT_TRUE(m) << refusal_text(m);
    ASSERT_EQ(m->size(), 2u);
    EXPECT_EQ((*m)[0].journal_entry_id, same);
    EXPECT_EQ((*m)[0].amount, 262.43);
    EXPECT_EQ((*m)[1].journal_entry_id, other);
    EXPECT_EQ((*m)[1].amount, 184.95);

    // The number depends on how many entries were made earlier in the process, so it is read back
    // instead of being written into the expected text.
    const std::string number = b.scalar_text("SELECT entry_number FROM journal_entries WHERE id = " + std::to_string(other));
    // The whole message is pinned with its figures: 262.43 less 184.95 is 77.48.
    EXPECT_EQ(refusal_text(banking::match_bank_transaction_checked(b.db(), deposit, other)),
              "Validation error: The bank line is $262.43 and entry " + number +
                  " moves $184.95 through this account: they differ by $77.48, and a bank line is matched only to an "
                  "entry of its own amount. Categorize the line instead, or correct the entry (or record what makes "
                  "up the difference) first.");
    // The refused match must leave the line as it was, with neither a status nor an entry, so that
    // the correct match below starts from an open line.
    EXPECT_EQ(b.status_of(deposit), "unreconciled");
    EXPECT_EQ(b.entry_of(deposit), "<null>");
    ASSERT_TRUE(banking::match_bank_transaction_checked(b.db(), deposit, same));
    ASSERT_TRUE(banking::reconcile_bank_transaction_checked(b.db(), deposit));
    EXPECT_EQ(b.status_of(deposit), "reconciled");

    // A line matched to another amount by other means is not counted reconciled.
    const std::int64_t check = b.txn(b.bank_a, "2026-12-22", -40.00, "Check 1001");
    // Money out is a credit on the bank's ledger account, so this entry moves -45.00 against a
    // line of -40.00.
    const std::int64_t paid = b.ledger_entry("2026-12-22", 0, 45.00, "Check 1001");
    // The row-level call does not compare the amounts. It is used to set up a match that the
    // checked reconcile then has to refuse.
    ASSERT_TRUE(banking::match_bank_transaction_row(b.db(), check, paid));
    EXPECT_NE(refusal_text(banking::reconcile_bank_transaction_checked(b.db(), check))
                  .find("The bank line is -$40.00 and entry "), std::string::npos);
    // The refusal leaves the earlier match in place.
    EXPECT_EQ(b.status_of(check), "matched");
    const std::int64_t exact = b.ledger_entry("2026-12-22", 0, 40.00, "Check 1001");
    // A line that is matched but not reconciled can be matched again, here to the entry of its own
    // amount.
    EXPECT_TRUE(banking::match_bank_transaction_checked(b.db(), check, exact));

    // A draft, and an entry that moves nothing through the bank, are refused in words.
    b.exec("UPDATE journal_entries SET is_posted = 0 WHERE id = " + std::to_string(other));
    // The line has the entry's own amount, so being a draft is the one ground left for the
    // refusal.
    const std::int64_t line = b.txn(b.bank_a, "2026-12-23", 184.95, "Deposit");
    EXPECT_NE(refusal_text(banking::match_bank_transaction_checked(b.db(), line, other)).find("is a draft"),
              std::string::npos);
}

// A check written in the register and the statement's line of the same check:
// the shared number counts, whether the bank gives it in its own field or only
// in the description, and leading zeros or a "#" do not make it another check.
TEST(BankMatching, ASharedCheckNumberCountsTowardTheScore) {
    CategorizeBooks b;
    // The two checks agree in amount, date and category and differ in their number, so the number
    // alone can put one above the other.
    auto check = b.entry("check", 380.00, b.rent, "2024-06-03");
    check.reference = "1001";
    const std::int64_t written = b.create(check);
    auto other = b.entry("check", 380.00, b.rent, "2024-06-03");
    other.reference = "1002";
    const std::int64_t other_check = b.create(other);
    struct Case {
        const char* what;
        const char* description;
        std::optional<std::string> check_number;
        bool shared;
    };
    // The bank lines differ only in what they say about the check. "Transfer to checking" contains
    // the word check without any number and must not count as a shared one.
    const Case cases[] = {
        {"the number in the description", "CHECK 1001", std::nullopt, true},
        {"the number with a # and zeros", "Check #001001 paid", std::nullopt, true},
        {"the number in its own field", "DEBIT", "1001", true},
        {"another check's number", "CHK 1003", std::nullopt, false},
        {"no number at all", "Transfer to checking", std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The statement shows the check two days after it was written, which gives a close date
        // and not the same date. No line is ever matched in this loop, so both checks stay
        // available to every case.
        const std::int64_t line = b.txn(b.bank_a, "2024-06-05", -380.00, c.description);
        if (c.check_number)
            b.exec("UPDATE bank_transactions SET check_number = '" + *c.check_number + "' WHERE id = " +
                   std::to_string(line));
        auto m = banking::find_match_candidates(b.db(), line);
        ASSERT_TRUE(m) << c.what << ": " << refusal_text(m);
        ASSERT_EQ(m->size(), 2u) << c.what;
        if (c.shared) {
            EXPECT_EQ((*m)[0].journal_entry_id, written) << c.what;
            EXPECT_EQ(reasons_text((*m)[0]), "Exact amount match, Close date, Same check number") << c.what;
            // The shared number adds 0.3 to the 0.6 of exact amount and close date, which the
            // other check keeps. The comparison allows for rounding, because the score is a sum of
            // parts.
            EXPECT_DOUBLE_EQ((*m)[0].confidence_score, 0.9) << c.what;
            EXPECT_DOUBLE_EQ((*m)[1].confidence_score, 0.6) << c.what;
        } else {
            // Without a shared number both checks score alike, so either order is accepted; what
            // counts is that neither is given a check number reason.
            for (const auto& cand : *m) {
                EXPECT_EQ(reasons_text(cand), "Exact amount match, Close date") << c.what;
                EXPECT_TRUE(cand.journal_entry_id == written || cand.journal_entry_id == other_check) << c.what;
            }
        }
    }
}

TEST(BankCategorize, PostsTheEntryWithItsDescriptionAndRefusesInOrder) {
    CategorizeBooks b;
    // The company name is empty, so the name shown for this customer has to come from the first
    // and last name.
    b.exec("INSERT INTO customers (company_name, first_name, last_name) VALUES ('', 'Ann', 'Lee')");
    const std::int64_t ann = b.scalar_int("SELECT MAX(id) FROM customers");
    // The amount has a fraction of a cent, and the entry must carry it rounded to 12.35 on both
    // sides so that it balances.
    const std::int64_t out = b.txn(b.bank_a, "2024-06-01", -12.345, "ELECTRIC CO");
    auto req = b.request(out, b.rent);
    req.customer_id = ann;
    // The spaces around the memo are there to be trimmed: the entry's description ends in
    // "(rent)".
    req.memo = " rent ";
    auto id = banking::categorize_transaction(b.db(), req);
    ASSERT_TRUE(id) << refusal_text(id);
    const std::string e = std::to_string(*id);
    // Each line reads as account, debit, credit and position. For money out the bank comes first
    // as a credit and the category follows as the debit.
    EXPECT_EQ(b.lines_of(*id), std::to_string(b.checking) + " 0.00 12.35 1 | " + std::to_string(b.rent) + " 12.35 0.00 2");
    // The last part is the number's prefix followed by its length, so "BC-11" means an
    // eleven-character number starting with "BC-", not entry number 11. The bytes E2 80 94 are the
    // dash between the payee and the bank's text.
    EXPECT_EQ(b.scalar_text("SELECT description || '|' || customer_id || '|' || COALESCE(vendor_id, 'NULL') || '|' || "
                            "source_type || '|' || source_id || '|' || substr(entry_number, 1, 3) || length(entry_number) "
                            "FROM journal_entries WHERE id = " + e),
              "Ann Lee \xE2\x80\x94 ELECTRIC CO (rent)|" + std::to_string(ann) + "|NULL|bank_transaction|" +
                  std::to_string(out) + "|BC-11");
    // Categorizing goes straight to reconciled; no separate match or reconcile step comes between.
    EXPECT_EQ(b.status_of(out), "reconciled");
    EXPECT_EQ(b.entry_of(out), e);
    // The account's list names the categorized line's payee and category from its entry.
    models::BankTransactionFilter listed;
    listed.bank_account_id = b.bank_a;
    auto lines = banking::query_bank_transactions(b.db(), listed);
    ASSERT_TRUE(lines) << refusal_text(lines);
    // The line is looked up by its id, so the check does not depend on where the list places it.
    const auto shown = std::find_if(lines->begin(), lines->end(), [&](const auto& t) { return t.id == out; });
    ASSERT_NE(shown, lines->end());
    EXPECT_EQ(shown->payee.value_or("-") + " | " + shown->category.value_or("-"),
              "Ann Lee | " + b.scalar_text("SELECT name FROM accounts WHERE id = " + std::to_string(b.rent)));

    // A matched line is categorized again: the new entry replaces the match.
    const std::int64_t matched = b.txn(b.bank_a, "2024-06-02", 40, "Sale", "matched");
    // The category is 0 because the splits name their own accounts. Their 30 and 10 add up to the
    // line's 40, which is debited to the bank in one line with a credit for each split below it.
    auto split_req = b.request(matched, 0);
    split_req.splits = {RegisterBooks::split(b.sales, 30), RegisterBooks::split(b.wages, 10, std::string("tips"))};
    auto split_id = banking::categorize_transaction(b.db(), split_req);
    ASSERT_TRUE(split_id) << refusal_text(split_id);
    EXPECT_EQ(b.lines_of(*split_id), std::to_string(b.checking) + " 40.00 0.00 1 | " + std::to_string(b.sales) +
                                         " 0.00 30.00 2 | " + std::to_string(b.wages) + " 0.00 10.00 3");

    // Each request is built by a function, so that a case can prepare the books at the moment it
    // runs and not while the table is being filled.
    struct CategorizeRefusalCase {
        const char* name;
        std::function<models::CategorizeTransactionRequest()> make;
        std::string expected;
    };
    // Most cases use this one line, which works only as long as every refusal leaves it open; its
    // status is checked after the loop.
    const std::int64_t open = b.txn(b.bank_a, "2024-06-03", -20, "Open");
    const std::int64_t excluded = b.txn(b.bank_a, "2024-06-03", -20, "Excluded", "excluded");
    // Less than half a cent rounds to zero, so there would be nothing to post.
    const std::int64_t tiny = b.txn(b.bank_a, "2024-06-03", -0.004, "Tiny");
    const std::int64_t vendor = b.vendor("Power Co");
    // The order matters: closing the period changes the books for whatever follows, so that case
    // has to be the last.
    const std::vector<CategorizeRefusalCase> cases = {
        {"unknown", [&] { return b.request(999999, b.rent); }, "Not found: bank transaction 999999 not found"},
        {"categorized", [&] { return b.request(out, b.rent); },
         "Validation error: This bank transaction is already categorized on the entry Bank transaction of Jun 1, "
         "2024."},
        {"excluded", [&] { return b.request(excluded, b.rent); },
         "Validation error: This bank transaction is already excluded."},
        {"no category", [&] { return b.request(open, 0); }, "Validation error: Choose a category account."},
        {"the bank itself", [&] { return b.request(open, b.checking); },
         "Validation error: The category has to be a different account from the bank account itself."},
        {"both parties",
         [&] {
             auto r = b.request(open, b.rent);
             r.customer_id = ann;
             r.vendor_id = vendor;
             return r;
         },
         "Validation error: Name either a customer or a vendor, not both."},
        {"no amount", [&] { return b.request(tiny, b.rent); },
         "Validation error: This transaction has no amount to categorize."},
        {"a single split",
         [&] {
             // The category is the bank's own account, which is refused two cases earlier. Here
             // the number of splits is what gets refused, so the category is not looked at when
             // splits are given.
             auto r = b.request(open, b.checking);
             r.splits = {RegisterBooks::split(b.rent, 20)};
             return r;
         },
         "Validation error: A split needs at least two lines."},
        {"closed period",
         [&] {
             b.close_through("2024-06-30");
             return b.request(open, b.rent);
         },
         "Validation error: The books are closed through Jun 30, 2024, so a new journal entry dated Jun 3, 2024 can't be "
         "saved. Reopen the period first or change the date."},
    };
    // Counted before any case runs. Every one of them must be refused without leaving an entry
    // behind.
    const std::int64_t entries_before = b.scalar_int("SELECT COUNT(*) FROM journal_entries");
    for (const auto& c : cases) {
        const auto r = banking::categorize_transaction(b.db(), c.make());
        // For the closed period only the opening of the message is compared: rfind with position 0
        // returns 0 exactly when the text starts with it.
        if (std::string(c.name) == "closed period")
            EXPECT_EQ(refusal_text(r).rfind("Validation error: The books are closed through Jun 30, 2024", 0), 0u)
                << refusal_text(r);
        else
            EXPECT_EQ(refusal_text(r), c.expected) << c.name;
    }
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM journal_entries"), entries_before);
    EXPECT_EQ(b.status_of(open), "unreconciled");
}

TEST(BankCategorize, TwoCategorizationsOfOneLineAtOncePostOnce) {
    CategorizeBooks b;
    // Two threads may happen to run one after the other, so the race is tried five times, with a
    // new bank line for each round.
    for (int round = 0; round < 5; ++round) {
        const std::int64_t t = b.txn(b.bank_a, "2024-07-01", -25, "Race " + std::to_string(round));
        // Both threads wait on this one signal, so that they start as close together as possible
        // instead of the first finishing while the second is being created.
        std::promise<void> go;
        std::shared_future<void> start = go.get_future().share();
        // The function refers to the round's own variables. Both results are collected before the
        // round ends, so those outlive the threads that use them.
        auto run = [&] {
            start.wait();
            return banking::categorize_transaction(b.db(), b.request(t, b.rent));
        };
        auto one = std::async(std::launch::async, run);
        auto two = std::async(std::launch::async, run);
        go.set_value();
        const auto r1 = one.get();
        const auto r2 = two.get();
        // Exactly one call may succeed: both succeeding would be a double posting, both failing
        // would leave the line unposted.
        EXPECT_NE(r1.has_value(), r2.has_value()) << round;
        const auto& refused = r1 ? r2 : r1;
        EXPECT_EQ(refusal_text(refused),
                  "Validation error: This bank transaction is already categorized on the entry Bank transaction of "
                  "Jul 1, 2024.");
        // The entries are counted by the bank line they came from, which would reveal a second
        // entry even if the losing call had reported a refusal.
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'bank_transaction' AND "
                               "source_id = " + std::to_string(t)),
                  1);
    }
}

TEST(BankCategorize, TransfersMatchTheMirrorLineWhenThereIsOne) {
    CategorizeBooks b;
    const std::int64_t out = b.txn(b.bank_a, "2024-04-10", -250.00, "To savings");
    // Two lines in the other account have the mirrored amount, one eight days away and one two
    // days away. The farther one is made first, so taking the first line found would choose
    // wrongly.
    const std::int64_t mirror_far = b.txn(b.bank_b, "2024-04-18", 250.00, "From checking");
    const std::int64_t mirror = b.txn(b.bank_b, "2024-04-12", 250.00, "From checking");
    models::CategorizeTransferRequest req;
    req.bank_transaction_id = out;
    req.other_bank_account_id = b.bank_b;
    req.memo = "  monthly ";
    auto r = banking::categorize_as_transfer(b.db(), req);
    ASSERT_TRUE(r) << refusal_text(r);
    // The pair holds the new entry's id and whether a line on the other side was matched to it.
    EXPECT_TRUE(r->second);
    // Money leaving checking credits its ledger account and debits the one of savings, with no
    // income or expense account involved.
    EXPECT_EQ(b.lines_of(r->first), std::to_string(b.checking) + " 0.00 250.00 1 | " +
                                        std::to_string(b.savings_ledger) + " 250.00 0.00 2");
    EXPECT_EQ(b.scalar_text("SELECT description || ' ' || substr(entry_number, 1, 3) FROM journal_entries WHERE id = " +
                            std::to_string(r->first)),
              "Transfer to Savings (monthly) BC-");
    EXPECT_EQ(b.status_of(mirror), "reconciled");
    // The two bank lines share one entry, so the transfer is posted once even though both
    // statements show it.
    EXPECT_EQ(b.entry_of(mirror), std::to_string(r->first));
    EXPECT_EQ(b.status_of(mirror_far), "unreconciled");

    const std::int64_t in = b.txn(b.bank_a, "2024-04-20", 75, "From savings");
    // The request is used again with the same other account, where no line of the opposite amount
    // exists for 75. The transfer is still posted, and the flag says that no mirror line was
    // found.
    req.bank_transaction_id = in;
    req.memo.reset();
    auto lone = banking::categorize_as_transfer(b.db(), req);
    ASSERT_TRUE(lone) << refusal_text(lone);
    EXPECT_FALSE(lone->second);

    // An open line is needed for the next two refusals, so that they come from the other account
    // and not from the line's status.
    const std::int64_t open = b.txn(b.bank_a, "2024-04-21", 5, "Open");
    req.bank_transaction_id = open;
    req.other_bank_account_id = b.bank_a;
    EXPECT_EQ(refusal_text(banking::categorize_as_transfer(b.db(), req)),
              "Validation error: A transfer needs a different account on the other side.");
    req.other_bank_account_id = 4444;
    EXPECT_EQ(refusal_text(banking::categorize_as_transfer(b.db(), req)), "Not found: bank account 4444 not found");
    // This line was reconciled by the first transfer. The other account is valid again here, so
    // what remains to be refused is the line itself.
    req.bank_transaction_id = out;
    req.other_bank_account_id = b.bank_b;
    EXPECT_EQ(refusal_text(banking::categorize_as_transfer(b.db(), req)),
              "Validation error: This bank transaction is already categorized on the entry Bank transaction of Apr "
              "10, 2024.");
}

TEST(BankCategorize, SuggestsFromTheFirstRuleElseFromTwoLineHistory) {
    CategorizeBooks b;
    const std::int64_t t = b.txn(b.bank_a, "2024-09-10", -30, "Office Depot");
    auto none = banking::suggest_category(b.db(), t);
    // Having nothing to suggest is a success that holds no suggestion. That is why the result is
    // tested in two steps here and below: first that the call worked, then that it found
    // something.
    ASSERT_TRUE(none) << refusal_text(none);
    EXPECT_FALSE(*none);

    // History: an earlier reconciled line of the same text (other case).
    const std::int64_t earlier = b.txn(b.bank_a, "2024-08-10", -20, "OFFICE DEPOT");
    // Categorizing makes the earlier line reconciled with a two-line entry, one for the bank and
    // one for the category, so the category can be read from it without doubt.
    ASSERT_TRUE(banking::categorize_transaction(b.db(), b.request(earlier, b.wages)));
    auto hist = banking::suggest_category(b.db(), t);
    ASSERT_TRUE(hist && *hist) << refusal_text(hist);
    EXPECT_EQ((*hist)->category_account_id, b.wages);
    // An empty rule id tells the caller that the suggestion comes from history.
    EXPECT_FALSE((*hist)->rule_id);

    // A later split of the same text never suggests; the two-line one still does.
    const std::int64_t split = b.txn(b.bank_a, "2024-08-20", -20, "Office Depot");
    auto sr = b.request(split, 0);
    // Two splits make an entry of three lines, with no single category to suggest. It is dated
    // after the first one, so a search that took the newest line without counting its entry's
    // lines would stop here.
    sr.splits = {RegisterBooks::split(b.rent, 10), RegisterBooks::split(b.sales, 10)};
    ASSERT_TRUE(banking::categorize_transaction(b.db(), sr));
    auto still = banking::suggest_category(b.db(), t);
    ASSERT_TRUE(still && *still);
    EXPECT_EQ((*still)->category_account_id, b.wages);

    // Rules first: the smaller priority wins, then the smaller id.
    auto add_rule = [&](const std::string& name, std::int64_t priority, std::int64_t category) {
        models::BankRule r;
        r.name = name;
        // The rule's text is lower case and only part of "Office Depot", so it must match by
        // content and without regard to case.
        r.match_text = "office";
        r.priority = priority;
        r.category_account_id = category;
        return banking::upsert_bank_rule(b.db(), r).value_or(0);
    };
    // This rule is stored first and so has the smallest id, but its priority of 100 must lose to
    // 5.
    add_rule("Later", 100, b.sales);
    const std::int64_t first = add_rule("First", 5, b.rent);
    // The same priority as the rule before but a larger id, so it loses the tie. It names a
    // different category, which would show if it had won.
    add_rule("Same priority", 5, b.sales);
    auto by_rule = banking::suggest_category(b.db(), t);
    ASSERT_TRUE(by_rule && *by_rule);
    EXPECT_EQ((*by_rule)->rule_id.value_or(0), first);
    EXPECT_EQ((*by_rule)->rule_name.value_or(""), "First");
    // History would still suggest wages for this text; rent shows that a matching rule is
    // preferred to it.
    EXPECT_EQ((*by_rule)->category_account_id, b.rent);
    EXPECT_EQ(refusal_text(banking::suggest_category(b.db(), 888888)), "Not found: bank transaction 888888 not found");
}
