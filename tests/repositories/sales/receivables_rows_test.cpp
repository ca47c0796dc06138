// Payment, received payment, credit, income-by-customer and undeposited item
// rows on a real company file.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app_error.hpp"
#include "repositories/sales/credit_rows.hpp"
#include "repositories/sales/income_rows.hpp"
#include "repositories/sales/payment_rows.hpp"
#include "repositories/sales/undeposited_rows.hpp"
#include "support/company_file.hpp"

namespace qv::repo {
namespace {

// Customers 1 Acme, 2 nobody's name; invoices 1001 and 1002 of Acme, 1003 of
// the nameless customer.
void receivables_fixture(test::CompanyFile& file) {
    // On each invoice the paid amount and the balance add up to the total, as 60 + 48 = 108 on
    // 1001. No payment rows stand behind the paid amounts; each test inserts the ones it needs.
    // Invoice 1002 has a discount larger than its subtotal, which the income test relies on.
    file.exec(R"sql(
        INSERT INTO customers (id, company_name, first_name, last_name) VALUES (1, 'Acme', NULL, NULL),
                                                                          (2, NULL, NULL, NULL);
        INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal,
                              discount_amount, freight_amount, late_fee_amount, total, amount_paid, balance_due)
            VALUES (1, '1001', 1, '2026-03-01', '2026-03-31', 'partial', 100, 0, 0, 0, 108, 60, 48),
                   (2, '1002', 1, '2026-03-02', '2026-04-01', 'paid', 20, 30, 5, 2, 7, 7, 0),
                   (3, '1003', 2, '2026-03-03', '2026-04-02', 'sent', 10, 0, 0, 0, 10, 0, 10);
    )sql");
}

TEST(ReceivablesRows, InvoicePaymentsWithTheirFlags) {
    test::CompanyFile file;
    receivables_fixture(file);
    // Payment 1 lies in deposit 5, payment 2 carries the flag value 2, and payment 3 takes payment
    // 2 back with a negative amount.
    file.exec_unchecked(R"sql(
        INSERT INTO deposits (id, deposit_number, bank_account_id, deposit_date, total)
            VALUES (5, 'DEP-5', 1, '2026-03-10', 40);
        INSERT INTO payments (id, invoice_id, payment_date, amount, to_undeposited_funds, deposit_id, returns_payment_id)
            VALUES (1, 1, '2026-03-05', 40, 1, 5, NULL),
                   (2, 1, '2026-03-05', 20, 2, NULL, NULL),
                   (3, 1, '2026-03-09', -20, 0, NULL, 2);
    )sql");
    auto rows = fetch_invoice_payments(file.conn(), 1);
    ASSERT_TRUE(rows.has_value()) << format_app_error(rows.error());
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].id, 3);  // newest date first, then highest id
    // The link is stored on the returning payment alone. The returned flag therefore shows on
    // payment 2, which payment 3 points to, and not on payment 3 itself.
    EXPECT_EQ((*rows)[0].returns_payment_id, 2);
    EXPECT_FALSE((*rows)[0].returned);
    EXPECT_EQ((*rows)[1].id, 2);
    EXPECT_FALSE((*rows)[1].to_undeposited_funds);  // 2 is not 1
    EXPECT_TRUE((*rows)[1].returned);
    EXPECT_TRUE((*rows)[2].to_undeposited_funds);
    EXPECT_EQ((*rows)[2].deposit_number, "DEP-5");

    // With false the id is that of a single payment, with true that of a received payment. Here it
    // asks what returned payment 2 and gets payment 3, which is on invoice 1.
    auto pairs = fetch_reversing_payments(file.conn(), false, 2);
    ASSERT_TRUE(pairs.has_value());
    ASSERT_EQ(pairs->size(), 1u);
    EXPECT_EQ((*pairs)[0], (std::pair<std::int64_t, std::int64_t>(3, 1)));

    auto customer = list_customer_payment_rows(file.conn(), 1);
    ASSERT_TRUE(customer.has_value());
    ASSERT_EQ(customer->size(), 3u);
    EXPECT_EQ((*customer)[0].invoice_number, "1001");

    // The flag column may not be NULL: the whole list fails.
    InvoicePaymentColumns cols;
    // All seventeen columns are present under their names, and a missing deposit number is
    // allowed, as payments 2 and 3 showed above. That leaves the NULL flag as the cause of the
    // failure. The payments table must hold rows, or the reader would never run and the query
    // would succeed.
    auto null_flag = file.conn().query_all(
        "SELECT id, invoice_id, payment_date, amount, payment_method, reference_number, notes, bank_account_id, "
        "NULL AS to_undeposited_funds, deposit_id, NULL AS deposit_number, journal_entry_id, created_at, voided_at, "
        "received_payment_id, returns_payment_id, 0 AS returned FROM payments",
        [&](db::Stmt& st) { return read_invoice_payment_row(st, cols); });
    EXPECT_FALSE(null_flag.has_value());
    // Every column is read by name: one left out fails the row.
    InvoicePaymentColumns short_cols;
    // This statement selects two columns instead of seventeen, so it gets an InvoicePaymentColumns
    // of its own.
    auto missing = file.conn().query_all("SELECT id, invoice_id FROM payments",
                                         [&](db::Stmt& st) { return read_invoice_payment_row(st, short_cols); });
    EXPECT_FALSE(missing.has_value());
}

