// The customer and vendor lists' balances against the books: after every step
// of a company's life (drafts, sent, partly paid, paid, overdue and void
// documents, opening balances, credits, write-offs, returned checks), the
// customers' balance_due add up to Accounts Receivable and the vendors' to
// Accounts Payable in the trial balance, to the cent: a document whose
// status reads paid while a cent is still owed counts with that cent.
#include <gtest/gtest.h>

#include <string>

#include "models/ledger/account.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/return_check.hpp"
#include "services/ledger/opening_documents.hpp"
#include "services/ledger/trial_balance.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bill_void.hpp"
#include "services/purchases/vendor_credits.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/credit_refunds.hpp"
#include "services/sales/customers.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/returned_checks.hpp"
#include "services/sales/write_offs.hpp"
#include "support/payables_company.hpp"
#include "support/receivables_company.hpp"

namespace qv::test {
namespace {

// The trial balance's debit-minus-credit figure of one account number.
double trial_balance_of(db::Database& db, const std::string& number) {
    // A date far past every document here, so that each posting made by the steps falls within the
    // trial balance.
    auto tb = ledger::compute_trial_balance(db, "2099-12-31");
    EXPECT_TRUE(tb) << (tb ? "" : tb.error().message());
    if (!tb) return 0;
    for (const auto& row : tb->entries)
        if (row.account_number == number) return row.debit_balance - row.credit_balance;
    // An account with no row in the trial balance counts as zero, so a company without postings
    // can be compared too.
    return 0;
}

// Adds up the rows the customer list shows under a default filter, so the test covers the figures
// of the list itself and not a separate query.
double customers_owe(db::Database& db) {
    auto rows = sales::query_customer_list(db, models::CustomerFilter{});
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message());
    double sum = 0;
    if (rows)
        for (const auto& r : *rows) sum += r.balance_due;
    return sum;
}

// The vendors' counterpart of customers_owe; the sum is positive when the company owes money.
double vendors_are_owed(db::Database& db) {
    auto rows = purchases::list_vendor_summaries(db, models::VendorFilter{});
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message());
    double sum = 0;
    if (rows)
        for (const auto& r : *rows) sum += r.balance_due;
    return sum;
}

// The tolerance is far below a cent: it absorbs the noise of adding doubles, but a difference of
// 0.01 fails. The step's name tells which action broke the agreement.
void expect_receivables_agree(ReceivablesCompany& co, const std::string& step) {
    EXPECT_NEAR(customers_owe(co.db()), trial_balance_of(co.db(), "1100"), 1e-6) << step;
}

void expect_payables_agree(PayablesCompany& co, const std::string& step) {
    // Payables is a credit balance: what vendors are owed is its negative.
    EXPECT_NEAR(vendors_are_owed(co.db()), -trial_balance_of(co.db(), "2000"), 1e-6) << step;
}

}  // namespace

