// The life of a posted invoice: edits that repost only when the posting
// changes, payments with their postings and limits, late fees, the void
// that undoes everything (refunds, tax rows, credits, write-offs), deletion
// of a draft, and payment removal; the receivables identity after each.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/sales_notices.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/invoice_balance.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/invoice_store.hpp"
#include "services/sales/late_fees.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

using models::InvoiceStatus;

// Takes invoices through the sales services and checks the result by reading the tables back.
// Counts of journal entries show whether a step posted anything, and entry lines written as
// number:debit:credit show where the money went. Credits, write-offs and some payments are
// inserted with plain SQL; the invoice's figures follow them after a call to
// refresh_invoice_balance. Several tests build on their earlier steps, so their counts and
// balances depend on the order of the calls.
class InvoiceLife : public ::testing::Test {
protected:
    InvoiceCompany co;
    // Saving with the status Sent also posts the invoice, so a test that calls this starts with
    // one journal entry. The due date of 2099 keeps the invoice from falling due by the calendar.
    // A failed save is recorded and gives a default invoice.
    models::Invoice sent(double price = 100, const std::string& date = "2026-03-01") {
        auto saved = sales::save_new_invoice(co.db(), co.record(InvoiceStatus::Sent,
                                                                   {InvoiceCompany::item("Work", 1, price)}, date,
                                                                   "2099-12-31"));
        EXPECT_TRUE(saved) << (saved ? "" : saved.error().message());
        return saved ? *saved : models::Invoice{};
    }
    // Names no bank account; in the tests below such a payment is debited to 1010.
    models::Payment payment(std::int64_t invoice_id, double amount, const std::string& date = "2026-03-05") {
        models::Payment p;
        p.invoice_id = invoice_id;
        p.amount = amount;
        p.payment_date = date;
        return p;
    }
    std::int64_t entries(const std::string& where = "1=1") {
        return co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE " + where);
    }
    // Reads the row again, because the invoice a test holds isn't changed by later service calls.
    // A failed load gives a default invoice rather than an error.
    models::Invoice stored(std::int64_t id) { return repo::load_invoice(co.db(), id).value_or(models::Invoice{}); }
};

// A repost adds two entries, the reversal of the old one and its replacement, so the count goes 1,
// 3, 5, 7 as the date, the class and the location change. The same inv is saved again and again
// and carries its earlier changes along, so the newest change alone explains each step.
TEST_F(InvoiceLife, EditsRepostOnlyWhenThePostingChanges) {
    co.exec("INSERT INTO classes (name) VALUES ('East'); INSERT INTO locations (name) VALUES ('Dock')");
    auto inv = sent();
    ASSERT_TRUE(sales::update_existing_invoice(co.db(), inv));
    EXPECT_EQ(entries(), 1);
    // Notes are no part of the posting, so the count stays at 1.
    inv.notes = "thanks";
    ASSERT_TRUE(sales::update_existing_invoice(co.db(), inv));
    EXPECT_EQ(entries(), 1);
    inv.invoice_date = "2026-03-02";
    ASSERT_TRUE(sales::update_existing_invoice(co.db(), inv));
    EXPECT_EQ(entries("description = 'Reversal of Invoice " + inv.invoice_number + "'"), 1);
    EXPECT_EQ(entries(), 3);
    inv.line_items[0].class_id = co.scalar_int("SELECT MAX(id) FROM classes");
    ASSERT_TRUE(sales::update_existing_invoice(co.db(), inv));
    EXPECT_EQ(entries(), 5);
    inv.line_items[0].location_id = co.scalar_int("SELECT MAX(id) FROM locations");
    // The result is kept because it names the entry now in force. One line of that entry carries
    // the location.
    auto moved = sales::update_existing_invoice(co.db(), inv);
    ASSERT_TRUE(moved);
    EXPECT_EQ(entries(), 7);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines WHERE location_id IS NOT NULL AND journal_entry_id = " +
                            std::to_string(*moved->journal_entry_id)),
              1);
    // A posted invoice never goes back to draft: its entry stays until a void.
    inv.status = InvoiceStatus::Draft;
    auto back = sales::update_existing_invoice(co.db(), inv);
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error().message(),
              "A sent invoice can't go back to draft. Void it instead — that reverses its entry.");
    EXPECT_EQ(stored(*inv.id).journal_entry_id, moved->journal_entry_id);
    EXPECT_EQ(entries(), 7);
    co.expect_receivables_identity();
}

