/*
 * Drives the sales tax filing services against a real company database, taking a return from draft
 * to filed to paid and listing the returns coming due. Each test builds its own books, so the row
 * ids and counts it relies on start fresh. Outcomes are checked twice: by the exact wording of the
 * returned status, and by reading the filing and journal tables, which shows that a refused call
 * left nothing behind.
 */
#include <gtest/gtest.h>

#include <thread>

#include "models/sales_tax/sales_tax_filing.hpp"
#include "services/sales_tax/filing_payment.hpp"
#include "services/sales_tax/filings.hpp"
#include "services/sales_tax/liability.hpp"
#include "services/sales_tax/sales_tax_books.hpp"
#include "support/company_db.hpp"

using namespace qv;
using models::SalesTaxFilingStatus;
using qv::test::SalesTaxBooks;

namespace {

// Carries no id, so it suits an insert as it stands, while an update needs the id set first. Its
// jurisdiction 1 must exist in the books under test. The tax is 6 % of the taxable part: 800 ×
// 0.06 = 48.
models::SalesTaxFiling filing(SalesTaxFilingStatus status = SalesTaxFilingStatus::Draft) {
    models::SalesTaxFiling f;
    f.jurisdiction_id = 1;
    f.period_start = "2024-01-01";
    f.period_end = "2024-03-31";
    f.gross_sales = 1000;
    f.taxable_sales = 800;
    f.tax_collected = 48;
    f.tax_due = 48;
    f.status = status;
    return f;
}

// Flattens a status to one string, so a failed comparison prints the error itself and the kind of
// error is checked along with its message.
std::string text(const Status& s) { return s ? "ok" : format_app_error(s.error()); }

}  // namespace

TEST(SalesTaxFilings, LifecycleAndRefusals) {
    SalesTaxBooks co;
    const auto id = *sales_tax::insert_sales_tax_filing(co.db(), filing());
    const auto filed = *sales_tax::insert_sales_tax_filing(co.db(), filing(SalesTaxFilingStatus::Filed));
    EXPECT_EQ(text(sales_tax::remove_sales_tax_filing(co.db(), filed)),
              "Validation error: Cannot delete a filed or paid tax filing");
    EXPECT_EQ(text(sales_tax::remove_sales_tax_filing(co.db(), 99)), "Not found: Filing 99 not found");
    EXPECT_EQ(text(sales_tax::store_sales_tax_filing_changes(co.db(), filing())), "Validation error: Filing ID required");

    // Asserted rather than expected, since everything below needs the filing to have really moved
    // on from draft.
    ASSERT_EQ(text(sales_tax::set_sales_tax_filing_filed(co.db(), id, std::string("CONF-1"))), "ok");
    auto loaded = *sales_tax::load_sales_tax_filing(co.db(), id);
    EXPECT_EQ(loaded.status, SalesTaxFilingStatus::Filed);
    EXPECT_EQ(loaded.confirmation_number.value_or(""), "CONF-1");
    EXPECT_TRUE(loaded.filed_at.has_value());
    EXPECT_EQ(loaded.jurisdiction_name.value_or(""), "Home State");

    // The amount is rounded to the cent, 10.125 becoming 10.13, and may differ from the 48 due.
    // Without a bank account the payment is only noted on the filing, and no journal entry is
    // made.
    ASSERT_EQ(text(sales_tax::record_filing_payment(co.db(), id, std::nullopt, "2024-04-15", 10.125)), "ok");
    // COALESCE is needed because joining a NULL with || makes the whole string NULL in SQL.
    EXPECT_EQ(co.scalar_text("SELECT status || ' ' || paid_at || ' ' || paid_amount || ' ' || "
                             "COALESCE(paid_bank_account_id, '-') || ' ' || COALESCE(payment_journal_entry_id, '-') "
                             "FROM sales_tax_filings WHERE id = " + std::to_string(id)),
              "paid 2024-04-15 10.13 - -");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 0);

    // A paid filing is final.
    const std::string paid = "Business rule violation: This filing is already marked paid.";
    EXPECT_EQ(text(sales_tax::record_filing_payment(co.db(), id, std::nullopt, "2024-04-16", 5)), paid);
    EXPECT_EQ(text(sales_tax::set_sales_tax_filing_filed(co.db(), id, std::nullopt)), paid);
    // An edit carrying the draft status must not reopen a paid return.
    auto back_to_draft = filing();
    back_to_draft.id = id;
    EXPECT_EQ(text(sales_tax::store_sales_tax_filing_changes(co.db(), back_to_draft)), paid);
    EXPECT_EQ(text(sales_tax::remove_sales_tax_filing(co.db(), id)),
              "Validation error: Cannot delete a filed or paid tax filing");
    EXPECT_EQ(co.scalar_text("SELECT status FROM sales_tax_filings WHERE id = " + std::to_string(id)), "paid");

    const auto draft = *sales_tax::insert_sales_tax_filing(co.db(), filing());
    EXPECT_EQ(text(sales_tax::remove_sales_tax_filing(co.db(), draft)), "ok");
}

