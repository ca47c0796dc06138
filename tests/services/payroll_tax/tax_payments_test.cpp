/*
 * Records, lists and removes payroll tax payments against a test company's books and checks the
 * stored rows, the journal entries and the account balances. A payment that names a bank account
 * is posted as a journal entry linked to it, and one without is only stored. That choice also
 * decides whether a closed period matters, so several tests differ in little more than the bank
 * account. The fixture's helpers turn results into plain ids, lists or messages, and the tests
 * then read the tables directly to see what was really written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "models/payroll/withholdings.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"
#include "repositories/payroll_tax/tax_payment_rows.hpp"
#include "services/payroll_tax/tax_payments.hpp"
#include "support/banking_company.hpp"

namespace {

using qv::format_app_error;
using qv::models::TaxPayment;
using qv::models::TaxPaymentFilter;
namespace payroll_tax = qv::payroll_tax;

// GoogleTest builds a new fixture object for each test, so the books, the bank account and its
// ledger account are set up again every time.
class TaxPayments : public ::testing::Test {
protected:
    qv::test::BankingCompany books;
    // Members are initialised in the order they are declared. The ledger account needs the books
    // and the bank needs the ledger account, so these three must stay in this order.
    std::int64_t bank_ledger = books.new_ledger("1057");
    std::int64_t bank = books.bank("Operating", bank_ledger);

    // A payment that passes validation as it stands, with no bank account and no reference. Tests
    // change only the fields they are about.
    static TaxPayment payment(std::string type = "state_withholding", double amount = 1500.0) {
        TaxPayment p;
        p.tax_type = std::move(type);
        p.payment_date = "2026-07-10";
        p.amount = amount;
        p.period_start = "2026-04-01";
        p.period_end = "2026-06-30";
        return p;
    }
    // A failure is recorded but does not stop the test, because GoogleTest's ASSERT macros cannot
    // be used in a function that returns a value. The caller then gets 0.
    std::int64_t create(const TaxPayment& p) {
        auto id = payroll_tax::create_tax_payment_checked(books.db(), p);
        EXPECT_TRUE(id) << (id ? "" : format_app_error(id.error()));
        return id ? *id : 0;
    }
    // The counterpart of create. If the payment is stored after all, the empty text makes the
    // caller's comparison fail as well.
    std::string refusal(const TaxPayment& p) {
        auto id = payroll_tax::create_tax_payment_checked(books.db(), p);
        EXPECT_FALSE(id) << "stored as " << (id ? *id : 0);
        return id ? "" : format_app_error(id.error());
    }
    std::vector<TaxPayment> list(const TaxPaymentFilter& f) {
        auto r = qv::repo::find_tax_payments(books.db(), f);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : std::vector<TaxPayment>{};
    }
    // A filter left empty does not narrow the list, and paging falls back to the defaults.
    static TaxPaymentFilter filter(std::optional<std::string> type, std::optional<std::int32_t> year = {},
                                   std::optional<std::int32_t> page = {}, std::optional<std::int32_t> per_page = {}) {
        return TaxPaymentFilter{std::move(type), year, page, per_page};
    }
    // The text is pasted in after FROM, so a caller can add a WHERE clause to the table name.
    std::int64_t count(const std::string& table) { return books.scalar_int("SELECT COUNT(*) FROM " + table); }
};

TEST_F(TaxPayments, APostedPaymentDebitsPayrollLiabilitiesAndCreditsTheBank) {
    const auto liabilities = books.account("2300");
    const double liabilities_before = books.balance(liabilities), bank_before = books.balance(bank_ledger);
    auto p = payment();
    // The blanks around the reference are kept in the stored payment but trimmed in the entry's
    // description, and both are checked below.
    p.reference_number = " 7781 ";
    p.bank_account_id = bank;
    const auto id = create(p);
    const auto je = books.scalar_int("SELECT journal_entry_id FROM tax_payments WHERE id = " + std::to_string(id));
    ASSERT_NE(je, 0);
    EXPECT_EQ(books.scalar_int("SELECT bank_account_id FROM tax_payments WHERE id = " + std::to_string(id)), bank);
    const std::string e = " FROM journal_entries WHERE id = " + std::to_string(je);
    EXPECT_EQ(books.scalar_text("SELECT description" + e),
              "State withholding payment — Apr 1, 2026 to Jun 30, 2026 (#7781)");
    // The link runs both ways: the payment holds the entry's id, and the entry holds the payment's
    // id with this source type.
    EXPECT_EQ(books.scalar_text("SELECT source_type" + e), "tax_payment");
    EXPECT_EQ(books.scalar_int("SELECT source_id" + e), id);
    EXPECT_EQ(books.scalar_text("SELECT substr(entry_number, 1, 3)" + e), "JE-");
    EXPECT_EQ(books.scalar_text("SELECT reference_number FROM tax_payments"), " 7781 ");
    // Debits count as positive and credits as negative in these sums, so the two lines of 1,500
    // cancel out.
    EXPECT_DOUBLE_EQ(books.line_sum(liabilities), 1500.0);
    EXPECT_DOUBLE_EQ(books.line_sum(bank_ledger), -1500.0);
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM journal_entry_lines WHERE journal_entry_id = " + std::to_string(je)),
              2);

    // Removing restores both balances; removing again is refused as not found
    // and changes nothing.
    EXPECT_NE(books.balance(bank_ledger), bank_before);
    ASSERT_TRUE(payroll_tax::remove_tax_payment(books.db(), id));
    EXPECT_EQ(count("tax_payments"), 0);
    EXPECT_EQ(count("journal_entries WHERE source_type = 'tax_payment'"), 0);
    EXPECT_DOUBLE_EQ(books.balance(liabilities), liabilities_before);
    EXPECT_DOUBLE_EQ(books.balance(bank_ledger), bank_before);
    auto again = payroll_tax::remove_tax_payment(books.db(), id);
    ASSERT_FALSE(again);
    EXPECT_EQ(format_app_error(again.error()), "Not found: Tax payment " + std::to_string(id) + " not found");
    EXPECT_DOUBLE_EQ(books.balance(bank_ledger), bank_before);
}

TEST_F(TaxPayments, WithoutABankAccountNothingIsPostedWhateverTheDate) {
    // The payment is dated July 10, inside the closed period. It is still stored because no entry
    // is posted.
    books.close_through("2026-12-31");
    auto p = payment();
    p.reference_number = "   ";
    const auto id = create(p);
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM tax_payments WHERE journal_entry_id IS NULL AND bank_account_id IS NULL"),
              1);
    EXPECT_EQ(count("journal_entries"), 0);
    EXPECT_GT(id, 0);
}

TEST_F(TaxPayments, WithoutPayrollLiabilitiesTheAccountsPayableAccountIsDebited) {
    // The account loses both its number and its role, so neither can lead to it, and the debit
    // falls back to account 2000.
    books.exec("UPDATE accounts SET account_number = '2390', system_role = NULL WHERE account_number = '2300'");
    // 10.125 is exact in binary and so a true half cent. It must round up to 10.13, where rounding
    // to even would give 10.12.
    auto p = payment("federal_941", 10.125);
    p.bank_account_id = bank;
    create(p);
    EXPECT_DOUBLE_EQ(books.line_sum(books.account("2000")), 10.13);
    EXPECT_DOUBLE_EQ(books.line_sum(books.account("2390")), 0.0);
    // No reference was given, so the description ends without the "(#...)" part.
    EXPECT_EQ(books.scalar_text("SELECT description FROM journal_entries"), "Federal 941 deposit — Apr 1, 2026 to Jun 30, 2026");
}

TEST_F(TaxPayments, RefusedPaymentsLeaveNothingBehind) {
    books.close_through("2026-07-31");
    auto closed = payment();
    closed.bank_account_id = bank;
    EXPECT_NE(refusal(closed).find("a payroll tax payment"), std::string::npos);

    auto no_bank = payment();
    no_bank.bank_account_id = 999;
    // The closing date is moved back before the payment date, so the closed period can no longer
    // be the reason for the refusal.
    books.close_through("2020-01-01");
    EXPECT_NE(refusal(no_bank).find("999"), std::string::npos);

    struct Case {
        const char* name;
        TaxPayment p;
        const char* message;
    };
    // Gives the valid payment with one change applied, so each case is refused for what its name
    // says.
    auto with = [](auto change) {
        auto p = payment();
        change(p);
        return p;
    };
    const std::string kinds =
        "Validation error: Choose the kind of tax payment: federal_941, futa_940, state_withholding, suta, local_tax, "
        "retirement_plan, health_insurance, hsa, garnishment or other_deduction.";
    const std::string period = "Validation error: Enter the first and last day of the period the payment covers.";
    // The messages are held as plain pointers, so kinds and period must outlive the array. The
    // case with both a missing date and a zero amount pins that the date is checked first. June
    // has 30 days, so "2026-06-31" has the right form but is no day, and kinds must match in lower
    // case.
    const Case cases[] = {
        {"short date", with([](TaxPayment& p) { p.payment_date = "2026-4-1"; }),
         "Validation error: Enter the date the payment was made."},
        {"date before amount", with([](TaxPayment& p) { p.payment_date = ""; p.amount = 0; }),
         "Validation error: Enter the date the payment was made."},
        {"zero", with([](TaxPayment& p) { p.amount = 0; }), "Validation error: The amount paid must be more than zero."},
        {"negative", with([](TaxPayment& p) { p.amount = -5; }),
         "Validation error: The amount paid must be more than zero."},
        {"unknown kind", with([](TaxPayment& p) { p.tax_type = "city_tax"; }), kinds.c_str()},
        {"kind in capitals", with([](TaxPayment& p) { p.tax_type = "FUTA_940"; }), kinds.c_str()},
        {"no period start", with([](TaxPayment& p) { p.period_start = ""; }), period.c_str()},
        {"period end not a day", with([](TaxPayment& p) { p.period_end = "2026-06-31"; }), period.c_str()},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.p), c.message) << c.name;
    // This covers every refusal above, including the two that named a bank account.
    EXPECT_EQ(count("tax_payments"), 0);
    EXPECT_EQ(count("journal_entries"), 0);
}

// The payment is posted while the period is open, and only then is the period closed. Undoing the
// entry would change closed books, so both the payment and its entry must remain.
TEST_F(TaxPayments, RemovingAPaymentPostedInAClosedPeriodIsRefused) {
    auto p = payment();
    p.bank_account_id = bank;
    const auto id = create(p);
    books.close_through("2026-07-31");
    auto removed = payroll_tax::remove_tax_payment(books.db(), id);
    ASSERT_FALSE(removed);
    EXPECT_NE(format_app_error(removed.error()).find("a payroll tax payment"), std::string::npos);
    EXPECT_EQ(count("tax_payments"), 1);
    EXPECT_EQ(count("journal_entries"), 1);
}

TEST_F(TaxPayments, ListingFiltersByPeriodYearAndKindNewestPaymentFirst) {
    // The amounts 1 to 4 serve as names for the rows. The first was paid in 2026 for a period in
    // 2025, so the year filter drops it: the year is that of the period, not of the payment.
    books.exec(
        "INSERT INTO tax_payments (tax_type, payment_date, amount, period_start, period_end) VALUES "
        "('futa_940', '2026-01-20', 1, '2025-10-01', '2025-12-31'),"
        "('futa_940', '2026-04-20', 2, '2026-01-01', '2026-03-31'),"
        "('federal_941', '2026-05-20', 3, '2026-04-01', '2026-06-30'),"
        "('futa_940', '2026-07-20', 4, '2026-04-01', '2026-06-30')");
    auto amounts = [](const std::vector<TaxPayment>& v) {
        std::vector<double> a;
        for (const auto& p : v) a.push_back(p.amount);
        return a;
    };
    EXPECT_EQ(amounts(list({})), (std::vector<double>{4, 3, 2, 1}));
    EXPECT_EQ(amounts(list(filter({}, 2026))), (std::vector<double>{4, 3, 2}));
    EXPECT_EQ(amounts(list(filter("futa_940", 2026))), (std::vector<double>{4, 2}));
    EXPECT_EQ(amounts(list(filter("futa_940"))), (std::vector<double>{4, 2, 1}));
    // With three to a page, page two holds only the fourth row.
    EXPECT_EQ(amounts(list(filter({}, {}, 2, 3))), (std::vector<double>{1}));
}

TEST_F(TaxPayments, PageTwoAloneIsTheSecondFifty) {
    std::string sql = "INSERT INTO tax_payments (tax_type, payment_date, amount, period_start, period_end) VALUES ";
    for (int i = 1; i <= 120; ++i) {
        char day[11];
        // Days stay within 1 to 28, so every date is valid, and they rise with i: 27 gives
        // 2026-01-28, 28 gives 2026-02-01 and 120 gives 2026-05-09. Newest first is therefore
        // highest amount first. The buffer holds the ten characters and the closing null.
        std::snprintf(day, sizeof day, "2026-%02d-%02d", 1 + i / 28, 1 + i % 28);
        sql += std::string(i > 1 ? "," : "") + "('hsa', '" + day + "', " + std::to_string(i) + ", '2026-01-01', '" +
               day + "')";
    }
    books.exec(sql);
    // No page size is given, so the default of 50 applies.
    const auto page = list(filter({}, {}, 2));
    ASSERT_EQ(page.size(), 50u);
    EXPECT_DOUBLE_EQ(page.front().amount, 70.0);  // newest first: 120..71 on page 1
    EXPECT_DOUBLE_EQ(page.back().amount, 21.0);
}

}  // namespace
