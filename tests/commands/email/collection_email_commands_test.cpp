// The statement, giving and reminder e-mail commands and the automatic send
// of generated recurring invoices, through the real sender to a local server.
#include <gtest/gtest.h>

#include "commands/email/register.hpp"
#include "db/connection.hpp"
#include "models/sales/recurring_invoice.hpp"
#include "repositories/sales/recurring_invoice_rows.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/recurring_invoices.hpp"
#include "support/email_company.hpp"
#include "util/dates.hpp"

namespace qv::test {
namespace {

using models::InvoiceStatus;

// The tests share a local mail server and one customer with an address. They check what a command
// did in three places: its reply, the mail the server received and the rows in email_log.
class CollectionEmailCommands : public EmailCommandsTest {
protected:
    // The base class goes first because it sets up the company that the update writes to.
    void SetUp() override {
        EmailCommandsTest::SetUp();
        mail_server();
        co.exec("UPDATE customers SET email = 'pat@customer.test' WHERE id = " + std::to_string(co.customer_id));
    }
    // Saves an issued invoice dated 2026-03-01 for one line of 1 x 200 without tax; the caller
    // picks the due date. If the save fails, the test is marked failed and gets a blank invoice.
    models::Invoice open_invoice(const std::string& due) {
        auto saved = sales::save_new_invoice(
            co.db(), co.record(InvoiceStatus::Sent, {InvoiceCompany::item("Work", 1, 200)}, "2026-03-01", due));
        EXPECT_TRUE(saved) << (saved ? "" : format_app_error(saved.error()));
        return saved ? *saved : models::Invoice{};
    }
};

TEST_F(CollectionEmailCommands, CustomerStatementsGoOnePerCustomerWithAnAddress) {
    open_invoice("2026-03-31");
    // This customer has no address. It must get its own entry in the reply without failing the
    // call or holding back the other customer's mail.
    co.exec("INSERT INTO customers (company_name) VALUES ('No Mail Ltd')");
    const auto other = co.scalar_int("SELECT MAX(id) FROM customers");
    auto r = call("email_customer_statements", R"({"customerIds":[)" + std::to_string(co.customer_id) + "," +
                                                   std::to_string(other) +
                                                   R"(],"startDate":"2026-03-01","endDate":"2026-03-31"})");
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_NE(r.body.find(R"("email":"pat@customer.test","sent":true,"message":"Emailed to pat@customer.test")"),
              std::string::npos)
        << r.body;
    EXPECT_NE(r.body.find(R"("sent":false,"message":"No Mail Ltd has no email address on file.")"), std::string::npos)
        << r.body;
    const std::string seen = last_mail();
    // The attachment is named after the end date of the statement, as is the subject.
    EXPECT_NE(seen.find("application/pdf(statement-2026-03-31.pdf)"), std::string::npos) << seen;
    EXPECT_NE(seen.find("subject: Statement from Smith & Sons \u2014 Mar 31, 2026"), std::string::npos) << seen;
    EXPECT_NE(seen.find("The balance due is $200.00."), std::string::npos) << seen;
    // group_concat joins all rows of the log, so this also proves that the customer without an
    // address left no row.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(entity_type || ':' || entity_id || ':' || status) FROM email_log"),
              "customer_statement:" + std::to_string(co.customer_id) + ":sent");
}

// A customer billed in euros is mailed its balance in euros, as its statement
// has it; with a dollar invoice beside them, at home, saying why.
TEST_F(CollectionEmailCommands, AStatementMailNamesTheBalanceInTheStatementsCurrency) {
    // One euro is worth 1.10 dollars from before the invoice date, so the rate applies to the
    // invoice and to the mixed statement further down.
    co.exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES "
            "('EUR', 'USD', 1.10, '2026-01-01')");
    auto euros = co.record(InvoiceStatus::Sent, {InvoiceCompany::item("Work", 1, 500)}, "2026-03-01", "2026-03-31");
    // The currency is changed before the save, so the 500 is stored as euros and not converted
    // afterwards.
    euros.currency_code = "EUR";
    auto saved = sales::save_new_invoice(co.db(), euros);
    ASSERT_TRUE(saved) << (saved ? "" : format_app_error(saved.error()));
    const std::string args = R"({"customerIds":[)" + std::to_string(co.customer_id) +
                             R"(],"startDate":"2026-03-01","endDate":"2026-03-31"})";
    auto r = call("email_customer_statements", args);
    ASSERT_TRUE(r.ok) << r.body;
    const std::string euro_mail = last_mail();
    EXPECT_NE(euro_mail.find("The balance due is \u20AC500.00."), std::string::npos) << euro_mail;
    // Looks for the same figure with a dollar sign, which would mean that the amount was kept but
    // the currency lost.
    EXPECT_EQ(euro_mail.find("$500.00"), std::string::npos) << euro_mail;

    // The second invoice adds 200 dollars to the same period. The statement now turns to dollars:
    // 500 x 1.10 = 550, and 550 + 200 = 750.00.
    open_invoice("2026-03-31");
    r = call("email_customer_statements", args);
    ASSERT_TRUE(r.ok) << r.body;
    const std::string mixed_mail = last_mail();
    EXPECT_NE(mixed_mail.find("The balance due is $750.00. All amounts are in USD"), std::string::npos) << mixed_mail;
    EXPECT_NE(mixed_mail.find("documents in EUR and USD."), std::string::npos) << mixed_mail;
}