TEST_F(InvoiceLife, PaymentsPostAndRespectTheBalance) {
    const auto bank = co.bank_account("Operating", co.account("1010"));
    auto inv = sent();
    // Two cents over the balance is refused; further down, 40.01 against 40.00 is accepted, so the
    // limit leaves room for one cent.
    auto over = sales::record_invoice_payment(co.db(), payment(*inv.id, 100.02));
    ASSERT_FALSE(over);
    EXPECT_EQ(format_app_error(over.error()), "Validation error: Payment amount 100.02 exceeds balance due 100.00");
    auto p = payment(*inv.id, 60);
    p.bank_account_id = bank;
    // With both a bank account and undeposited funds given, undeposited funds win: the payment is
    // stored without the bank account and the debit goes to 1050.
    p.to_undeposited_funds = true;
    auto paid = sales::record_invoice_payment(co.db(), p);
    ASSERT_TRUE(paid) << paid.error().message();
    EXPECT_EQ(co.scalar_text("SELECT COALESCE(bank_account_id, 'null') FROM payments"), "null");
    const auto entry = co.scalar_int("SELECT id FROM journal_entries WHERE source_type = 'payment'");
    EXPECT_EQ(co.entry_lines(entry), (std::vector<std::string>{"1050:60.00:0.00", "1100:0.00:60.00"}));
    EXPECT_EQ(stored(*inv.id).status, InvoiceStatus::Partial);
    // Settles the remaining 40.00 with one cent to spare, and the invoice still counts as paid.
    EXPECT_TRUE(sales::record_invoice_payment(co.db(), payment(*inv.id, 40.01)));
    auto after = stored(*inv.id);
    EXPECT_EQ(after.status, InvoiceStatus::Paid);
    co.expect_receivables_identity();

    // Removing the payments sends it back to sent.
    for (auto id : {paid->id.value(), co.scalar_int("SELECT MAX(id) FROM payments")})
        ASSERT_TRUE(sales::delete_invoice_payment(co.db(), id));
    EXPECT_EQ(stored(*inv.id).status, InvoiceStatus::Sent);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'payments' AND action = 'DELETE'"), 2);
    co.expect_receivables_identity();
}

// The receivable was booked at 200 x 1.10 = 220.00 and the payment brings in 200 x 1.12 = 224.00.
// The payment must relieve the 220.00 that was booked, or a balance would stay on 1100, so the
// difference of 4.00 is credited to 4900.
TEST_F(InvoiceLife, ForeignPaymentBooksTheExchangeDifference) {
    co.exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES "
            "('EUR', 'USD', 1.10, '2026-01-01'), ('EUR', 'USD', 1.12, '2026-03-05')");
    auto inv = co.record(InvoiceStatus::Sent, {InvoiceCompany::item("Work", 1, 200)});
    inv.currency_code = "EUR";
    auto saved = sales::save_new_invoice(co.db(), inv);
    ASSERT_TRUE(saved) << saved.error().message();
    ASSERT_TRUE(sales::record_invoice_payment(co.db(), payment(*saved->id, 200)));
    const auto entry = co.scalar_int("SELECT id FROM journal_entries WHERE source_type = 'payment'");
    EXPECT_EQ(co.entry_lines(entry),
              (std::vector<std::string>{"1010:224.00:0.00", "1100:0.00:220.00", "4900:0.00:4.00"}));
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entry_lines WHERE credit_amount = 4"),
              "Exchange difference on Payment for Invoice " + saved->invoice_number +
                  " (EUR at 1.100000, settled at 1.120000)");
    // The void refunds at the invoice's rate, as the payment relieved the receivable.
    ASSERT_TRUE(sales::void_existing_invoice(co.db(), *saved->id));
    const auto refund = co.scalar_int("SELECT id FROM journal_entries WHERE source_type = 'refund'");
    EXPECT_EQ(co.entry_lines(refund), (std::vector<std::string>{"1100:220.00:0.00", "1010:0.00:220.00"}));
    // The invoice put 220 on 1100, the payment took it off, the refund put it back and the
    // reversal took it off again.
    EXPECT_EQ(co.balance(co.account("1100")), 0.0);
}