TEST(SalesTaxFilings, PaymentInputChecks) {
    SalesTaxBooks co;
    const auto id = *sales_tax::insert_sales_tax_filing(co.db(), filing());
    const std::string no_date = "Validation error: Enter the date the payment was made.";
    // Covers a missing zero padding, wrong separators, a well-formed day that February 2024 does
    // not have (it ends on the 29th), and no date. One filing serves every round because a refusal
    // leaves it unpaid.
    for (const char* bad : {"2024-1-5", "2024/13/45", "2024-02-30", ""})
        EXPECT_EQ(text(sales_tax::record_filing_payment(co.db(), id, std::nullopt, bad, 10)), no_date) << bad;
    EXPECT_EQ(text(sales_tax::record_filing_payment(co.db(), id, std::nullopt, "2024-04-15", 0)),
              "Validation error: The amount paid must be more than zero.");
    EXPECT_EQ(text(sales_tax::record_filing_payment(co.db(), 404, std::nullopt, "2024-04-15", 1)),
              "Not found: That sales tax filing no longer exists.");
    EXPECT_EQ(co.scalar_text("SELECT status FROM sales_tax_filings WHERE id = " + std::to_string(id)), "draft");
}

TEST(SalesTaxFilings, PaymentWithBankAccountPostsThroughTheLedger) {
    SalesTaxBooks co;
    const auto checking = co.account("1010");
    // The payments below name bank account 1, so this must be the first row of its table.
    co.exec("INSERT INTO bank_accounts (name, ledger_account_id) VALUES ('Operating', " + std::to_string(checking) + ")");
    const auto id = *sales_tax::insert_sales_tax_filing(co.db(), filing());

    co.close_through("2024-04-30");
    // rfind with position 0 tests only the start of the message, leaving its ending free to
    // change.
    EXPECT_EQ(text(sales_tax::record_filing_payment(co.db(), id, 1, "2024-04-15", 48)).rfind(
                  "Validation error: The books are closed through Apr 30, 2024, so a sales tax payment dated Apr 15, 2024", 0),
              0u);
    EXPECT_EQ(co.scalar_text("SELECT status FROM sales_tax_filings WHERE id = " + std::to_string(id)), "draft");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 0);

    co.close_through("");
    ASSERT_EQ(text(sales_tax::record_filing_payment(co.db(), id, 1, "2024-05-15", 48)), "ok");
    // There is no WHERE clause, so this relies on the refused attempt having posted nothing. Only
    // the number's prefix is compared, not its sequence.
    EXPECT_EQ(co.scalar_text("SELECT substr(entry_number, 1, 3) || ' ' || entry_date || ' ' || description || ' ' || "
                             "source_type || ' ' || source_id FROM journal_entries"),
              "JE- 2024-05-15 Sales tax payment — Home State, Jan 1, 2024 to Mar 31, 2024 sales_tax_payment " +
                  std::to_string(id));
    // Balances here read as debits less credits: paying debits the tax liability by 48 and credits
    // the bank by 48.
    EXPECT_DOUBLE_EQ(co.balance(co.account("2200")), 48);
    EXPECT_DOUBLE_EQ(co.balance(checking), -48);
    EXPECT_EQ(co.scalar_int("SELECT payment_journal_entry_id FROM sales_tax_filings"),
              co.scalar_int("SELECT id FROM journal_entries"));
}