// All steps act on one company and build on each other, so a later step also checks that earlier
// documents still count correctly. Order matters: the write-off, returned check and overpayment
// use invoices made further up.
TEST(PartyBalances, CustomersBalanceDueAddsUpToReceivablesAfterEveryStep) {
    ReceivablesCompany co;
    // A second customer makes the sum run over more than one row and keeps some documents apart
    // from the company's own customer.
    const auto birch = co.other_customer();
    expect_receivables_agree(co, "empty company");

    auto draft = co.record(models::InvoiceStatus::Draft, {InvoiceCompany::item("Quote work", 1, 300)});
    ASSERT_TRUE(sales::save_new_invoice(co.db(), draft));
    expect_receivables_agree(co, "a draft invoice");

    auto [sent, sent_no] = co.sent(100);
    expect_receivables_agree(co, "a sent invoice");

    auto [partial, partial_no] = co.sent(200, birch);
    auto birch_pay = co.payment(50, {{partial, 50}});
    // The payment has to name the customer whose invoice it pays, and partial belongs to birch.
    birch_pay.customer_id = birch;
    co.receive(birch_pay);
    // Confirms that the step reached the state it is named for; otherwise the comparison could
    // pass without testing a partly paid invoice.
    ASSERT_EQ(co.status(partial), "partial");
    expect_receivables_agree(co, "a partly paid invoice");

    auto [paid, paid_no] = co.sent(80);
    // The receipt is kept because the returned check below refers to this payment by its id.
    const auto full = co.receive(co.payment(80, {{paid, 80}}));
    ASSERT_EQ(co.status(paid), "paid");
    expect_receivables_agree(co, "a paid invoice");

    // Saved with the status Overdue from the start, so the test doesn't depend on today's date to
    // make it overdue.
    auto late = co.record(models::InvoiceStatus::Overdue, {InvoiceCompany::item("Old work", 1, 45)}, "2026-01-01",
                          "2026-01-31");
    ASSERT_TRUE(sales::save_new_invoice(co.db(), late));
    expect_receivables_agree(co, "an overdue invoice");

    auto [voided, voided_no] = co.sent(60);
    ASSERT_TRUE(sales::void_existing_invoice(co.db(), voided));
    expect_receivables_agree(co, "a void invoice");

    models::OpeningInvoice opening;
    opening.customer_id = birch;
    opening.date = "2026-01-01";
    opening.amount = 125.25;
    ASSERT_TRUE(ledger::enter_opening_invoice(co.db(), opening));
    expect_receivables_agree(co, "an opening balance");

    models::CustomerCredit credit;
    credit.credit_number = "CM-1";
    credit.customer_id = co.customer_id;
    credit.credit_date = "2026-03-05";
    credit.amount = 30;
    // The credit isn't applied to an invoice, so it has to count on both sides while it is still
    // open.
    ASSERT_TRUE(sales::issue_customer_credit_tx(co.db(), credit));
    expect_receivables_agree(co, "an open credit");

    // Writes off 40 of the 100 on the first sent invoice, leaving 60 owed.
    ASSERT_TRUE(sales::write_off_invoice_balance(co.db(), {sent, "2026-03-20", 40.0, std::nullopt}));
    expect_receivables_agree(co, "a partial write-off");

    // Returns the check for the 80 received in full above, so that invoice is owed again and must
    // lose its paid status.
    auto returned = sales::record_returned_check(co.db(), {"received_payment", full.id, "2026-03-21", 0,
                                                           std::nullopt, 0});
    ASSERT_TRUE(returned) << returned.error().message();
    ASSERT_NE(co.status(paid), "paid");
    expect_receivables_agree(co, "a returned check");

    // Credits applied so that one cent stays owed: the invoice reads paid and
    // its cent still counts, on the customer's own list row too.
    auto [cent, cent_no] = co.sent(50, birch);
    // Copied to keep the credit date; number, customer and amount are replaced. The customer must
    // be birch, who owns the invoice it is applied to.
    models::CustomerCredit almost = credit;
    almost.credit_number = "CM-2";
    almost.customer_id = birch;
    almost.amount = 29.99;
    auto almost_id = sales::issue_customer_credit_tx(co.db(), almost);
    ASSERT_TRUE(almost_id) << almost_id.error().message();
    expect_receivables_agree(co, "a second open credit");
    // 50.00 - 29.99 leaves 20.01, and the credit of 20 below brings it to 0.01.
    ASSERT_TRUE(sales::apply_customer_credit(co.db(), *almost_id, cent, 29.99));
    expect_receivables_agree(co, "a credit that leaves 20.01");
    almost.credit_number = "CM-3";
    almost.amount = 20;
    auto rest_id = sales::issue_customer_credit_tx(co.db(), almost);
    ASSERT_TRUE(rest_id) << rest_id.error().message();
    ASSERT_TRUE(sales::apply_customer_credit(co.db(), *rest_id, cent, 20));
    // The point of this step: the status reads paid although 0.01 is still due, so a list that
    // skipped paid invoices would fall a cent short of Receivables.
    ASSERT_EQ(co.status(cent), "paid");
    expect_receivables_agree(co, "a paid invoice with a cent left");
    // Formatted to two decimals because 50 - 29.99 - 20 isn't exactly 0.01 in doubles.
    EXPECT_EQ(co.scalar_text("SELECT printf('%.2f', balance_due) FROM invoices WHERE id = " + std::to_string(cent)),
              "0.01");

    // Overpaying leaves money on account, which the customer's balance nets.
    co.receive(co.payment(500, {{paid, 80}}));
    // Of the 500 received, 80 is applied to the invoice whose check was returned, and 420 stays on
    // account.
    expect_receivables_agree(co, "an overpayment");
    co.expect_books_agree("the whole sequence");
}