TEST_F(InvoiceLife, DraftIsSentAndPostedBeforeItsPayment) {
    auto draft = sales::save_new_invoice(co.db(), co.record(InvoiceStatus::Draft, {InvoiceCompany::item("a", 1, 50)}));
    ASSERT_TRUE(draft);
    EXPECT_EQ(entries(), 0);
    // The draft has no entry yet. It must be posted first, or the payment would credit a
    // receivable that was never debited.
    ASSERT_TRUE(sales::record_invoice_payment(co.db(), payment(*draft->id, 50)));
    EXPECT_EQ(entries("source_type = 'invoice'"), 1);
    EXPECT_EQ(stored(*draft->id).status, InvoiceStatus::Paid);
    co.expect_receivables_identity();
}

// Either payment alone settles the invoice. If the balance check and the insert were not one step,
// both threads could see 100 due and both be stored.
TEST_F(InvoiceLife, TwoThreadsCannotOverpay) {
    auto inv = sent();
    std::atomic<int> ok{0};
    // has_value() adds 1 for a stored payment and 0 for a refused one, so the sum counts the
    // successes. The results are checked after both joins, on the main thread.
    std::thread a([&] { ok += sales::record_invoice_payment(co.db(), payment(*inv.id, 100)).has_value(); });
    std::thread b([&] { ok += sales::record_invoice_payment(co.db(), payment(*inv.id, 100)).has_value(); });
    a.join();
    b.join();
    EXPECT_EQ(ok.load(), 1);
    EXPECT_EQ(co.real("SELECT SUM(amount) FROM payments"), 100.0);
}