TEST(ReceivablesRows, ReceivedPaymentsWithCreditsAndLines) {
    test::CompanyFile file;
    receivables_fixture(file);
    // Receipt 1 takes in 160, of which 40 and 20 go to invoices and 100 to credit CR-1. Payment 3
    // then takes back the 20 on invoice 1002 and belongs to the same receipt.
    file.exec_unchecked(R"sql(
        INSERT INTO customer_credits (id, credit_number, customer_id, credit_date, amount, applied_amount, refunded_amount)
            VALUES (1, 'CR-1', 1, '2026-03-05', 100, 33.333, 0);
        INSERT INTO received_payments (id, receipt_number, customer_id, payment_date, amount, to_undeposited_funds,
                                       credit_id)
            VALUES (1, 'PMT-1004', 1, '2026-03-05', 160, 1, 1),
                   (2, 'PMT-1005', 2, '2026-03-06', 10, 2, NULL),
                   (3, 'PMT-1006', 1, '2026-03-06', 5, 0, NULL);
        INSERT INTO payments (id, invoice_id, payment_date, amount, received_payment_id, returns_payment_id)
            VALUES (1, 1, '2026-03-05', 40, 1, NULL), (2, 2, '2026-03-05', 20, 1, NULL),
                   (3, 2, '2026-03-07', -20, 1, 2);
    )sql");
    // Without a customer the list covers everyone. Receipts 3 and 2 share a date, so the higher id
    // comes first, and receipt 1, a day older, comes last.
    auto list = list_received_payments(file.conn(), std::nullopt, 100);
    ASSERT_TRUE(list.has_value()) << format_app_error(list.error());
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].id, 3);  // newest date first, then highest id
    // A customer without a name gives an empty string here; the income rows use "Customer 2" for
    // the same customer.
    EXPECT_EQ((*list)[1].customer_name, "");
    EXPECT_FALSE((*list)[1].to_undeposited_funds);
    EXPECT_FALSE((*list)[1].credit_id.has_value());
    // Receipt 2 took in 10 and has no payment lines, yet nothing counts as unapplied: without a
    // credit the figure is 0, not the amount less the lines.
    EXPECT_EQ((*list)[1].unapplied_amount, 0.0);
    EXPECT_EQ((*list)[1].credit_remaining, 0.0);
    const models::ReceivedPayment& with_credit = (*list)[2];
    EXPECT_EQ(with_credit.customer_name, "Acme");
    EXPECT_EQ(with_credit.unapplied_amount, 100.0);
    // 100 less 33.333 applied and 0 refunded is 66.667, which is rounded to whole cents.
    EXPECT_EQ(with_credit.credit_remaining, 66.67);
    // The list leaves the lines empty even though receipt 1 has two; load_received_payment fills
    // them.
    EXPECT_TRUE(with_credit.lines.empty());

    // Customer 1 has receipts 3 and 1, and the limit of 1 keeps the newer.
    auto limited = list_received_payments(file.conn(), 1, 1);
    ASSERT_TRUE(limited.has_value());
    ASSERT_EQ(limited->size(), 1u);
    EXPECT_EQ((*limited)[0].id, 3);

    auto one = load_received_payment(file.conn(), 1);
    ASSERT_TRUE(one.has_value()) << format_app_error(one.error());
    ASSERT_EQ(one->lines.size(), 2u);  // the returning payment is no line
    EXPECT_EQ(one->lines[1].invoice_number, "1002");
    // The line keeps its full 20 although payment 3 took it back: the return is not netted against
    // it.
    EXPECT_EQ(one->lines[1].amount, 20.0);
    // Asked by receipt, the lookup finds a return of any payment in it: payment 3 returns payment
    // 2, and both belong to receipt 1.
    auto pairs = fetch_reversing_payments(file.conn(), true, 1);
    ASSERT_TRUE(pairs.has_value());
    ASSERT_EQ(pairs->size(), 1u);
    EXPECT_EQ((*pairs)[0].first, 3);

    auto none = load_received_payment(file.conn(), 9);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(format_app_error(none.error()), "Not found: Payment 9 not found");
    auto damaged = file.damaged_copy();
    // Receipt 1 has just been loaded from the sound file, so the error here comes from the damage,
    // and it must not be reported as a payment not found.
    auto broken = load_received_payment(*damaged, 1);
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind(), AppError::Kind::DamagedFile);
}