// The same walk for the purchase side, again on one company whose steps build on each other. Both
// vendors get bills, so the sum covers more than one row.
TEST(PartyBalances, VendorsBalancesAddUpToPayablesAfterEveryStep) {
    PayablesCompany co;
    const auto birch = co.vendor("Birch Lumber");
    expect_payables_agree(co, "empty company");

    // The id is kept because the vendor credit further down is applied to this bill.
    const auto open = co.open_bill(co.acme, "B-1", 100);
    expect_payables_agree(co, "an unpaid bill");

    const auto part = co.open_bill(birch, "B-2", 250);
    models::BillPayment some;
    some.bill_id = part;
    some.payment_date = "2026-03-10";
    some.amount = 75;
    some.bank_account_id = co.bank;
    ASSERT_TRUE(purchases::record_bill_payment_tx(co.db(), some));
    // The status is read back from the stored bill, since the payment changes the database and not
    // a record held here.
    ASSERT_EQ(models::bill_status_word(co.stored(part).status), "partial");
    expect_payables_agree(co, "a partly paid bill");

    const auto paid = co.open_bill(co.acme, "B-3", 40);
    // Copied to keep the payment date and bank account; only the bill and the amount differ.
    models::BillPayment all = some;
    all.bill_id = paid;
    all.amount = 40;
    ASSERT_TRUE(purchases::record_bill_payment_tx(co.db(), all));
    ASSERT_EQ(models::bill_status_word(co.stored(paid).status), "paid");
    expect_payables_agree(co, "a paid bill");

    // Dated 2026-01-01, earlier than the payments in this test, to stand for a bill past its due
    // date.
    auto late = co.bill_record(co.acme, "B-4", 65, {PurchasesCompany::bill_line(co.expense, 65)}, "2026-01-01");
    ASSERT_NE(co.bill(late), 0);
    expect_payables_agree(co, "an overdue bill");

    const auto gone = co.open_bill(birch, "B-5", 90);
    ASSERT_TRUE(purchases::void_bill_tx(co.db(), gone));
    expect_payables_agree(co, "a void bill");

    models::OpeningBill opening;
    opening.vendor_id = birch;
    opening.date = "2026-01-01";
    opening.amount = 310.10;
    ASSERT_TRUE(ledger::enter_opening_bill(co.db(), opening));
    expect_payables_agree(co, "an opening balance");

    models::VendorCredit credit;
    credit.credit_number = "VC-1";
    credit.vendor_id = co.acme;
    credit.credit_date = "2026-03-05";
    credit.amount = 35;
    credit.expense_account_id = co.expense;
    // The id is needed twice below, as this one credit is first partly applied and then partly
    // refunded.
    auto credit_id = purchases::issue_vendor_credit_tx(co.db(), credit);
    ASSERT_TRUE(credit_id) << credit_id.error().message();
    expect_payables_agree(co, "an open vendor credit");

    // Applying 20 of the 35 lowers the first bill from 100 to 80 and leaves 15 open on the credit,
    // so what acme is owed in total doesn't change.
    ASSERT_TRUE(purchases::apply_vendor_credit_to_bill(co.db(), *credit_id, open, 20));
    expect_payables_agree(co, "part of the credit applied");

    // Refunding 10 into the bank leaves 5 of the credit open, so this step, unlike the one before,
    // raises what the vendor is owed.
    ASSERT_TRUE(purchases::record_vendor_credit_refund(co.db(), *credit_id, "2026-03-12", co.bank, 10));
    expect_payables_agree(co, "part of the credit refunded");

    // A credit that leaves one cent on a bill: paid by its status, owed by a cent.
    const auto cent = co.open_bill(birch, "B-6", 70);
    // Copied to keep the credit date and expense account. The vendor is changed to birch to match
    // the bill.
    models::VendorCredit almost = credit;
    almost.credit_number = "VC-2";
    almost.vendor_id = birch;
    almost.amount = 69.99;
    auto almost_id = purchases::issue_vendor_credit_tx(co.db(), almost);
    ASSERT_TRUE(almost_id) << almost_id.error().message();
    expect_payables_agree(co, "a second open vendor credit");
    ASSERT_TRUE(purchases::apply_vendor_credit_to_bill(co.db(), *almost_id, cent, 69.99));
    // The bill reads paid with 70.00 - 69.99 = 0.01 still due, so the vendor list must not leave
    // out bills by status alone.
    ASSERT_EQ(models::bill_status_word(co.stored(cent).status), "paid");
    // Compared with a small tolerance because the subtraction isn't exact in doubles.
    EXPECT_NEAR(co.stored(cent).balance_due, 0.01, 1e-9);
    expect_payables_agree(co, "a paid bill with a cent left");
}

}  // namespace qv::test