TEST_F(InvoiceLife, LateFees) {
    // The setting is still off here, so the first call must be refused before a fee is worked out.
    auto inv = sent(200);
    auto off = sales::apply_late_fee(co.db(), *inv.id, "2026-04-01");
    ASSERT_FALSE(off);
    EXPECT_EQ(off.error().message(), "Late fees are not enabled");
    co.exec("UPDATE company_settings SET late_fee_enabled = 1, late_fee_type = 'percent', late_fee_value = 1.5, "
            "late_fee_repeat_days = 30");
    auto early = sales::apply_late_fee(co.db(), *inv.id, "2026-02-28");
    ASSERT_FALSE(early);
    EXPECT_EQ(early.error().message(), "A late fee can't be dated before the invoice (2026-03-01).");
    // 1.5% of 200 is 3.00, which brings the balance to 203.00. The invoice's own date is the
    // earliest one accepted, and the fee doesn't wait for the due date in 2099; charging it marks
    // the invoice overdue.
    auto fee = sales::apply_late_fee(co.db(), *inv.id, "2026-03-01");
    ASSERT_TRUE(fee) << fee.error().message();
    EXPECT_EQ(fee->late_fee_amount, 3.0);
    EXPECT_EQ(fee->new_balance_due, 203.0);
    EXPECT_EQ(stored(*inv.id).status, InvoiceStatus::Overdue);
    const auto entry = co.scalar_int("SELECT id FROM journal_entries WHERE source_type = 'late_fee'");
    EXPECT_EQ(co.entry_lines(entry), (std::vector<std::string>{"1100:3.00:0.00", "4200:0.00:3.00"}));
    // Thirty days after 2026-03-01 is 2026-03-31, so this date is one day early and the next call
    // falls on the first day allowed.
    auto soon = sales::apply_late_fee(co.db(), *inv.id, "2026-03-30");
    ASSERT_FALSE(soon);
    EXPECT_EQ(soon.error().message(),
              "The next late fee on invoice " + inv.invoice_number + " can be charged from 2026-03-31.");
    auto second = sales::apply_late_fee(co.db(), *inv.id, "2026-03-31");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->late_fee_amount, 3.0);  // on 200, not on 203
    co.expect_receivables_identity();

    // A flat 10.005 fee is charged as 10.01 on the row and in the entry.
    co.exec("UPDATE company_settings SET late_fee_type = 'flat', late_fee_value = 10.005, late_fee_repeat_days = 0");
    auto other = sent(50);
    auto flat = sales::apply_late_fee(co.db(), *other.id, "2026-03-10");
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->late_fee_amount, 10.01);
    // With repeat days at 0 the fee is charged once, and waiting two months makes no difference.
    auto again = sales::apply_late_fee(co.db(), *other.id, "2026-05-10");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "Late fee already applied to this invoice");
    co.expect_receivables_identity();

    // A fee in the closed period leaves nothing.
    co.exec("UPDATE invoices SET late_fee_applied_at = NULL");
    // late_fee_applied_at was cleared above because the fee already charged would otherwise be the
    // reason for the refusal, and the closed period would go untested.
    co.close_through("2026-03-31");
    const auto before = stored(*other.id);
    EXPECT_FALSE(sales::apply_late_fee(co.db(), *other.id, "2026-03-20"));
    // The total is compared as well, since a fee added to the invoice without its entry would
    // break the match with the ledger.
    EXPECT_EQ(stored(*other.id).total, before.total);
}