TEST(SalesTaxFilings, TwoPaymentsStartedTogetherPostOnce) {
    test::CompanyDb file;  // a file, so the two threads share one company connection as the program does
    // The jurisdiction has to be the first row, as filing() points at id 1.
    file.exec("INSERT INTO tax_jurisdictions (name) VALUES ('State');"
              "INSERT INTO bank_accounts (name, ledger_account_id) "
              "VALUES ('Operating', (SELECT id FROM accounts WHERE account_number = '1010'));");
    auto f = filing();
    const auto id = *sales_tax::insert_sales_tax_filing(file.db(), f);
    // Each thread writes only its own status, and both are read after the joins.
    Status a, b;
    std::thread t1([&] { a = sales_tax::record_filing_payment(file.db(), id, 1, "2024-05-15", 48); });
    std::thread t2([&] { b = sales_tax::record_filing_payment(file.db(), id, 1, "2024-05-15", 48); });
    t1.join();
    t2.join();
    // Exactly one call must succeed; which one is left open, since the threads may run in either
    // order.
    EXPECT_NE(a.has_value(), b.has_value());
    auto g = db::lock_connection(file.db());
    auto n = g->query_row("SELECT COUNT(*) FROM journal_entries", [](db::Stmt& s) { return s.get_int64(0); });
    EXPECT_EQ(*n, 1);
}

TEST(SalesTaxUpcoming, LocalDaysAndTheMonthBeforeTheDueDate) {
    SalesTaxBooks co;
    // Due dates sit on, one day after and one day before the 2024-06-15 passed as today, so the
    // result does not depend on the clock.
    co.exec("UPDATE tax_jurisdictions SET next_filing_date = CASE id WHEN 1 THEN '2024-06-15' WHEN 2 THEN "
            "'2024-06-16' WHEN 3 THEN '2024-06-14' ELSE '2024-06-15' END;"
            "INSERT INTO tax_jurisdictions (name, filing_frequency, next_filing_date) "
            "VALUES ('Far', 'quarterly', '2024-07-20');");
    // The three tax amounts differ so that the estimate shows which rows were counted: 6 means the
    // first alone, 13 would mean the first two.
    const auto inv = co.invoice("2024-05-01", 100, 6);
    co.invoice_tax(inv, 1, 100, 6, "2024-05-15");   // in the month before 06-15
    co.invoice_tax(inv, 1, 100, 7, "2024-05-14");   // before it
    co.invoice_tax(inv, 1, 100, 8, "2024-06-15");   // the due date itself: not counted

    auto list = sales_tax::list_upcoming_sales_tax_filings(co.db(), 30, "2024-06-15");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);  // Retired is inactive, Far beyond the window
    // Soonest due comes first, and an overdue return stays listed with a negative count.
    EXPECT_EQ((*list)[0].jurisdiction_name, "Zero Town");
    EXPECT_EQ((*list)[0].days_until_due, -1);
    EXPECT_EQ((*list)[1].days_until_due, 0);
    EXPECT_DOUBLE_EQ((*list)[1].estimated_tax_due, 6);
    EXPECT_EQ((*list)[2].days_until_due, 1);
    EXPECT_DOUBLE_EQ((*list)[2].estimated_tax_due, 0);
    // July 20 is exactly 35 days after June 15, so the last day of the window is included.
    EXPECT_EQ(sales_tax::list_upcoming_sales_tax_filings(co.db(), 35, "2024-06-15")->size(), 4u);
}
