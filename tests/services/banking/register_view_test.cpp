// The register view: balances over the whole history, the limit, the
// finishing rules (paycheck references, transfers seen from both sides,
// categories, cleared lines, documents), the payee helpers, and the check
// number rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/banking/bank_register.hpp"
#include "services/banking/check_numbers.hpp"
#include "services/banking/register_view.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/register_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;
using qv::test::refusal_text;

namespace {

// A refusal is recorded as a failure with its text and comes back as an empty list, so a caller
// that indexes the result must assert its size first.
std::vector<models::BankRegisterLine> register_of(RegisterBooks& b, std::int64_t bank, std::int64_t limit = 0) {
    auto r = banking::list_bank_register(b.db(), bank, limit);
    EXPECT_TRUE(r) << refusal_text(r);
    return r ? *r : std::vector<models::BankRegisterLine>{};
}

// Writes `count` one-line-each entries of `amount` on the ledger account
// directly (amounts the posting rules would round away included).
void raw_deposits(RegisterBooks& b, std::int64_t ledger, int count, double amount) {
    // Dates run one day apart from 2023-01-02. The seed row means that a count below 1 still
    // writes one entry. The table's entry count in the number keeps repeated calls apart.
    b.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") INSERT INTO journal_entries (entry_number, entry_date, description, is_posted) SELECT 'RAW-' || i || '-' "
           "|| (SELECT COUNT(*) FROM journal_entries), date('2023-01-01', '+' || i || ' days'), 'Raw', 1 FROM n");
    // Gives one debit line to each RAW entry that has none yet, so entries from an earlier call
    // are not doubled. std::to_string writes six decimals, here 0.004000.
    b.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order) "
           "SELECT id, " + std::to_string(ledger) + ", " + std::to_string(amount) +
           ", 0, 1 FROM journal_entries WHERE entry_number LIKE 'RAW-%' AND id NOT IN (SELECT journal_entry_id FROM "
           "journal_entry_lines)");
}

}  // namespace

TEST(RegisterView, BalancesCarryTheWholeHistoryWhateverTheLimit) {
    RegisterBooks b;
    EXPECT_TRUE(register_of(b, b.bank_a).empty());
    EXPECT_EQ(refusal_text(banking::list_bank_register(b.db(), 999, 0)), "Not found: bank account 999 not found");

    // Newest first, the exact sums are 0.012, 0.008 and 0.004, which round to 0.01, 0.01 and 0.00.
    // Rounding each deposit before adding would give 0.00 on all three lines, so this pins the
    // rounding to the finished sum.
    raw_deposits(b, b.checking, 3, 0.004);
    auto lines = register_of(b, b.bank_a);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0].balance, 0.01);  // 0.012
    EXPECT_DOUBLE_EQ(lines[1].balance, 0.01);  // 0.008
    EXPECT_DOUBLE_EQ(lines[2].balance, 0.0);   // 0.004
    EXPECT_EQ(lines[0].document_kind, "journal_entry");
    EXPECT_EQ(lines[0].document_id, lines[0].journal_entry_id);

    RegisterBooks c;
    raw_deposits(c, c.savings_ledger, 250, 1.0);
    // The 200 newest of 250 deposits run from balance 250 down to 250 - 199 = 51. The 50 older
    // ones are not listed but still count; summing the listed lines alone would end at 1.
    auto newest = register_of(c, c.bank_b, 200);
    ASSERT_EQ(newest.size(), 200u);
    EXPECT_DOUBLE_EQ(newest.front().balance, 250.0);
    EXPECT_DOUBLE_EQ(newest.back().balance, 51.0);
    EXPECT_GT(newest.front().date, newest.back().date);
    EXPECT_EQ(register_of(c, c.bank_b, 0).size(), 250u);
    EXPECT_EQ(register_of(c, c.bank_b, -1).size(), 250u);
}