// Builds up one invoice with stock, tax, a late fee, a payment and a partly used credit, then
// voids it and checks that each of these was undone. The last part tries to change the void
// invoice in four ways.
TEST_F(InvoiceLife, VoidUndoesEverything) {
    // The lambda is called on the spot and returns the id of the new rate, which is tied to the
    // jurisdiction inserted just before it.
    const auto r_j = [&] {
        co.exec("INSERT INTO tax_jurisdictions (name, tax_rate) VALUES ('S', 5)");
        co.exec("INSERT INTO tax_rates (name, rate, jurisdiction_id) VALUES ('R', 5, (SELECT MAX(id) FROM tax_jurisdictions))");
        return co.scalar_int("SELECT MAX(id) FROM tax_rates");
    }();
    const auto product = co.tracked_product("W", 10);
    auto line = InvoiceCompany::item("Widget", 2, 50, 5);
    line.product_id = product;
    line.tax_rate_id = r_j;
    auto inv = sales::save_new_invoice(co.db(), co.record(InvoiceStatus::Sent, {line}));
    ASSERT_TRUE(inv) << inv.error().message();
    // The sale took 2 of the 10 in stock; the void has to bring the count back to 10.
    EXPECT_EQ(co.real("SELECT quantity_on_hand FROM products"), 8.0);
    co.exec("UPDATE company_settings SET late_fee_enabled = 1, late_fee_type = 'flat', late_fee_value = 5");
    ASSERT_TRUE(sales::apply_late_fee(co.db(), *inv->id, "2026-03-02"));
    ASSERT_TRUE(sales::record_invoice_payment(co.db(), payment(*inv->id, 60)));
    // An ordinary credit of 30 applied 20 here; a write-off of 10.
    co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, status) "
            "VALUES ('CM-1', " + std::to_string(co.customer_id) + ", '2026-03-03', 30, 20, 'open')");
    co.exec("INSERT INTO journal_entries (entry_number, entry_date, description, source_type, is_posted) VALUES "
            "('JE-CM1', '2026-03-03', 'credit', 'customer_credit', 1)");
    const auto cm_entry = co.scalar_int("SELECT MAX(id) FROM journal_entries");
    // Books the credit as a debit of 30 on 4000 and a credit of 30 on 1100. Line and account
    // balances are separate figures, so the two updates below must move current_balance by hand.
    // It is kept as debits minus credits, so the debit raises 4000 by 30.
    co.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order) VALUES "
            "(" + std::to_string(cm_entry) + ", " + std::to_string(co.account("4000")) + ", 30, 0, 1), (" +
            std::to_string(cm_entry) + ", " + std::to_string(co.account("1100")) + ", 0, 30, 2)");
    co.exec("UPDATE accounts SET current_balance = current_balance + 30 WHERE account_number = '4000'");
    co.exec("UPDATE accounts SET current_balance = current_balance - 30 WHERE account_number = '1100'");
    co.exec("INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) VALUES "
            "((SELECT id FROM customer_credits WHERE credit_number = 'CM-1'), " + std::to_string(*inv->id) +
            ", 20, '2026-03-03')");
    // The application was inserted directly, so the invoice doesn't know of it until this refresh.
    ASSERT_TRUE(sales::refresh_invoice_balance(co.db(), *inv->id));
    co.expect_receivables_identity();

    // Occupies the number the void would pick first, so the voided invoice has to move on to
    // -VOID2.
    co.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) VALUES ('" +
            inv->invoice_number + "-VOID', " + std::to_string(co.customer_id) + ", '2026-01-01', '2026-01-01')");
    auto voided = sales::void_existing_invoice(co.db(), *inv->id);
    ASSERT_TRUE(voided) << voided.error().message();
    auto after = stored(*inv->id);
    EXPECT_EQ(after.invoice_number, inv->invoice_number + "-VOID2");
    EXPECT_EQ(after.status, InvoiceStatus::Void);
    EXPECT_EQ(after.balance_due, 0.0);
    EXPECT_EQ(co.real("SELECT quantity_on_hand FROM products"), 10.0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM sales_tax_collected"), 0);
    // Payments are not deleted by the void; they stay in the table with voided_at set.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM payments WHERE voided_at IS NULL"), 0);
    // The 20 applied here is released, while the credit itself stays on record and can be used
    // again.
    EXPECT_EQ(co.real("SELECT applied_amount FROM customer_credits WHERE credit_number = 'CM-1'"), 0.0);
    // inv still holds the number from before the void, and the reversals are described with that
    // number. The late fee had an entry of its own, so it gets its own reversal.
    EXPECT_EQ(entries("description = 'Void Invoice " + inv->invoice_number + "'"), 1);
    EXPECT_EQ(entries("description = 'Void Invoice " + inv->invoice_number + " - late fee'"), 1);
    const auto refund = co.scalar_int("SELECT id FROM journal_entries WHERE source_type = 'refund'");
    // The refund mirrors the payment of 60: the receivable is debited again and the money leaves
    // 1010.
    EXPECT_EQ(co.entry_lines(refund), (std::vector<std::string>{"1100:60.00:0.00", "1010:0.00:60.00"}));
    // The late fee of 5 was credited to 4200, and its reversal clears the account.
    EXPECT_EQ(co.balance(co.account("4200")), 0.0);
    co.expect_receivables_identity();

    // Final: a second void changes nothing; an update is refused; so are deletion and payment removal.
    const auto count = entries();
    ASSERT_TRUE(sales::void_existing_invoice(co.db(), *inv->id));
    EXPECT_EQ(entries(), count);
    // The copy asks for the status Sent, yet the update is refused: the stored status decides, not
    // the one passed in.
    auto edit = after;
    edit.status = InvoiceStatus::Sent;
    auto refused = sales::update_existing_invoice(co.db(), edit);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Invoice " + after.invoice_number + " is void and can't be changed.");
    auto del = sales::remove_invoice(co.db(), *inv->id);
    ASSERT_FALSE(del);
    EXPECT_EQ(del.error().message(),
              "Invoice " + after.invoice_number + " is void; it stays on record with its reversing entries.");
    // The payment row can still be found because the void kept it, so the refusal comes from the
    // void and not from a missing row.
    auto pay = sales::delete_invoice_payment(co.db(), co.scalar_int("SELECT MAX(id) FROM payments"));
    ASSERT_FALSE(pay);
    EXPECT_EQ(pay.error().message(), "The invoice this paid was voided and the payment refunded, so it can't be removed.");
}

