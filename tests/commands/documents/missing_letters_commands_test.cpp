// Every check print, the giving batch, a printed paycheck's stored copy and
// every document e-mail, through the real dispatch, name the letters no
// installed font can draw, as the other document commands do: a name with a
// private-use letter (no font has one) is answered with that letter, a Thai
// name (Noto Sans Thai is installed) with none. An e-mail goes either way.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "services/documents/pdf_faces.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/sales_receipts.hpp"
#include "support/dispatch_call.hpp"
#include "support/fake_smtp_server.hpp"
#include "support/invoice_company.hpp"
#include "support/payables_company.hpp"
#include "support/preview_env.hpp"
#include "support/receipt_books.hpp"
#include "support/register_books.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {
namespace {

constexpr const char* kPrivateLetter = "\xEE\x80\x80";  // U+E000
constexpr const char* kUndrawable = "Acme \xEE\x80\x80 Ltd";
constexpr const char* kThaiName = "\xE0\xB8\x9A\xE0\xB8\xA3\xE0\xB8\xB4\xE0\xB8\xA9\xE0\xB8\xB1\xE0\xB8\x97 Siam";

// Makes a quoted SQL literal by doubling single quotes: O'Neil becomes 'O''Neil'.
std::string sql_text(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// One document command: `make(name)` gives the party its name, makes the
// document and answers the command's reply body.
struct LetteredCommand {
    // Used in failure messages only; make calls the command itself.
    const char* command;
    // Some entries ignore the name and work on what the entry before them left in the books, so
    // the order of a table of these matters.
    std::function<std::string(const std::string&)> make;
};

class LetteredCommands : public PaycheckCompanyTest {
protected:
    TempDir dir;
    std::string file(const char* name) const { return (dir / name).string(); }
    // Takes the state as an argument because one test uses several companies. A refused command is
    // recorded as a failure, yet its body is still returned, so the rest of the table runs.
    static std::string answered(lib::AppState& state, const std::string& name, const std::string& args) {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_TRUE(r.ok) << name << " " << args << ": " << r.body;
        return r.body;
    }
};

// Four companies stand behind the table, each with its own state: payables, register, giving and
// the fixture's payroll company. An entry must pass the state whose books it has just changed.
TEST_F(LetteredCommands, EveryCheckTheGivingBatchAndAStoredPaycheckNameTheLettersNoFontHas) {
    if (!documents::pdf_faces_embedded()) GTEST_SKIP() << "Liberation Sans is not installed";
    PayablesCompany payables;
    lib::AppState payables_state;
    payables_state.database = payables.shared();
    RegisterBooks reg;
    lib::AppState reg_state;
    reg_state.database = reg.shared();
    ReceiptBooks giving;
    lib::AppState giving_state;
    giving_state.database = giving.company.shared();
    lib::AppState pay_state;
    pay_state.database = company.shared();
    PreviewEnv previews(dir.path().string());

    // One pay run serves both passes and the three paycheck entries, so the preview and the save
    // find what the print kept.
    const auto run = run_on("2026-03-06");
    // Left without its closing brace so that an entry can either close it or add a filePath first.
    const std::string paycheck = "{\"payRunId\":" + std::to_string(run) + ",\"employeeId\":" + std::to_string(ann);
    // Shared by the entries and never set back, so bill and check numbers do not repeat. The first
    // pass uses bill B-1 with check 701, then checks 502 and 903; the second uses B-4 with 704,
    // then 505 and 906.
    int made = 0;
    const LetteredCommand commands[] = {
        {"save_check_pdf",
         [&](const std::string& name) {
             // The payee travels in the arguments and not through the books, so json::write quotes
             // and escapes it.
             return answered(payables_state, "save_check_pdf",
                             "{\"payee\":" + json::write(json::Value(name)) +
                                 ",\"amount\":12.5,\"date\":\"2026-03-05\",\"memo\":\"\",\"checkNumber\":\"7\","
                                 "\"filePath\":\"" + file("check.pdf") + "\"}");
         }},
        {"save_check_alignment_test_pdf",
         [&](const std::string& name) {
             // This command is given no payee, so the company's own name has to carry the letter.
             payables.exec("UPDATE company_settings SET company_name = " + sql_text(name) + " WHERE id = 1");
             const auto body = answered(payables_state, "save_check_alignment_test_pdf",
                                        "{\"filePath\":\"" + file("test.pdf") + "\"}");
             // Put back at once, because the vendor checks below come from the same company and
             // must get their letter from the vendor alone.
             payables.exec("UPDATE company_settings SET company_name = 'Payer Co' WHERE id = 1");
             return body;
         }},
        {"save_vendor_checks_pdf",
         [&](const std::string& name) {
             payables.exec("UPDATE vendors SET company_name = " + sql_text(name) + " WHERE id = " +
                           std::to_string(payables.acme));
             // A new bill in each pass, since 60 of the 100 is paid on it right away and the check
             // is printed from that payment.
             const auto bill = std::to_string(payables.open_bill(payables.acme, "B-" + std::to_string(++made), 100.0));
             answered(payables_state, "pay_bills",
                      R"({"request":{"payment_date":"2026-03-05","bank_account_id":)" + std::to_string(payables.bank) +
                          R"(,"first_check_number":")" + std::to_string(700 + made) + R"(","bills":[[)" + bill +
                          ",60]]}}");
             // The highest id is the payment that pay_bills has just made.
             const auto payment = std::to_string(payables.scalar_int("SELECT MAX(id) FROM vendor_payments"));
             return answered(payables_state, "save_vendor_checks_pdf",
                             "{\"ids\":[" + payment + "],\"filePath\":\"" + file("vendor.pdf") + "\"}");
         }},
        {"print_register_checks",
         [&](const std::string& name) {
             // The payee is stored with the register entry, so each pass creates a new check
             // instead of renaming an old one.
             auto e = reg.entry("check", 42.5, reg.rent, "2026-03-05");
             e.payee = name;
             e.to_print = true;
             const auto check = std::to_string(reg.create(e));
             return answered(reg_state, "print_register_checks",
                             "{\"request\":{\"bank_account_id\":" + std::to_string(reg.bank_a) +
                                 ",\"journal_entry_ids\":[" + check + "],\"first_number\":\"" +
                                 std::to_string(500 + ++made) + "\"},\"filePath\":\"" + file("register.pdf") + "\"}");
         }},
        {"print_paychecks",
         [&](const std::string& name) {
             // The whole name goes into first_name and last_name is emptied, so nothing else is
             // part of the employee's name.
             company.exec("UPDATE employees SET first_name = " + sql_text(name) + ", last_name = '' WHERE id = " +
                          std::to_string(ann));
             // The same paycheck is printed once in each pass, first as 903 and then as 906, which
             // is why renumber is set.
             return answered(pay_state, "print_paychecks",
                             "{\"request\":{\"pay_run_id\":" + std::to_string(run) + ",\"bank_account_id\":" +
                                 std::to_string(bank) + ",\"first_check_number\":\"" + std::to_string(900 + ++made) +
                                 "\",\"employee_ids\":[" + std::to_string(ann) + "],\"renumber\":true},"
                                 "\"filePath\":\"" + file("paychecks.pdf") + "\"}");
         }},
        // The copy kept by that print, shown and saved again once the name
        // changed: it names the letters the paper was printed without.
        {"preview_paycheck_pdf",
         [&](const std::string&) {
             // With the employee now called Ann Lee, a missing letter in the reply can come only
             // from the kept copy. In the second pass that copy is the print made with the Thai
             // name, so no letter may be named.
             company.exec("UPDATE employees SET first_name = 'Ann', last_name = 'Lee' WHERE id = " + std::to_string(ann));
             return answered(pay_state, "preview_paycheck_pdf", paycheck + "}");
         }},
        {"save_paycheck_pdf",
         [&](const std::string&) {
             // Relies on the rename by the preview entry above, so this also reads the kept copy
             // and not the current name.
             return answered(pay_state, "save_paycheck_pdf", paycheck + ",\"filePath\":\"" + file("copy.pdf") + "\"}");
         }},
        {"save_giving_batch_pdf",
         [&](const std::string& name) {
             giving.company.exec("UPDATE customers SET company_name = " + sql_text(name) + " WHERE id = " +
                                 std::to_string(giving.acme));
             // The remainder keeps the day between 1 and 8, so the "0" in front always gives a
             // valid date. The counter is 3 and then 6 here, which makes the 4th and the 7th of
             // May.
             auto r = giving.receipt("2026-05-0" + std::to_string(1 + made % 8));
             r.amount = 25;
             r.income_account_id = giving.company.account("4200");
             // The gift is created through the service directly; only the batch command is under
             // test here.
             EXPECT_TRUE(sales::create_receipt(giving.company.db(), r));
             return answered(giving_state, "save_giving_batch_pdf",
                             R"({"startDate":"2026-01-01","endDate":"2026-12-31","filePath":")" + file("giving.pdf") +
                                 "\"}");
         }},
        {"preview_giving_batch_pdf",
         [&](const std::string&) {
             // Sets up nothing: the customer's name and the gift come from the save entry just
             // above.
             return answered(giving_state, "preview_giving_batch_pdf",
                             R"({"startDate":"2026-01-01","endDate":"2026-12-31"})");
         }},
    };
    // The closing quote is part of the search, so the reply must list this one letter and nothing
    // after it.
    const std::string named = std::string("\"missing_letters\":\"") + kPrivateLetter + "\"";
    // The name with the missing letter goes first, so the second pass also shows that nothing of
    // the earlier answer sticks to the same books.
    for (const auto& [name, lacking] : std::vector<std::pair<std::string, bool>>{{kUndrawable, true}, {kThaiName, false}}) {
        for (const auto& c : commands) {
            const std::string body = c.make(name);
            if (lacking) {
                EXPECT_NE(body.find(named), std::string::npos) << c.command << " of " << name << ": " << body;
            } else {
                // Looks for the key with the opening quote of a text value, so a reply that has
                // the key with null would still pass.
                EXPECT_EQ(body.find("\"missing_letters\":\""), std::string::npos) << c.command << " of " << name << ": " << body;
            }
        }
    }
}

// Points a company's mail at `server` (plain SMTP on 127.0.0.1).
template <class Books>
void mail_to(Books& books, const FakeSmtpServer& server) {
    // A template because the sales and payroll companies need only share exec. Encryption is
    // "none" to match a server started in plain mode, and the port is the one that server reports.
    books.exec("UPDATE email_settings SET smtp_host = '127.0.0.1', smtp_port = " + std::to_string(server.port()) +
               ", smtp_username = 'mailer', smtp_password = 'pw', smtp_encryption = 'none', from_email = "
               "'books@acme.test', from_name = 'Acme', is_configured = 1 WHERE id = 1");
}

TEST_F(LetteredCommands, EveryDocumentEmailSaysWhichLettersItsAttachmentLacksAndIsSentAsBefore) {
    if (!documents::pdf_faces_embedded()) GTEST_SKIP() << "Liberation Sans is not installed";
    // Both companies send to this one server, so a single message count covers every command in
    // the table.
    FakeSmtpServer server(SmtpServerOptions{SmtpMode::Plain, nullptr, false});
    InvoiceCompany sales;
    lib::AppState sales_state;
    sales_state.database = sales.shared();
    mail_to(sales, server);
    mail_to(company, server);
    lib::AppState pay_state;
    pay_state.database = company.shared();
    const auto customer = std::to_string(sales.customer_id);
    // Gives the customer the same address that the entity requests name as their recipient; the
    // statement and gift commands are passed no address.
    sales.exec("UPDATE customers SET email = 'pat@customer.test' WHERE id = " + customer);
    // A pledge to the contributions account, half paid: an invoice, a statement and a gift.
    sales.exec("UPDATE accounts SET name = 'Contributions' WHERE account_number = '4000'");
    auto invoice = sales::save_new_invoice(sales.db(), sales.record(models::InvoiceStatus::Sent,
                                                                    {InvoiceCompany::item("Work", 1, 200)},
                                                                    "2026-03-01", "2026-03-31"));
    ASSERT_TRUE(invoice) << format_app_error(invoice.error());
    // Runs after the invoice is saved because the payment needs its id. The far-off expiry date
    // keeps the estimate from lapsing, whatever day the test runs.
    sales.exec("INSERT INTO payments (invoice_id, payment_date, amount, payment_method) VALUES (" +
               std::to_string(*invoice->id) + ", '2026-03-10', 50, 'check');"
               "INSERT INTO estimates (estimate_number, customer_id, estimate_date, expiry_date, status, total) VALUES "
               "('EST-9', " + customer + ", '2026-03-01', '2999-01-01', 'draft', 80);"
               "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, status) VALUES "
               "('CM-1', " + customer + ", '2026-03-05', 40, 'open')");
    // Builds the request for the three kinds of document that share one command; only the type and
    // the id differ.
    const auto entity = [&](const char* type, std::int64_t id) {
        return std::string("{\"request\":{\"entity_type\":\"") + type + "\",\"entity_id\":" + std::to_string(id) +
               ",\"recipient_email\":\"pat@customer.test\",\"attach_pdf\":true}}";
    };
    // A piece of an object without braces, to be joined with other members. The invoice, the
    // payment and the credit all fall within this month.
    const std::string period = R"("startDate":"2026-03-01","endDate":"2026-03-31")";
    const std::string stub =
        "{\"payRunId\":" + std::to_string(run_on("2026-03-06")) + ",\"employeeId\":" + std::to_string(ann) + "}";
    company.exec("UPDATE employees SET email = 'ann@example.test' WHERE id = " + std::to_string(ann));
    // The arguments are built once, with the ids as they are now. The loop changes only names, so
    // both passes send the same documents.
    const std::pair<const char*, std::string> sends[] = {
        {"send_entity_email", entity("invoice", *invoice->id)},
        {"send_entity_email", entity("estimate", sales.scalar_int("SELECT MAX(id) FROM estimates"))},
        {"send_entity_email", entity("credit_memo", sales.scalar_int("SELECT MAX(id) FROM customer_credits"))},
        {"email_customer_statement", "{\"customerId\":" + customer + "," + period + "}"},
        {"email_customer_statements", "{\"customerIds\":[" + customer + "]," + period + "}"},
        {"email_giving_statement", "{\"customerId\":" + customer + "," + period + "}"},
        {"email_giving_statements", "{" + period + "}"},
        {"email_gift_receipt",
         "{\"sourceType\":\"payment\",\"sourceId\":" + std::to_string(sales.scalar_int("SELECT MAX(id) FROM payments")) +
             "}"},
        {"email_pay_stub", stub},
    };
    const std::string named = std::string("\"missing_letters\":\"") + kPrivateLetter + "\"";
    for (const auto& [name, lacking] : std::vector<std::pair<std::string, bool>>{{kUndrawable, true}, {kThaiName, false}}) {
        // Both parties are renamed before the sends, because the table mixes customer documents
        // with a pay stub.
        sales.exec("UPDATE customers SET company_name = " + sql_text(name) + " WHERE id = " + customer);
        company.exec("UPDATE employees SET first_name = " + sql_text(name) + ", last_name = '' WHERE id = " +
                     std::to_string(ann));
        for (const auto& [command, args] : sends) {
            // Taken before each send, so the check below asks for exactly one new message, also
            // from the commands that take several customers or none.
            const auto mailed = server.messages().size();
            // Turned into a std::string because comparing two char pointers would compare
            // addresses. Only the pay stub belongs to the payroll company.
            const std::string body =
                answered(std::string(command) == "email_pay_stub" ? pay_state : sales_state, command, args);
            EXPECT_EQ(server.messages().size(), mailed + 1) << command << ": " << body;
            // A reply can be ok and still report a failed delivery in its body, so both ways of
            // saying so are ruled out.
            EXPECT_EQ(body.find("\"sent\":false"), std::string::npos) << command << ": " << body;
            EXPECT_EQ(body.find("\"success\":false"), std::string::npos) << command << ": " << body;
            if (lacking) {
                EXPECT_NE(body.find(named), std::string::npos) << command << " of " << name << ": " << body;
            } else {
                // Stricter than the check in the table of prints: the key itself must be absent,
                // not just without a text.
                EXPECT_EQ(body.find("missing_letters"), std::string::npos) << command << " of " << name << ": " << body;
            }
        }
    }
}

}  // namespace
}  // namespace qv::test