TEST(RegisterView, PaychecksTransfersCategoriesAndClearedLines) {
    RegisterBooks b;
    const std::string dash = " \u2014 ";
    // One payroll entry paying two people from the bank.
    auto pay = qv::test::entry("PR-1", "2024-04-01",
                               {qv::test::line(b.checking, 0, 500, 1), qv::test::line(b.checking, 0, 400, 2),
                                qv::test::line(b.wages, 900, 0, 3)});
    pay.description = "Payroll April";
    // This pair is what makes the document pay_run 7 instead of the journal entry itself.
    pay.source_type = "payroll";
    pay.source_id = 7;
    // The expected reference and payee come out of this text: the number after the # and the name
    // after the dash. Each bank line therefore carries its own.
    pay.lines[0].description = "Paycheck #1001" + dash + "Ann Lee";
    pay.lines[1].description = "Paycheck #1002" + dash + "Bo Chan";
    ASSERT_TRUE(ledger::post_journal_entry(b.db(), pay));

    // A transfer written in A's register to B.
    auto t = b.entry("transfer", 25.0, std::nullopt, "2024-04-02");
    t.transfer_to_bank_account_id = b.bank_b;
    const auto tid = b.create(t);

    // The same two other-side lines from a bank transaction and from a plain entry.
    for (const char* source : {"bank_transaction", ""}) {
        auto e = qv::test::entry(std::string("S-") + source, "2024-04-03",
                                 {qv::test::line(b.checking, 0, 100, 1), qv::test::line(b.rent, 70, 0, 2),
                                  qv::test::line(b.sales, 30, 0, 3)});
        // The empty string skips the assignment, which makes the second entry the plain one.
        if (*source) e.source_type = source;
        ASSERT_TRUE(ledger::post_journal_entry(b.db(), e));
    }

    auto a = register_of(b, b.bank_a);
    // Four entries make five lines because payroll has two on this bank. Within a date the later
    // entry comes first, and within an entry the later line, so index 3 holds paycheck 1002.
    ASSERT_EQ(a.size(), 5u);
    // Newest first: plain, bank_transaction, transfer, paycheck 1002, paycheck 1001.
    EXPECT_EQ(a[0].category, "Rent Expense");
    // The other-side lines are the same but the rule differs: a bank transaction counts its
    // accounts, while the plain entry names rent alone, its first and larger one.
    EXPECT_EQ(a[1].category, "Split (2 accounts)");
    EXPECT_EQ(a[2].entry_type.value_or(""), "transfer");
    EXPECT_EQ(a[2].document_kind, "register");
    EXPECT_EQ(a[2].document_id, tid);
    EXPECT_EQ(a[2].category, "Savings Account");
    for (int i : {3, 4}) {
        const bool second = i == 3;
        EXPECT_EQ(a[i].description, second ? "Paycheck #1002" + dash + "Bo Chan" : "Paycheck #1001" + dash + "Ann Lee");
        EXPECT_EQ(a[i].reference.value_or(""), second ? "1002" : "1001");
        EXPECT_EQ(a[i].payee.value_or(""), second ? "Bo Chan" : "Ann Lee");
        EXPECT_EQ(a[i].document_kind, "pay_run");
        EXPECT_EQ(a[i].document_id, 7);
        EXPECT_EQ(a[i].category, "Salaries & Wages");
    }
    EXPECT_DOUBLE_EQ(a[0].balance, -1125.0);

    // The one entry created above also shows in B's register, with its type turned to transfer_in
    // and the amount as a deposit.
    auto bb = register_of(b, b.bank_b);
    ASSERT_EQ(bb.size(), 1u);
    EXPECT_EQ(bb[0].entry_type.value_or(""), "transfer_in");
    EXPECT_DOUBLE_EQ(bb[0].deposit, 25.0);

    // Cleared only once the reconciliation is finalized.
    const auto line = b.bank_line(tid, b.checking);
    // Left at its default status, the new reconciliation is not finalized, so the item below ticks
    // the line without clearing it.
    b.exec("INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance) VALUES (" +
           std::to_string(b.bank_a) + ", '2024-04-30', 0)");
    b.exec("INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) VALUES ((SELECT MAX(id) "
           "FROM bank_reconciliations), " + std::to_string(line) + ")");
    EXPECT_FALSE(register_of(b, b.bank_a)[2].cleared);
    b.exec("UPDATE bank_reconciliations SET status = 'finalized'");
    a = register_of(b, b.bank_a);
    EXPECT_TRUE(a[2].cleared);
    EXPECT_FALSE(a[1].cleared);
}

TEST(RegisterView, VoidedEntriesPayeesAndChecksToPrint) {
    RegisterBooks b;
    // The vendor's name differs from the payee text on its entry, so the lookup by vendor id below
    // has to work through the link, not through matching names.
    const auto acme_vendor = b.vendor("Acme Holdings");
    auto first = b.entry("check", 10.0, b.rent, "2024-05-01");
    first.payee = "acme";
    first.to_print = true;
    const auto old_id = b.create(first);
    auto second = b.entry("check", 20.0, b.wages, "2024-05-02");
    second.payee = "ACME";
    second.to_print = true;
    const auto newer_id = b.create(second);
    auto other = b.entry("deposit", 5.0, b.sales, "2024-05-03");
    other.payee = "Zed";
    other.vendor_id = acme_vendor;
    const auto zed_id = b.create(other);

    auto payees = banking::list_register_payees(b.db());
    ASSERT_TRUE(payees);
    // acme and ACME fold into one payee, which leaves two, and the most recently used, Zed, comes
    // first.
    ASSERT_EQ(payees->size(), 2u);
    EXPECT_EQ((*payees)[0], "Zed");

    auto print = banking::list_register_checks_to_print(b.db(), b.bank_a);
    ASSERT_TRUE(print);
    EXPECT_EQ(*print, (std::vector<std::int64_t>{old_id, newer_id}));

    ASSERT_TRUE(ledger::post_manual_reversal(b.db(), newer_id, "2024-05-04", std::nullopt));
    auto last = banking::find_last_register_entry_for_payee(b.db(), std::string("  Acme "), std::nullopt);
    ASSERT_TRUE(last && *last) << refusal_text(last);
    EXPECT_EQ((*last)->journal_entry_id, old_id);  // the voided newer one is never offered
    EXPECT_EQ((*last)->entry.category_account_id.value_or(0), b.rent);
    last = banking::find_last_register_entry_for_payee(b.db(), std::nullopt, acme_vendor);
    ASSERT_TRUE(last && *last);
    EXPECT_EQ((*last)->journal_entry_id, zed_id);
    // A blank name is a success without a match, not a refusal, hence the two separate checks.
    last = banking::find_last_register_entry_for_payee(b.db(), std::string("  "), std::nullopt);
    ASSERT_TRUE(last);
    EXPECT_FALSE(*last);
    print = banking::list_register_checks_to_print(b.db(), b.bank_a);
    EXPECT_EQ(*print, (std::vector<std::int64_t>{old_id}));

    const auto lines = register_of(b, b.bank_a);
    std::size_t voided = 0;
    for (const auto& l : lines) {
        // The mark belongs to the reversed check alone; a line from the reversal itself must not
        // carry it.
        EXPECT_EQ(l.voided, l.journal_entry_id == newer_id) << l.journal_entry_id;
        if (l.voided) ++voided;
    }
    EXPECT_EQ(voided, 1u);
}