// Writes off the whole 100 by hand, with a debit on 6750 and a credit on 1100, then voids the
// invoice. The void must reverse the write-off's entry too, or the expense would remain for an
// invoice that no longer counts.
TEST_F(InvoiceLife, WriteOffIsReversedByTheVoid) {
    auto inv = sent(100);
    co.exec("INSERT INTO journal_entries (entry_number, entry_date, description, source_type, is_posted) VALUES "
            "('JE-WO1', '2026-03-04', 'write-off', 'write_off', 1)");
    const auto wo = co.scalar_int("SELECT MAX(id) FROM journal_entries");
    co.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order) VALUES "
            "(" + std::to_string(wo) + ", " + std::to_string(co.account("6750")) + ", 100, 0, 1), (" +
            std::to_string(wo) + ", " + std::to_string(co.account("1100")) + ", 0, 100, 2)");
    co.exec("UPDATE accounts SET current_balance = current_balance + 100 WHERE account_number = '6750'");
    co.exec("UPDATE accounts SET current_balance = current_balance - 100 WHERE account_number = '1100'");
    // is_write_off sets this row apart from an ordinary credit, and journal_entry_id ties it to
    // the entry inserted above.
    co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, status, "
            "is_write_off, journal_entry_id) VALUES ('WO-1', " + std::to_string(co.customer_id) +
            ", '2026-03-04', 100, 100, 'applied', 1, " + std::to_string(wo) + ")");
    co.exec("INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) VALUES "
            "((SELECT MAX(id) FROM customer_credits), " + std::to_string(*inv.id) + ", 100, '2026-03-04')");
    ASSERT_TRUE(sales::refresh_invoice_balance(co.db(), *inv.id));
    co.expect_receivables_identity();
    ASSERT_TRUE(sales::void_existing_invoice(co.db(), *inv.id));
    EXPECT_EQ(co.balance(co.account("6750")), 0.0);
    // An ordinary credit survives the void with nothing applied, but a write-off exists for this
    // invoice alone and its row is removed.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM customer_credits"), 0);
    EXPECT_EQ(entries("description = 'Void Invoice " + inv.invoice_number + " - write-off WO-1'"), 1);
    co.expect_receivables_identity();
}

// Covers both sides of the rule: a posted invoice and an unknown id are refused, while the draft
// is removed and its stock and time are released.
TEST_F(InvoiceLife, DeletionOnlyOfAnUnissuedInvoice) {
    const auto product = co.tracked_product("W", 5);
    auto line = InvoiceCompany::item("Widget", 2, 10);
    line.product_id = product;
    auto draft = sales::save_new_invoice(co.db(), co.record(InvoiceStatus::Draft, {line}));
    ASSERT_TRUE(draft);
    co.exec("INSERT INTO time_entries (customer_id, entry_date, duration_minutes, is_billed, invoice_id) VALUES (" +
            std::to_string(co.customer_id) + ", '2026-03-01', 60, 1, " + std::to_string(*draft->id) + ")");
    auto posted = sent();
    auto refused = sales::remove_invoice(co.db(), *posted.id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), std::string(sales::kInvoiceDeleteRefusal));
    auto unknown = sales::remove_invoice(co.db(), 9999);
    ASSERT_FALSE(unknown);
    // format_app_error puts the kind of error in front of the message, here "Not found: ", whereas
    // message() gives the bare text.
    EXPECT_EQ(format_app_error(unknown.error()), "Not found: Invoice 9999 not found");

    ASSERT_TRUE(sales::remove_invoice(co.db(), *draft->id));
    // The draft had taken 2 of the 5; the deletion puts them back, and its adjustment is the
    // newest row.
    EXPECT_EQ(co.real("SELECT quantity_on_hand FROM products"), 5.0);
    EXPECT_EQ(co.scalar_text("SELECT adjustment_type FROM stock_adjustments ORDER BY id DESC LIMIT 1"), "delete");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM time_entries WHERE is_billed = 1"), 0);
}