TEST_F(CollectionEmailCommands, GiftReceiptIsWordedAndLoggedAsGiving) {
    // A pledge invoiced to the contributions account (as a nonprofit's chart names 4000): its payment is a gift.
    co.exec("UPDATE accounts SET name = 'Contributions' WHERE account_number = '4000'");
    auto inv = open_invoice("2026-03-31");
    // The payment covers 50 of the 200 invoiced, so the receipt's total of $50.00 shows that it
    // counts what was paid and not what was billed.
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, payment_method) VALUES (" +
            std::to_string(*inv.id) + ", '2026-03-10', 50, 'check')");
    const auto payment = co.scalar_int("SELECT MAX(id) FROM payments");
    // The source is the payment's row, not the invoice's.
    auto r = call("email_gift_receipt", R"({"sourceType":"payment","sourceId":)" + std::to_string(payment) + "}");
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_NE(r.body.find(R"("success":true,"message":"Emailed to pat@customer.test")"), std::string::npos) << r.body;
    const std::string seen = last_mail();
    EXPECT_NE(seen.find("application/pdf(receipt-of-giving-Mar-10-2026.pdf)"), std::string::npos) << seen;
    EXPECT_NE(seen.find("subject: Your giving statement from Smith & Sons\n"), std::string::npos) << seen;
    // A receipt for a single gift is worded as a giving statement whose period starts and ends on
    // the payment date.
    EXPECT_NE(seen.find("between Mar 10, 2026 and Mar 10, 2026, totaling $50.00."), std::string::npos) << seen;
    EXPECT_EQ(co.scalar_text("SELECT entity_type || ':' || template_type || ':' || status FROM email_log"),
              "giving_statement:giving_statement:sent");
}

TEST_F(CollectionEmailCommands, PaymentRemindersUseTheRealSender) {
    // The due date is far off, so this also shows that a reminder asked for by hand goes out
    // before the invoice is overdue.
    auto inv = open_invoice("2099-03-31");
    auto r = call("send_payment_reminder", R"({"invoiceId":)" + std::to_string(*inv.id) + "}");
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_NE(r.body.find(R"("success":true,"message":"Reminder emailed to pat@customer.test.")"), std::string::npos)
        << r.body;
    EXPECT_NE(last_mail().find("subject: Payment Reminder: Invoice " + inv.invoice_number), std::string::npos);
    EXPECT_EQ(co.scalar_text("SELECT entity_type || ':' || status FROM email_log"), "payment_reminder:sent");

    auto run = call("process_pending_reminders");
    ASSERT_TRUE(run.ok) << run.body;
    EXPECT_NE(run.body.find(R"("processed":0)"), std::string::npos) << run.body;  // reminders are off

    // With the settings marked as not configured the command is refused outright, with ok false,
    // instead of answering with success false.
    co.exec("UPDATE email_settings SET is_configured = 0");
    auto off = call("send_payment_reminder", R"({"invoiceId":)" + std::to_string(*inv.id) + "}");
    EXPECT_FALSE(off.ok);
    EXPECT_EQ(off.body, "Email isn't set up yet \u2014 set it up under Settings \u2192 Email to send reminders.");
}

TEST_F(CollectionEmailCommands, GeneratedRecurringInvoiceIsMailed) {
    // The invoice is generated through the service and not through a command, so the mailer has to
    // be installed before that call for the mail to go out.
    commands::email_detail::install_recurring_invoice_mailer();
    // Automatic sending is switched on here. The prefix and the next number give the invoice
    // number INV-1001 that the subject and the attachment name are checked for.
    co.exec("UPDATE company_settings SET auto_send_recurring_invoices = 1, invoice_prefix = 'INV-', "
            "next_invoice_number = 1001, default_payment_terms = 30 WHERE id = 1");
    models::RecurringInvoice schedule;
    schedule.customer_id = co.customer_id;
    schedule.start_date = "2025-01-01";
    schedule.next_run_date = "2025-03-01";
    schedule.template_data = R"({"line_items":[{"description":"Hours","quantity":2,"unit_price":50}],"discount_percent":0})";
    schedule.is_active = true;
    schedule.interval_count = 1;
    std::int64_t id = 0;
    {
        // The guard lives in its own block so that the lock is released before the next step takes
        // the connection again.
        auto g = db::lock_connection(co.db());
        auto inserted = repo::insert_recurring_invoice(g.conn(), schedule);
        ASSERT_TRUE(inserted);
        id = *inserted;
    }
    models::RecurringInvoice stored;
    {
        // The schedule is read back so that generation works from the stored row, with its id, and
        // not from the values filled in above.
        auto g = db::lock_connection(co.db());
        auto loaded = repo::load_recurring_invoice(g.conn(), id);
        ASSERT_TRUE(loaded);
        stored = *loaded;
    }
    auto generated = sales::generate_invoice_from_recurring(co.db(), stored, dates::local_today());
    ASSERT_TRUE(generated) << format_app_error(generated.error());
    // The run date of 2025-03-01 is long past, yet one call generates and mails one invoice; it
    // does not catch up on the runs missed since.
    ASSERT_EQ(server->messages().size(), 1u);
    const std::string seen = last_mail();
    EXPECT_NE(seen.find("subject: Invoice INV-1001 from Smith & Sons"), std::string::npos) << seen;
    EXPECT_NE(seen.find("application/pdf(invoice_INV-1001.pdf)"), std::string::npos) << seen;
    EXPECT_EQ(co.scalar_text("SELECT entity_type || ':' || status FROM email_log"), "invoice:sent");
}

}  // namespace
}  // namespace qv::test
