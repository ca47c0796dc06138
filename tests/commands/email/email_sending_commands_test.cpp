// Sending documents and test messages through the dispatch to a local SMTP
// server: what the customer receives, what the log keeps, and what a send
// does to the document's status and the books.
#include <gtest/gtest.h>

#include "db/plain_refusals.hpp"
#include "models/sales/invoice.hpp"
#include "services/email/email_senders.hpp"
#include "services/email/email_settings_service.hpp"
#include "services/ledger/period_close.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/email_company.hpp"
#include "util/dates.hpp"
#include "util/money_text.hpp"

namespace qv::test {
namespace {

using models::InvoiceStatus;

// Gives the customer an address and sets up a 5 percent tax rate, but starts no mail server. Tests
// that send call mail_server() themselves, which leaves the others with unconfigured settings.
class EmailSendingCommands : public EmailCommandsTest {
protected:
    std::int64_t tax_rate = 0;
    void SetUp() override {
        EmailCommandsTest::SetUp();
        co.exec("UPDATE customers SET email = 'pat@customer.test' WHERE id = " + std::to_string(co.customer_id));
        co.exec("INSERT INTO tax_jurisdictions (name, tax_rate) VALUES ('S', 5)");
        // The rate refers to the jurisdiction just inserted, so the two inserts must stay in this
        // order.
        co.exec("INSERT INTO tax_rates (name, rate, jurisdiction_id) VALUES ('R', 5, (SELECT MAX(id) FROM "
                "tax_jurisdictions))");
        tax_rate = co.scalar_int("SELECT MAX(id) FROM tax_rates");
    }
    // Saves a one-line invoice with 5 percent tax on top, so the default price of 100 gives a
    // total of 105. The tax rate is set on the line so that the tax can be recorded. The default
    // due date lies far ahead, which keeps the invoice from being overdue by accident.
    models::Invoice invoice(InvoiceStatus status, double price = 100, const std::string& due = "2099-03-31") {
        auto line = InvoiceCompany::item("Work", 1, price, price * 0.05);
        line.tax_rate_id = tax_rate;
        auto saved = sales::save_new_invoice(co.db(), co.record(status, {line}, "2026-03-01", due));
        EXPECT_TRUE(saved) << (saved ? "" : format_app_error(saved.error()));
        return saved ? *saved : models::Invoice{};
    }
    // The recipient is sent with spaces around it, and the replies must show it trimmed. extra is
    // pasted in before attach_pdf, so it has to be empty or end with a comma, as in
    // "body_text":"Mine", for the request to stay valid JSON.
    lib::CommandReply send(const std::string& type, std::int64_t id, const std::string& extra = "") {
        return call("send_entity_email", R"({"request":{"entity_type":")" + type + R"(","entity_id":)" +
                                             std::to_string(id) +
                                             R"(,"recipient_email":" pat@customer.test ","recipient_name":"Pat",)" +
                                             extra + R"("attach_pdf":false}})");
    }
    // Reads one column of an invoice as text. A missing value comes back as the word NULL, so a
    // test can compare against it directly.
    std::string invoice_text(std::int64_t id, const std::string& column) {
        return co.scalar_text("SELECT COALESCE(" + column + ", 'NULL') FROM invoices WHERE id = " + std::to_string(id));
    }
    std::int64_t log_rows() { return co.scalar_int("SELECT COUNT(*) FROM email_log"); }
    // Gives the settings as the senders take them, read with the session key, for the test that
    // calls a sender without the dispatch.
    models::EmailSettings repo_settings() {
        auto s = email::email_settings_for_sending(co.db(), state.session_key);
        EXPECT_TRUE(s);
        return s ? *s : models::EmailSettings{};
    }
};

TEST_F(EmailSendingCommands, RefusedOrNotConfiguredSendsNothing) {
    auto inv = invoice(InvoiceStatus::Draft);
    // Two spaces count as no recipient at all: the address is trimmed before it is checked.
    auto blank = call("send_entity_email", R"({"request":{"entity_type":"invoice","entity_id":1,"recipient_email":"  ","attach_pdf":false}})");
    EXPECT_FALSE(blank.ok);
    EXPECT_EQ(blank.body, "Validation error: Recipient email cannot be empty");
    // The entity type is checked before the settings are read: unconfigured
    // settings would otherwise answer a reply.
    auto reminder = send("payment_reminder", *inv.id);
    EXPECT_FALSE(reminder.ok);
    EXPECT_EQ(reminder.body, "Validation error: Entity type must be one of: invoice, estimate, credit_memo");
    // Missing settings are not an error of the call. It answers ok with success false and no log
    // id, unlike the two refusals above.
    auto unconfigured = send("invoice", *inv.id);
    ASSERT_TRUE(unconfigured.ok) << unconfigured.body;
    EXPECT_EQ(unconfigured.body,
              R"({"success":false,"message":"Email is not configured. Please configure SMTP settings first.","log_id":null})");
    // None of the three calls left a row in the log, and the draft was not issued.
    EXPECT_EQ(log_rows(), 0);
    EXPECT_EQ(invoice_text(*inv.id, "status"), "draft");
}

TEST_F(EmailSendingCommands, DraftInvoiceIsMailedIssuedPostedAndLogged) {
    mail_server();
    auto inv = invoice(InvoiceStatus::Draft);
    ::testing::internal::CaptureStderr();
    auto r = call("send_entity_email", R"({"request":{"entity_type":"invoice","entity_id":)" + std::to_string(*inv.id) +
                                           R"(,"recipient_email":"pat@customer.test","attach_pdf":true}})");
    ASSERT_TRUE(r.ok) << r.body;
    // The id is read from the table, so the reply is checked against the row really written. It
    // also serves below to tell the first send from the second.
    const std::int64_t first_log = co.scalar_int("SELECT MAX(id) FROM email_log");
    EXPECT_EQ(r.body, R"({"success":true,"message":"Email sent successfully to pat@customer.test","log_id":)" +
                          std::to_string(first_log) + "}");
    const std::string seen = last_mail();
    EXPECT_NE(seen.find("application/pdf(invoice_" + inv.invoice_number + ".pdf)"), std::string::npos) << seen;
    EXPECT_NE(seen.find("subject: Invoice " + inv.invoice_number + " from Smith & Sons\n"), std::string::npos) << seen;
    // The due date in the screens' form, in the text and in the HTML.
    EXPECT_NE(seen.find("for $105.00.\n\nDue date: Mar 31, 2099\n\nThank you for your business!\n\nSmith & Sons"),
              std::string::npos)
        << seen;
    EXPECT_NE(seen.find("<p>Due date: Mar 31, 2099</p>"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("2099-03-31"), std::string::npos) << seen;
    // The company name is escaped in the HTML, while the subject and the plain text carry the bare
    // ampersand.
    EXPECT_NE(seen.find("<p>Smith &amp; Sons</p>"), std::string::npos) << seen;

    // Mailing a draft issues it: besides the new status it gets a sent time, a journal entry and
    // its collected tax.
    EXPECT_EQ(invoice_text(*inv.id, "status"), "sent");
    EXPECT_NE(invoice_text(*inv.id, "sent_at"), "NULL");
    EXPECT_NE(invoice_text(*inv.id, "journal_entry_id"), "NULL");
    EXPECT_GT(co.scalar_int("SELECT COUNT(*) FROM sales_tax_collected WHERE invoice_id = " + std::to_string(*inv.id)),
              0);
    co.expect_receivables_identity();
    EXPECT_EQ(co.scalar_text("SELECT status || '|' || template_type || '|' || COALESCE(error_message, '-') FROM email_log"),
              "sent|invoice|-");

    // Sent again: the first sent_at stays; the history lists newest first.
    co.exec("UPDATE invoices SET sent_at = '2026-03-02 09:00:00' WHERE id = " + std::to_string(*inv.id));
    // The sent time was set to a fixed past value just above, so a resend that wrote it anew would
    // be noticed.
    ASSERT_TRUE(send("invoice", *inv.id).ok);
    EXPECT_EQ(invoice_text(*inv.id, "sent_at"), "2026-03-02 09:00:00");
    auto logs = call("get_email_logs", R"({"entityType":"invoice","entityId":)" + std::to_string(*inv.id) + "}");
    ASSERT_TRUE(logs.ok) << logs.body;
    // Compares where the two ids stand in the reply. The opening quote in the search text keeps it
    // from matching the end of a longer key such as entity_id.
    const auto newer = logs.body.find("\"id\":" + std::to_string(first_log + 1));
    const auto older = logs.body.find("\"id\":" + std::to_string(first_log));
    EXPECT_TRUE(newer != std::string::npos && older != std::string::npos && newer < older) << logs.body;
    // A document without any mails gives an empty list and not an error.
    EXPECT_EQ(call("get_email_logs", R"({"entityType":"estimate","entityId":1})").body, "[]");

    // The password reached the server and nothing else.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // Two sends, so two logins. This comes before the searches for the password, which would prove
    // little if it had never been used.
    EXPECT_EQ(server->credentials().size(), 2u);
    EXPECT_EQ(errors.find(kTestMailPassword), std::string::npos);
    EXPECT_EQ(logs.body.find(kTestMailPassword), std::string::npos);
    // The optional columns need COALESCE: one NULL would turn the whole joined text into NULL, and
    // the row would pass without being searched.
    EXPECT_EQ(co.scalar_int(std::string("SELECT COUNT(*) FROM email_log WHERE instr(recipient_email || subject || "
                                        "COALESCE(error_message, '') || COALESCE(recipient_name, ''), '") +
                            kTestMailPassword + "') > 0"),
              0);
    EXPECT_EQ(call("get_email_settings").body.find(kTestMailPassword), std::string::npos);
}

TEST_F(EmailSendingCommands, StatusAfterTheSendDependsOnTheInvoice) {
    mail_server();
    // Books closed through the invoice's date: mailed, still a draft, nothing posted.
    auto closed = invoice(InvoiceStatus::Draft);
    // Both invoices are dated 2026-03-01, inside the period closed on the next line, so they are
    // saved while the books are still open.
    auto paid = invoice(InvoiceStatus::Sent);
    ASSERT_TRUE(ledger::close_books_through(co.db(), "2026-03-15"));
    auto r = send("invoice", *closed.id);
    ASSERT_TRUE(r.ok) << r.body;
    // The mail has left by the time the invoice turns out not to be issuable, so the reply stays a
    // success and adds the reason in brackets.
    EXPECT_NE(r.body.find(R"("success":true,"message":"Email sent successfully to pat@customer.test (the invoice stays a draft: )"),
              std::string::npos)
        << r.body;
    EXPECT_EQ(invoice_text(*closed.id, "status"), "draft");
    EXPECT_EQ(invoice_text(*closed.id, "journal_entry_id"), "NULL");
    EXPECT_EQ(invoice_text(*closed.id, "sent_at"), "NULL");
    EXPECT_EQ(server->messages().size(), 1u);

    // The status is set straight in the table, without a payment. Sending a paid invoice again
    // must not set it back to sent.
    co.exec("UPDATE invoices SET status = 'paid' WHERE id = " + std::to_string(*paid.id));
    ASSERT_TRUE(send("invoice", *paid.id).ok);
    EXPECT_EQ(invoice_text(*paid.id, "status"), "paid");

    co.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date, expiry_date, status, total) VALUES "
            "('EST-9', " + std::to_string(co.customer_id) + ", '2026-03-01', '2999-01-01', 'draft', 80)");
    const auto estimate = co.scalar_int("SELECT MAX(id) FROM estimates");
    ASSERT_TRUE(send("estimate", estimate).ok);
    // The comparison gives 1 for a sent time that is set, so the text shows both the new status
    // and the stamp.
    EXPECT_EQ(co.scalar_text("SELECT status || '|' || (sent_at IS NOT NULL) FROM estimates"), "sent|1");
    const std::string seen = last_mail();
    EXPECT_NE(seen.find("subject: Estimate EST-9 from Smith & Sons"), std::string::npos) << seen;
    // The greeting does not use the recipient name "Pat" that send() passes.
    EXPECT_NE(seen.find("Dear Acme Supply,"), std::string::npos) << seen;
    EXPECT_NE(seen.find("for $80.00.\n\nValid until: Jan 1, 2999"), std::string::npos) << seen;
}

TEST_F(EmailSendingCommands, RefusedRecipientIsAFailedReplyAndAFailedLogRow) {
    // The true makes the server refuse the recipient, so the failure comes from the mail exchange
    // and not from a check made beforehand.
    mail_server(SmtpMode::StartTls, true);
    auto inv = invoice(InvoiceStatus::Draft);
    auto r = send("invoice", *inv.id);
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_NE(r.body.find(R"({"success":false,"message":"Failed to send email: )"), std::string::npos) << r.body;
    // Said once, in words: no kind prefix and no second lead.
    EXPECT_EQ(r.body.find("Validation error"), std::string::npos) << r.body;
    // The inner find gives the first place of the lead and the outer one searches on from just
    // behind it, so finding nothing means that it is said once.
    EXPECT_EQ(r.body.find("Failed to send email: ", r.body.find("Failed to send email: ") + 1), std::string::npos)
        << r.body;
    // A failed send is logged too, and its reply names that row.
    EXPECT_NE(r.body.find("\"log_id\":" + std::to_string(co.scalar_int("SELECT MAX(id) FROM email_log"))),
              std::string::npos);
    // The first 22 characters are exactly the lead "Failed to send email: ". What follows is the
    // text of the failure itself and is left out of the comparison.
    EXPECT_EQ(co.scalar_text("SELECT status || '|' || substr(error_message, 1, 22) FROM email_log"),
              "failed|Failed to send email: ");
    EXPECT_EQ(invoice_text(*inv.id, "status"), "draft");
}

TEST_F(EmailSendingCommands, ALogRowThatCannotBeWrittenNeverTurnsASentMailIntoAFailure) {
    mail_server();
    auto inv = invoice(InvoiceStatus::Draft);
    // The trigger aborts inserts into the log and touches nothing else, so the mail and the
    // issuing of the invoice can still succeed.
    co.exec("CREATE TRIGGER qv_test_no_log BEFORE INSERT ON email_log BEGIN SELECT RAISE(ABORT, 'log is full'); END");
    ::testing::internal::CaptureStderr();
    auto r = send("invoice", *inv.id);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.ok) << r.body;
    // The raw strings carry the delimiter x because the reply holds a closing bracket followed by
    // a quote, which would end a plain raw string too early.
    EXPECT_EQ(r.body, R"x({"success":true,"message":"Email sent successfully to pat@customer.test (it could not be )x"
                      R"x(recorded in the e-mail log: Database error: log is full)","log_id":null})x");
    EXPECT_NE(errors.find("log is full"), std::string::npos) << errors;
    // The mail went out once and the invoice was issued, although the log row is missing.
    EXPECT_EQ(server->messages().size(), 1u);
    EXPECT_EQ(invoice_text(*inv.id, "status"), "sent");