TEST_F(InvoiceLife, RefreshFollowsPaymentsAndCredits) {
    auto inv = sent(100);
    // Inserted directly, past the checks and the posting of record_invoice_payment, so the refresh
    // alone sets the status.
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + std::to_string(*inv.id) +
            ", '2026-03-05', 99.98)");
    // 100 - 99.98 leaves two cents and the invoice stays partial; with 99.99 one cent is left and
    // it counts as paid.
    EXPECT_EQ(sales::refresh_invoice_balance(co.db(), *inv.id)->status, InvoiceStatus::Partial);
    co.exec("UPDATE payments SET amount = 99.99");
    EXPECT_EQ(sales::refresh_invoice_balance(co.db(), *inv.id)->status, InvoiceStatus::Paid);
    co.exec("UPDATE payments SET amount = 60");
    co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, status) "
            "VALUES ('CM-2', " + std::to_string(co.customer_id) + ", '2026-03-03', 40, 40, 'applied')");
    co.exec("INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) VALUES "
            "((SELECT MAX(id) FROM customer_credits), " + std::to_string(*inv.id) + ", 40, '2026-03-03')");
    auto r = sales::refresh_invoice_balance(co.db(), *inv.id);
    EXPECT_EQ(r->status, InvoiceStatus::Paid);
    // 60 paid and 40 credited settle the 100, but amount_paid counts the payment and leaves the
    // credit out.
    EXPECT_EQ(r->amount_paid, 60.0);
}