TEST(ReceivablesRows, CreditLinesAndApplications) {
    test::CompanyFile file;
    receivables_fixture(file);
    // Two flags hold the value 2 and are read differently: a restock of 2 counts as set, an
    // is_write_off of 2 does not. The credit lines are stored with ids in the reverse of their
    // line_order.
    file.exec_unchecked(R"sql(
        INSERT INTO customer_credits (id, credit_number, customer_id, credit_date, amount, is_write_off, notes)
            VALUES (1, 'CR-1', 1, '2026-03-05', 50, 0, 'Returned goods'), (2, 'WO-2', 1, '2026-03-06', 5, 1, NULL),
                   (3, 'CR-3', 1, '2026-03-06', 5, 2, NULL);
        INSERT INTO customer_credit_lines (id, credit_id, line_order, description, quantity, unit_price, amount, restock)
            VALUES (1, 1, 2, 'Second', 1, 20, 20, 0), (2, 1, 1, 'First', 3, 10, 30, 2);
        INSERT INTO customer_credit_applications (id, credit_id, invoice_id, amount, applied_date)
            VALUES (1, 2, 1, 5, '2026-03-08'), (2, 1, 1, 30, '2026-03-07'), (3, 3, 1, 5, '2026-03-08');
    )sql");
    auto lines = fetch_customer_credit_lines(file.conn(), 1);
    ASSERT_TRUE(lines.has_value()) << format_app_error(lines.error());
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0].description, "First");
    EXPECT_TRUE((*lines)[0].restock);  // any non-zero restocks
    EXPECT_FALSE((*lines)[1].restock);
    EXPECT_EQ((*lines)[0].amount, 30.0);

    auto applied = fetch_invoice_credits(file.conn(), 1);
    ASSERT_TRUE(applied.has_value()) << format_app_error(applied.error());
    ASSERT_EQ(applied->size(), 3u);
    // Applications come in date order: CR-1 of March 7 leads although its row has id 2. The two of
    // March 8 follow, WO-2 before CR-3.
    EXPECT_EQ((*applied)[0].credit_number, "CR-1");
    // The note is the credit's own; the application row was given none.
    EXPECT_EQ((*applied)[0].notes, "Returned goods");
    EXPECT_TRUE((*applied)[1].is_write_off);
    EXPECT_FALSE((*applied)[2].is_write_off);  // only a stored 1 is a write-off
    // Invoice 3 exists but has no credit applied, which gives an empty list and not an error.
    auto none = fetch_invoice_credits(file.conn(), 3);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(ReceivablesRows, IncomeByCustomerTuples) {
    test::CompanyFile file;
    receivables_fixture(file);
    // A period in which nothing happened succeeds with four empty lists.
    auto empty = fetch_income_by_customer_rows(file.conn(), "2025-01-01", "2025-12-31");
    ASSERT_TRUE(empty.has_value()) << format_app_error(empty.error());
    EXPECT_TRUE(empty->payments.empty());
    EXPECT_TRUE(empty->refunds.empty());
    EXPECT_TRUE(empty->invoices.empty());
    EXPECT_TRUE(empty->receipts.empty());

    // Each list gets something to leave out: invoice 1003 is void, the payment of 60 falls in
    // February, and receipt SR-3 is voided.
    file.exec_unchecked(R"sql(
        UPDATE invoices SET status = 'void' WHERE id = 3;
        INSERT INTO payments (id, invoice_id, payment_date, amount) VALUES (1, 2, '2026-03-04', 7), (2, 1, '2026-02-01', 60);
        INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, income_account_id, voided_at)
            VALUES ('SR-1', 1, '2026-03-02', 10, 1, NULL), ('SR-2', 1, '2026-03-03', 15.5, 1, NULL),
                   ('SR-3', 1, '2026-03-03', 99, 1, '2026-03-04');
        INSERT INTO journal_entries (id, entry_number, entry_date, source_type, source_id, is_posted)
            VALUES (50, 'RF-1', '2026-03-10', 'refund', 1, 1);
        INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount)
            VALUES (50, 1, 0, 12);
    )sql");
    auto rows = fetch_income_by_customer_rows(file.conn(), "2026-03-01", "2026-03-31");
    ASSERT_TRUE(rows.has_value()) << format_app_error(rows.error());
    // Payments are chosen by their own date: the 60 of February 1 stays out although its invoice
    // is dated in March.
    ASSERT_EQ(rows->payments.size(), 1u);
    // Invoice 1002: discount 30 above its subtotal 20 gives a base of 0 + 5 freight + 2 late fee.
    EXPECT_EQ(rows->payments[0], (CustomerIncomeRow{1, "Acme", 7.0, 7.0, 7.0}));
    // Invoices 1001 and 1002 remain, since 1003 is void. The paid amounts are added up below so
    // that the check does not depend on the order of the rows.
    ASSERT_EQ(rows->invoices.size(), 2u);
    // Every payment ever applied: 60 (in February) on 1001 and 7 on 1002.
    EXPECT_EQ(std::get<5>(rows->invoices[0]) + std::get<5>(rows->invoices[1]), 67.0);
    ASSERT_EQ(rows->receipts.size(), 1u);
    // Two receipts count, 10 + 15.5 = 25.5; the voided 99 is in neither the count nor the sum.
    EXPECT_EQ(rows->receipts[0], (CustomerReceiptTotalRow{1, "Acme", 2, 25.5}));
    ASSERT_EQ(rows->refunds.size(), 1u);
    EXPECT_EQ(std::get<4>(rows->refunds[0]), 0.0);  // no line on the receivables account

    // A customer without any name is listed as "Customer {id}", not a failure.
    file.exec("UPDATE invoices SET status = 'sent' WHERE id = 3");
    auto nameless = fetch_income_by_customer_rows(file.conn(), "2026-03-01", "2026-03-31");
    ASSERT_TRUE(nameless.has_value()) << format_app_error(nameless.error());
    ASSERT_EQ(nameless->invoices.size(), 3u);
    bool named_by_id = false;
    // The row may stand anywhere in the list, so each one is tried and a single match is enough.
    for (const auto& row : nameless->invoices) named_by_id |= std::get<1>(row) == "Customer 2";
    EXPECT_TRUE(named_by_id);
}