    // A failed send that cannot be logged is refused: the user must know.
    co.exec("UPDATE email_settings SET smtp_username = NULL");
    // Without a user name the send fails, and the trigger still blocks the log. The call is now
    // refused with the general text about the books instead of answering with success false.
    auto failed = send("invoice", *inv.id);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.body, db::kBooksFaultText);
}

TEST_F(EmailSendingCommands, PayOnlineLinkAppearsOnce) {
    mail_server();
    // The price is the total without its tax: 120 / 1.05 is about 114.29, and 5 percent on top
    // brings it back to 120, the amount of the payment link.
    auto inv = invoice(InvoiceStatus::Sent, 120 / 1.05);
    const std::string url = "https://pay.example.test/l/abc?prefilled=1";
    co.exec("INSERT INTO invoice_payment_links (invoice_id, link_url, amount, currency, status) VALUES (" +
            std::to_string(*inv.id) + ", '" + url + "', 120, 'usd', 'active')");
    // Counts how often a text occurs, searching on from one character behind the last hit.
    auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    ASSERT_TRUE(send("invoice", *inv.id).ok);
    std::string seen = last_mail();
    // The plain text has the link as well, so the count is made on the HTML part alone.
    const std::string html = seen.substr(seen.find("html: "));
    EXPECT_EQ(count(html, "https://pay.example.test/l/abc"), 1u) << seen;
    // The standard body already holds the link, so the button is not added to it.
    EXPECT_EQ(count(html, "Pay this invoice online"), 0u) << seen;
    EXPECT_NE(seen.find("Pay online: " + url), std::string::npos) << seen;

    // A body of the user's own without the link gets the button; with no text
    // body of its own, the plain part is the fallback line.
    ASSERT_TRUE(send("invoice", *inv.id, R"("subject":"Yours","body_html":"<p>Custom</p>",)").ok);
    seen = last_mail();
    EXPECT_NE(seen.find("subject: Yours\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("text: Please view this email in an HTML-capable client.\n"), std::string::npos) << seen;
    // The button's block is put behind the user's own body, which stays unchanged.
    EXPECT_NE(seen.find("html: <p>Custom</p><div style=\"margin:24px 0;text-align:center;\">"), std::string::npos)
        << seen;
    // Inside the attribute the equals sign of the address is written as a character reference, so
    // the expected text differs from url.
    EXPECT_NE(seen.find("href=\"https://pay.example.test/l/abc?prefilled&#x3D;1\""), std::string::npos) << seen;

    // A text body of the user's own takes the place of the fallback line.
    ASSERT_TRUE(send("invoice", *inv.id, R"("body_html":"<p>Custom</p>","body_text":"Mine",)").ok);
    EXPECT_NE(last_mail().find("text: Mine\n"), std::string::npos);
}

TEST_F(EmailSendingCommands, CreditMemoRemainingAndReminderDueWording) {
    mail_server();
    struct Credit {
        double refunded;
        const char* expected;  // nullptr: no remaining line
    };
    // What remains is the amount less what was applied and refunded: 100 - 60 - 40 = 0 gives no
    // line, and 100 - 60 - 30 = 10 gives the line with $10.00.
    const Credit credits[] = {{40, nullptr}, {30, "$10.00 of it is still available against your next invoice."}};
    int n = 0;
    for (const auto& c : credits) {
        co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, "
                "refunded_amount, status) VALUES ('CM-" + std::to_string(++n) + "', " + std::to_string(co.customer_id) +
                ", '2026-03-05', 100, 60, " + std::to_string(c.refunded) + ", 'open')");
        auto r = send("credit_memo", co.scalar_int("SELECT MAX(id) FROM customer_credits"));
        ASSERT_TRUE(r.ok) << r.body;
        const std::string seen = last_mail();
        EXPECT_NE(seen.find("credit memo CM-" + std::to_string(n) + " for $100.00, dated Mar 5, 2026."),
                  std::string::npos)
            << seen;
        // Checks both directions: the line must be there when something remains and must be
        // missing when nothing does.
        EXPECT_EQ(seen.find("still available") != std::string::npos, c.expected != nullptr) << seen;
        if (c.expected) {
            EXPECT_NE(seen.find(c.expected), std::string::npos) << seen;
        }
    }

    const std::string today = dates::local_today();
    // Yesterday and today lie on either side of the limit: an invoice due today is not yet
    // overdue. Both are worked out from the current date so that the test holds on any day.
    const std::string yesterday = dates::format_civil_date(*dates::add_days(*dates::parse_civil_date(today), -1));
    auto settings = repo_settings();
    for (const auto& [due, wording] : {std::pair{yesterday, std::string("is overdue.")},
                                       std::pair{today, "is due on " + util::format_display_date(today) + "."}}) {
        auto inv = invoice(InvoiceStatus::Sent, 100, due);
        models::SendEmailRequest req;
        req.entity_type = "payment_reminder";
        req.entity_id = *inv.id;
        req.recipient_email = "pat@customer.test";
        // The sender is called directly because send_entity_email refuses the type
        // payment_reminder, as the first test shows.
        auto r = email::reminder_email_sender({&co.db(), settings}, req);
        ASSERT_TRUE(r && r->success) << (r ? r->message : format_app_error(r.error()));
        const std::string seen = last_mail();
        EXPECT_NE(seen.find(wording), std::string::npos) << due << "\n" << seen;
        // Both invoices are saved as sent, and the one due yesterday ends up overdue. The dates
        // are in year-month-day form, so comparing them as text gives their order in time.
        EXPECT_EQ(invoice_text(*inv.id, "status"), due < today ? "overdue" : "sent");
    }
}

TEST_F(EmailSendingCommands, TestMessage) {
    auto blank = call("test_email_settings", R"({"request":{"recipient_email":"  "}})");
    EXPECT_FALSE(blank.ok);
    EXPECT_EQ(blank.body, "Validation error: Recipient email cannot be empty");
    // As with documents, a blank recipient is refused, while missing settings give an ok reply
    // with success false and the reason.
    auto no_host = call("test_email_settings", R"({"request":{"recipient_email":"pat@customer.test"}})");
    ASSERT_TRUE(no_host.ok) << no_host.body;
    EXPECT_EQ(no_host.body,
              R"({"success":false,"message":"Failed to send test email: SMTP host not configured","log_id":null})");

    // Here the connection is encrypted from its start instead of being upgraded by STARTTLS, and
    // over_tls below confirms that the message came in that way.
    mail_server(SmtpMode::ImplicitTls);
    auto sent = call("test_email_settings", R"({"request":{"recipient_email":"pat@customer.test"}})");
    ASSERT_TRUE(sent.ok) << sent.body;
    EXPECT_EQ(sent.body,
              R"({"success":true,"message":"Test email sent successfully to pat@customer.test","log_id":null})");
    const std::string seen = last_mail();
    EXPECT_NE(seen.find("subject: Test Email from Smith & Sons\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("text: Test Email\n\nThis is a test email from Smith & Sons.\n\nIf you received"),
              std::string::npos)
        << seen;
    EXPECT_TRUE(server->messages().back().over_tls);
    // Test messages are not kept in the log, whether they fail or succeed, which is why both
    // replies have a null log_id.
    EXPECT_EQ(log_rows(), 0);
}

}  // namespace
}  // namespace qv::test