// A refresh finding the figures as stored writes nothing: the edit version,
// updated_at and paid_at stay as they are, so an edit moves the version once
// and an edit of a paid invoice keeps the day it was paid. Each write leaves
// the standing the schema's rule gives (written again by the trigger, it
// reads the same), an overdue mark's included.
TEST_F(InvoiceLife, RefreshWritesOnlyFiguresThatChanged) {
    auto inv = sent(100);
    const std::string id = std::to_string(*inv.id);
    // Overwrites standing with '?' so that the schema's trigger has to work it out again, then
    // checks that it gives the same value as was stored before.
    const auto expect_standing_by_rule = [&](const std::string& after, const std::string& want) {
        const std::string written = co.scalar_text("SELECT standing FROM invoices WHERE id = " + id);
        co.exec("UPDATE invoices SET standing = '?' WHERE id = " + id);
        EXPECT_EQ(co.scalar_text("SELECT standing FROM invoices WHERE id = " + id), written) << after;
        EXPECT_EQ(written, want) << after;
    };
    // A fixed old time makes any later write show up. The version is read after this statement,
    // which is itself a write to the row.
    co.exec("UPDATE invoices SET updated_at = '2026-01-01 00:00:00' WHERE id = " + id);
    const auto version = co.scalar_int("SELECT row_version FROM invoices WHERE id = " + id);
    ASSERT_TRUE(sales::refresh_invoice_balance(co.db(), *inv.id));
    EXPECT_EQ(co.scalar_int("SELECT row_version FROM invoices WHERE id = " + id), version);
    EXPECT_EQ(co.scalar_text("SELECT updated_at FROM invoices WHERE id = " + id), "2026-01-01 00:00:00");

    ASSERT_TRUE(sales::record_invoice_payment(co.db(), payment(*inv.id, 40)));
    // Asks for a higher version and not for exactly one more, because how often a payment writes
    // the row is not what is tested here.
    EXPECT_GT(co.scalar_int("SELECT row_version FROM invoices WHERE id = " + id), version);
    EXPECT_EQ(co.scalar_text("SELECT status || ' ' || balance_due FROM invoices WHERE id = " + id), "partial 60.0");
    EXPECT_NE(co.scalar_text("SELECT updated_at FROM invoices WHERE id = " + id), "2026-01-01 00:00:00");

    // Loaded again after the payment, since inv still describes the invoice with nothing paid.
    auto edited = *repo::load_invoice(co.db(), *inv.id);
    edited.notes = "Second copy sent";
    const auto before_edit = co.scalar_int("SELECT row_version FROM invoices WHERE id = " + id);
    auto saved = sales::update_existing_invoice(co.db(), edited);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(saved->status, InvoiceStatus::Partial);
    EXPECT_EQ(saved->balance_due, 60.0);
    // Exactly one more: the edit writes the row, and a refresh that finds 60.0 still due must not
    // write it a second time.
    EXPECT_EQ(co.scalar_int("SELECT row_version FROM invoices WHERE id = " + id), before_edit + 1);
    expect_standing_by_rule("an edit of a partly paid invoice", "partial");

    // Marked overdue (as the refresh marks it), then edited and paid in part.
    auto late = sent(80, "2026-01-05");
    const std::string late_id = std::to_string(*late.id);
    // Sets the overdue mark by hand and moves the due date from 2099 into the past to go with it.
    co.exec("UPDATE invoices SET due_date = '2026-02-04', status = 'overdue' WHERE id = " + late_id);
    auto marked = *repo::load_invoice(co.db(), *late.id);
    marked.notes = "Reminder sent";
    ASSERT_TRUE(sales::update_existing_invoice(co.db(), marked));
    // The edit keeps the overdue mark in status, while standing doesn't take it over and still
    // says sent.
    EXPECT_EQ(co.scalar_text("SELECT status || ' ' || standing FROM invoices WHERE id = " + late_id), "overdue sent");
    // 30 of 80 paid replaces the overdue mark, and status and standing agree again.
    ASSERT_TRUE(sales::record_invoice_payment(co.db(), payment(*late.id, 30)));
    EXPECT_EQ(co.scalar_text("SELECT status || ' ' || standing FROM invoices WHERE id = " + late_id),
              "partial partial");

    ASSERT_TRUE(sales::record_invoice_payment(co.db(), payment(*inv.id, 60, "2026-03-06")));
    // A known time of payment, so that an edit which stamped paid_at anew would be noticed.
    co.exec("UPDATE invoices SET paid_at = '2026-03-06 09:00:00' WHERE id = " + id);
    auto paid = *repo::load_invoice(co.db(), *inv.id);
    paid.notes = "Thank you";
    saved = sales::update_existing_invoice(co.db(), paid);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(saved->status, InvoiceStatus::Paid);
    EXPECT_EQ(co.scalar_text("SELECT paid_at || ' ' || status FROM invoices WHERE id = " + id),
              "2026-03-06 09:00:00 paid");
    expect_standing_by_rule("an edit of a paid invoice", "paid");
    // Read after the helper above, whose own UPDATE could move the version.
    const auto before_void = co.scalar_int("SELECT row_version FROM invoices WHERE id = " + id);
    ASSERT_TRUE(sales::void_existing_invoice(co.db(), *inv.id));
    expect_standing_by_rule("a void", "void");
    EXPECT_EQ(co.scalar_int("SELECT row_version FROM invoices WHERE id = " + id), before_void + 1)
        << "a void moves the edit version once";
    // The void also cuts the invoice's link to its entry, and that has to happen within the same
    // single version step.
    EXPECT_EQ(co.scalar_int("SELECT journal_entry_id IS NULL FROM invoices WHERE id = " + id), 1);
    co.expect_receivables_identity();
}

}  // namespace
}  // namespace qv::test