TEST(CheckNumbers, HighestNumberAndNumbersInUse) {
    using H = banking::HighestCheckNumber;
    struct HighCase {
        std::vector<std::string> numbers;
        std::optional<H> expected;
    };
    // The width belongs to the highest number: 0099 is wider than 100 but lower, so the answer is
    // 100 with width 3. A leading plus is accepted and counted, so +7 has width 2. Minus signs,
    // blanks, trailing letters and values above the unsigned 64-bit maximum are passed over, and
    // nullopt means that no text qualified.
    const std::vector<HighCase> cases = {
        {{"0099", "100", "42"}, H{100, 3}},
        {{"0100", "100"}, H{100, 4}},
        {{"+7", "-8", "", "+"}, H{7, 2}},
        {{"-7", "", "+", "12a", "99999999999999999999"}, std::nullopt},
        {{"18446744073709551615"}, H{18446744073709551615ull, 20}},
    };
    // The failure message reads the first text, so a case needs at least one number.
    for (const auto& c : cases) EXPECT_EQ(banking::highest_check_number(c.numbers), c.expected) << c.numbers[0];

    RegisterBooks b;
    // The rows below name pay run, employee, bill and vendor ids that this test does not insert.
    b.exec("PRAGMA foreign_keys = OFF");
    const std::string a = std::to_string(b.bank_a);
    b.exec("INSERT INTO payroll_items (pay_run_id, employee_id, check_bank_account_id, check_number) VALUES (1, 1, " +
           a + ", '501 ')");
    // The replaced number 502 still counts as used after the reissue as 600.
    b.exec("INSERT INTO paycheck_reissues (payroll_item_id, bank_account_id, old_check_number, new_check_number, "
           "reissued_on) VALUES (1, " + a + ", '502', '600', '2024-01-01')");
    b.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, reference_number, "
           "bank_account_id) VALUES (1, '2024-01-01', 5, 'check', ' 503 ', " + a + "), (1, '2024-01-01', 5, 'ach', "
           "'504', " + a + ")");
    b.exec("INSERT INTO vendor_payments (payment_number, vendor_id, payment_date, amount, check_number, "
           "bank_account_id) VALUES ('VP-1', 1, '2024-01-01', 5, ' 505', " + a + ")");
    auto reg = b.entry("check", 5.0, b.rent);
    reg.reference = "506";
    const auto reg_id = b.create(reg);
    struct InUseCase {
        std::string number;
        std::int64_t bank;
        std::int64_t entry;
        bool in_use;
    };
    // 506 is free when asked for the entry that holds it, so an edit can keep its own number. 505
    // is free at the other bank, since use is judged per bank account. 504 is free because its
    // payment is an ach, not a check.
    const std::vector<InUseCase> in_use = {
        {"501", b.bank_a, 0, false},  // payroll numbers compare untrimmed
        {"501 ", b.bank_a, 0, false},  // ... and the asked number is trimmed
        {"502", b.bank_a, 0, true},     {" 503", b.bank_a, 0, true},     {"504", b.bank_a, 0, false},
        {"505", b.bank_a, 0, true},     {"506", b.bank_a, 0, true},      {"506", b.bank_a, reg_id, false},
        {"505", b.bank_b, 0, false},
    };
    for (const auto& c : in_use) {
        auto r = banking::check_number_in_use(b.db(), c.bank, c.number, c.entry);
        ASSERT_TRUE(r) << refusal_text(r);
        EXPECT_EQ(*r, c.in_use) << "'" << c.number << "' entry " << c.entry;
    }
    // Without the stored trailing space the same payroll number matches.
    b.exec("UPDATE payroll_items SET check_number = '501'");
    EXPECT_TRUE(*banking::check_number_in_use(b.db(), b.bank_a, "501", 0));
}