TEST(ReceivablesRows, UndepositedItemsInDateAndIdOrder) {
    test::CompanyFile file;
    receivables_fixture(file);
    // Five of these thirteen rows are waiting for a deposit. SR-9 went straight to a bank account,
    // PMT-1008 and payment 12 are already in a deposit, SR-10 and payment 13 are voided, and
    // payment 8 is not flagged. Payments 1 and 2 belong to received payment 7 and appear only
    // through it, or their 60 would be listed twice.
    file.exec_unchecked(R"sql(
        INSERT INTO sales_receipts (id, receipt_number, customer_id, receipt_date, amount, income_account_id, memo,
                                    bank_account_id, deposit_id, voided_at)
            VALUES (7, 'SR-7', 1, '2026-03-05', 10, 1, '   ', NULL, NULL, NULL),
                   (8, 'SR-8', 2, '2026-03-04', 11, 1, ' kept', NULL, NULL, NULL),
                   (9, 'SR-9', 1, '2026-03-04', 12, 1, NULL, 3, NULL, NULL),
                   (10, 'SR-10', 1, '2026-03-04', 13, 1, NULL, NULL, NULL, '2026-03-05');
        INSERT INTO received_payments (id, receipt_number, customer_id, payment_date, amount, to_undeposited_funds,
                                       deposit_id, reference_number)
            VALUES (7, 'PMT-1004', 1, '2026-03-05', 60, 1, NULL, 'CHK-1'), (9, 'PMT-1007', 1, '2026-03-03', 5, 1, NULL, NULL),
                   (11, 'PMT-1008', 1, '2026-03-03', 5, 1, 4, NULL);
        INSERT INTO payments (id, invoice_id, payment_date, amount, to_undeposited_funds, deposit_id, received_payment_id,
                              voided_at, notes)
            VALUES (1, 1, '2026-03-05', 40, 1, NULL, 7, NULL, NULL), (2, 2, '2026-03-05', 20, 1, NULL, 7, NULL, NULL),
                   (7, 1, '2026-03-05', 8, 1, NULL, NULL, NULL, 'single'),
                   (8, 1, '2026-03-05', 8, 0, NULL, NULL, NULL, NULL),
                   (12, 1, '2026-03-05', 8, 1, 4, NULL, NULL, NULL),
                   (13, 1, '2026-03-05', 8, 1, NULL, NULL, '2026-03-06', NULL);
    )sql");
    auto items = fetch_undeposited_items(file.conn());
    ASSERT_TRUE(items.has_value()) << format_app_error(items.error());
    struct UndepositedWant {
        const char* type;
        std::int64_t id;
        const char* number;
    };
    // Three items share both the date March 5 and the id 7, so an id identifies an item only
    // together with its type; such a tie goes sales receipt, payment, received payment. A single
    // payment shows its invoice's number. A received payment shows its own, followed by its
    // invoices in brackets if it has any, which PMT-1007 does not.
    const UndepositedWant want[] = {
        {"received_payment", 9, "PMT-1007"},       {"sales_receipt", 8, "SR-8"},
        {"sales_receipt", 7, "SR-7"},              {"payment", 7, "1001"},
        {"received_payment", 7, "PMT-1004 (1001, 1002)"},
    };
    // The sizes must agree before the loop, which indexes both lists by the same i.
    ASSERT_EQ(items->size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ((*items)[i].source_type, want[i].type) << i;
        EXPECT_EQ((*items)[i].source_id, want[i].id) << i;
        EXPECT_EQ((*items)[i].document_number, want[i].number) << i;
    }
    EXPECT_EQ((*items)[1].payer, "");
    // A note with any text is kept as stored, leading blank included; only one made up of blanks
    // is dropped.
    EXPECT_EQ((*items)[1].notes, " kept");
    EXPECT_FALSE((*items)[2].notes.has_value());  // blanks only
    EXPECT_EQ((*items)[3].notes, "single");
    EXPECT_EQ((*items)[4].reference, "CHK-1");
    EXPECT_EQ((*items)[4].customer_id, 1);

    // A waiting receipt without a number fails the whole list.
    auto bad = file.conn().query_all("SELECT 1, '2026-01-01', 1.0, '', 1, NULL, NULL, NULL, NULL, NULL",
                                     &read_undeposited_received_payment_row);
    // The SELECT gives its ten values no names, so they reach the reader by position. A row the
    // reader rejects makes query_all fail instead of being left out of the list.
    EXPECT_FALSE(bad.has_value());
}

}  // namespace
}  // namespace qv::repo
