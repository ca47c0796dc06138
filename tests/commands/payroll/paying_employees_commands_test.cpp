// Paying employees through the dispatch: the direct-deposit commands, printed
// paychecks and their pages, the pay statement (pages looked at) and its
// e-mail to a local SMTP server.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "lib/app_state.hpp"
#include "services/email/smtp_sender.hpp"
#include "services/payroll_tax/direct_deposit_company.hpp"
#include "support/dispatch_call.hpp"
#include "support/fake_smtp_server.hpp"
#include "support/pdf_pages.hpp"
#include "util/money_text.hpp"

namespace {

using namespace qv;

// Runs the payroll commands through the dispatch against the company database that the base
// fixture fills. Tests mix three routes to the same data: dispatched commands, direct SQL through
// company, and the base fixture's helpers.
class PayingEmployeesCommands : public test::DirectDepositCompanyTest {
protected:
    lib::AppState state;
    test::TempDir dir;

    // The base set-up runs first because it prepares the company. Sharing that database with state
    // lets a command see rows the test wrote by SQL, and the test see what the command stored.
    void SetUp() override {
        DirectDepositCompanyTest::SetUp();
        state.database = company.shared();
    }
    // An unexpected refusal is recorded with its text but does not stop the test, so the body that
    // comes back may then be an error message. Code that cuts pieces out of it relies on the call
    // having succeeded.
    std::string ok(std::string_view name, const std::string& args) {
        auto r = test::dispatch_and_wait(state, name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    // The counterpart of ok: the call must fail, and the error text comes back so that the caller
    // can compare the exact wording.
    std::string refused(std::string_view name, const std::string& args) {
        auto r = test::dispatch_and_wait(state, name, args);
        EXPECT_FALSE(r.ok) << name << " answered " << r.body;
        return r.body;
    }
    // Yields two JSON members without braces, so callers can add further members such as filePath
    // before closing the object.
    static std::string ids(std::int64_t run, std::int64_t employee) {
        return "\"payRunId\":" + std::to_string(run) + ",\"employeeId\":" + std::to_string(employee);
    }
    // Turns a reply such as [37,80] into bytes. Reading starts after the bracket at index 1; the
    // comma at 3 ends "37" and moves i to 4, and the bracket at 6 ends "80" and stops the loop. An
    // empty array [] gives no bytes. The text must be a closed array of plain numbers from 0 to
    // 255 without blanks.
    std::vector<std::uint8_t> bytes_of(const std::string& json_array) {
        std::vector<std::uint8_t> out;
        std::size_t i = 1;
        while (i < json_array.size() && json_array[i] != ']') {
            std::size_t end = json_array.find_first_of(",]", i);
            out.push_back(static_cast<std::uint8_t>(std::stoi(json_array.substr(i, end - i))));
            i = json_array[end] == ',' ? end + 1 : end;
        }
        return out;
    }
    // The command answers with the PDF as a JSON array of numbers, so the reply is turned back
    // into bytes before the PDF reader can open it.
    test::PdfRead stub(std::int64_t run, std::int64_t employee, const std::string& save_as) {
        return test::read_pdf(bytes_of(ok("generate_pay_stub_pdf", "{" + ids(run, employee) + "}")), save_as);
    }
};

TEST_F(PayingEmployeesCommands, DirectDepositCommands) {
    const auto run = run_on("2026-03-06");
    const std::string path = (dir / "ACH-1.txt").string();
    // Ann is listed twice and an unknown member "extra" is added. The file must still be made,
    // with an entry_count of 1, so the repeated id may not pay her twice.
    const std::string request = "{\"pay_run_id\":" + std::to_string(run) + ",\"bank_account_id\":" +
                                std::to_string(bank) + ",\"employee_ids\":[" + std::to_string(ann) + "," +
                                std::to_string(ann) + "],\"effective_date\":\"2026-03-06\",\"extra\":1}";
    // The request is wrong in more ways than one, with an empty employee list and a date of "x",
    // yet the answer has to name the absent field.
    EXPECT_NE(refused("create_direct_deposit_file",
                      "{\"request\":{\"pay_run_id\":1,\"employee_ids\":[],\"effective_date\":\"x\"},\"filePath\":\"" +
                          path + "\"}")
                  .find("missing field `bank_account_id`"),
              std::string::npos);
    const std::string made = ok("create_direct_deposit_file", "{\"request\":" + request + ",\"filePath\":\"" + path + "\"}");
    // The exact prefix matters further down: file_id is cut from the reply starting at character
    // 6.
    EXPECT_EQ(made.substr(0, 6), "{\"id\":");
    EXPECT_NE(made.find(",\"kind\":\"payroll\",\"file_name\":\"" + path + "\",\"effective_date\":\"2026-03-06\","
                        "\"entry_count\":1,"),
              std::string::npos)
        << made;
    EXPECT_TRUE(test::check_nacha(read_file(path)).problems.empty());
    // With the file on record, Ann's payment has to show as in_file, which tells the user that it
    // already sits in a file.
    const std::string preview = ok("get_direct_deposit_preview", "{\"payRunId\":" + std::to_string(run) + "}");
    EXPECT_NE(preview.find("\"status\":\"in_file\",\"file_id\":"), std::string::npos) << preview;
    EXPECT_NE(preview.find("\"settings_complete\":true,\"lines\":[{\"employee_id\":"), std::string::npos);
    EXPECT_EQ(refused("get_direct_deposit_preview", "{\"payRunId\":999}"), "Not found: Pay run 999 not found");

    const std::string prenote = ok("create_prenote_file", "{\"employeeIds\":[" + std::to_string(bob) +
                                                              "],\"effectiveDate\":\"2026-03-09\",\"filePath\":\"" +
                                                              (dir / "p.txt").string() + "\"}");
    EXPECT_NE(prenote.find("\"kind\":\"prenote\""), std::string::npos);
    const std::string prenotes = ok("get_prenote_files", "{}");
    // The payroll file made above still exists at this point, so its absence proves that the list
    // is filtered by kind.
    EXPECT_EQ(prenotes.find("payroll"), std::string::npos);
    EXPECT_NE(prenotes.find("\"effective_date\":\"2026-03-09\""), std::string::npos);
    const std::string employees = ok("get_direct_deposit_employees", "{}");
    // The prenote date is compared up to its first two digits, so the check does not depend on the
    // exact day recorded for Bob.
    EXPECT_NE(employees.find("\"employee_name\":\"Bob Stone\",\"account_type\":\"checking\",\"account_last_four\":"
                             "\"0111\",\"prenote_date\":\"20"),
              std::string::npos)
        << employees;

    const std::string file_id = made.substr(6, made.find(',') - 6);
    // The id from the first reply is used twice. The first delete answers null, and the second
    // finds nothing and is refused by name.
    EXPECT_EQ(ok("delete_direct_deposit_file", "{\"fileId\":" + file_id + "}"), "null");
    EXPECT_EQ(refused("delete_direct_deposit_file", "{\"fileId\":" + file_id + "}"),
              "Not found: That direct deposit file no longer exists.");
    EXPECT_EQ(ok("clear_employee_bank_details", "{\"employeeId\":" + std::to_string(ann) + "}"), "null");
    // Clearing is not refused for an unknown employee: id 99999 gets the same null as Ann, unlike
    // the delete above, which reports a missing file.
    EXPECT_EQ(ok("clear_employee_bank_details", "{\"employeeId\":99999}"), "null");
    EXPECT_EQ(ok("get_direct_deposit_employees", "{}").find("Ann Lee"), std::string::npos);
    // No paycheck has been printed from this bank account yet, so there is no number to continue
    // from and the answer is null.
    EXPECT_EQ(ok("get_next_check_number", "{\"bankAccountId\":" + std::to_string(bank) + "}"), "null");
}

TEST_F(PayingEmployeesCommands, PrintedPaychecksAndTheirPages) {
    // Ann gets a full address and Bob a postal code alone, so the pages cover both a complete
    // address block and one with most of its parts blank.
    company.exec("UPDATE employees SET address_line1 = '12 Elm St', city = 'Springfield', state = 'IL', "
                 "postal_code = '62701' WHERE id = " + std::to_string(ann));
    company.exec("UPDATE employees SET postal_code = '60601' WHERE id = " + std::to_string(bob));
    const auto run = run_on("2026-03-06");
    const std::string path = (dir / "Paychecks.pdf").string();
    // The outer object is left open on purpose: one call adds recordPrinted before closing it, the
    // other closes it at once. Bob stands before Ann in the list, and that order decides both the
    // numbers and the pages: Bob gets 0098 on the first page, Ann 0099 on the second.
    const std::string request = "{\"request\":{\"pay_run_id\":" + std::to_string(run) + ",\"bank_account_id\":" +
                                std::to_string(bank) + ",\"first_check_number\":\"0098\",\"employee_ids\":[" +
                                std::to_string(bob) + "," + std::to_string(ann) + "]},\"filePath\":\"" + path + "\"";
    // For a printer: the file first, with the numbers it will have, and nothing recorded until it printed.
    const std::string unrecorded = ok("print_paychecks", request + ",\"recordPrinted\":false}");
    EXPECT_NE(unrecorded.find("\"check_number\":\"0098\""), std::string::npos) << unrecorded;
    EXPECT_TRUE(std::filesystem::exists(path));
    // Still null after the first call, which shows that the unrecorded print used up no numbers.
    EXPECT_EQ(ok("get_next_check_number", "{\"bankAccountId\":" + std::to_string(bank) + "}"), "null");
    const std::string printed = ok("print_paychecks", request + "}");
    // Both calls must give the same reply, or the numbers on the paper would differ from the ones
    // recorded afterwards.
    EXPECT_EQ(printed, unrecorded);
    EXPECT_NE(printed.find("\"employee_name\":\"Bob Stone\",\"check_number\":\"0098\""), std::string::npos) << printed;
    // Two paychecks starting at 0098 use 0098 and 0099, so 0100 is next. It is text, not a number,
    // which keeps the leading zero.
    EXPECT_EQ(ok("get_next_check_number", "{\"bankAccountId\":" + std::to_string(bank) + "}"), "\"0100\"");

    const auto file = read_file(path);
    const auto pages = test::read_pdf(std::vector<std::uint8_t>(file.begin(), file.end()), "paychecks");
    // These two checks are ASSERTs because the lines below index pages[0] and pages[1]; going on
    // with fewer pages would read past the end.
    ASSERT_TRUE(pages.ok);
    ASSERT_EQ(pages.pages.size(), 2u);
    // US Letter is 8.5 by 11 inches, which is 215.9 by 279.4 mm. Half a millimetre is allowed for
    // rounding in the page size.
    EXPECT_NEAR(pages.pages[0].width_mm, 215.9, 0.5);
    EXPECT_NEAR(pages.pages[0].height_mm, 279.4, 0.5);
    EXPECT_TRUE(pages.pages[0].has("Bob Stone"));
    EXPECT_TRUE(pages.pages[1].has("12 Elm St"));
    EXPECT_TRUE(pages.pages[1].has("Springfield, IL 62701"));
    EXPECT_TRUE(pages.pages[0].has("60601"));
    EXPECT_TRUE(pages.pages[0].has("03/06/2026"));
    for (const auto& p : pages.pages) {
        // Counts the stubs by their heading. Each search starts one character after the last hit,
        // since starting at the hit itself would find it again without end. Two stubs are expected
        // on every page.
        std::size_t stubs = 0;
        for (std::size_t at = p.text.find("TAXES & DEDUCTIONS"); at != std::string::npos;
             at = p.text.find("TAXES & DEDUCTIONS", at + 1))
            ++stubs;
        EXPECT_EQ(stubs, 2u);
        EXPECT_TRUE(p.has("Pay date Mar 6, 2026")) << p.text;
        EXPECT_TRUE(p.has("Period Mar 6, 2026 to Mar 6, 2026")) << p.text;
    }
    // Each printed paycheck keeps a one-page copy; the saved copy is that one.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM paycheck_copies"), 2);
    const std::string one = (dir / "Paycheck-0099.pdf").string();
    // Ann was second in the request, so her saved copy must hold a single page with number 0099,
    // not the whole print job.
    EXPECT_EQ(ok("save_paycheck_pdf", "{" + ids(run, ann) + ",\"filePath\":\"" + one + "\"}"), "null");
    const auto saved = read_file(one);
    const auto single = test::read_pdf(std::vector<std::uint8_t>(saved.begin(), saved.end()));
    ASSERT_EQ(single.pages.size(), 1u);
    EXPECT_TRUE(single.pages[0].has("Check No. 0099"));
    EXPECT_EQ(refused("print_paychecks", "{\"request\":{\"pay_run_id\":" + std::to_string(run) +
                                             ",\"bank_account_id\":" + std::to_string(bank) +
                                             ",\"employee_ids\":[]},\"filePath\":\"" + path + "\"}"),
              "Validation error: Choose at least one paycheck to print.");
}

TEST_F(PayingEmployeesCommands, PayStatement) {
    company.exec("UPDATE employees SET shareholder_health_insurance = 100, state = 'IL' WHERE id = " +
                 std::to_string(bob));
    const auto first = run_on("2026-03-06");
    // Two processed runs a week apart give the year-to-date figure something to add up; the later
    // statement is the one examined.
    const auto second = run_on("2026-03-13");
    // The amount is written into Bob's paycheck for the second run alone, after the run was made,
    // so the deduction line is tested from the stored value.
    company.exec("UPDATE payroll_items SET shareholder_health = 100 WHERE pay_run_id = " + std::to_string(second) +
                 " AND employee_id = " + std::to_string(bob));
    // This run stays a draft, unlike the two above, so that its statement can show what is left
    // out of the year-to-date total.
    const auto draft = create_run(run_args("2026-03-20"));
    // Carl is hired after the first run was made, so he exists as an employee but has no paycheck
    // on it.
    EXPECT_EQ(refused("generate_pay_stub_pdf", "{" + ids(first, hire("Carl", "Moss")) + "}"),
              "Not found: No paycheck for that employee in this pay run");

    // The deposit has to come before the statement is drawn: it is what turns Ann's statement into
    // a direct deposit advice with the account and date. A NACHA file opens with 101, so the
    // prefix shows that a file came back and not an error.
    ASSERT_EQ(deposit(second, {ann}, std::nullopt, "2026-03-13").substr(0, 3), "101");
    const auto advice = stub(second, ann, "pay-stub-advice");
    ASSERT_TRUE(advice.ok);
    ASSERT_EQ(advice.pages.size(), 1u);
    EXPECT_NEAR(advice.pages[0].width_mm, 215.9, 0.5);  // a US company: Letter
    EXPECT_TRUE(advice.pages[0].has("DIRECT DEPOSIT ADVICE"));
    EXPECT_TRUE(advice.pages[0].has("account ending 7890 on Mar 13, 2026"));
    EXPECT_TRUE(advice.pages[0].has("Pay Period: Mar 13, 2026 - Mar 13, 2026")) << advice.pages[0].text;
    // Dates on the page are written out for the reader, so the stored YYYY-MM-DD form must not
    // slip through.
    EXPECT_FALSE(advice.pages[0].has("2026-03-13"));

    const double gross = std::stod(item_text(second, ann, "gross_pay"));
    // Both processed runs are expected to pay Ann the same gross, so twice the second run's gross
    // is her year to date.
    const std::string two_runs = util::format_money(util::CurrencyForm{}, 2 * gross);
    // The figure must reach the thousands, or the searches below would not test the grouping
    // comma. A gross of 600 would give 1,200.00, while 400 would give 800.00 and stop here.
    ASSERT_NE(two_runs.find(','), std::string::npos) << two_runs;
    EXPECT_TRUE(advice.pages[0].has(two_runs)) << advice.pages[0].text;  // processed: the run counts itself
    const auto draft_stub = stub(draft, ann, "pay-stub-draft");
    EXPECT_TRUE(draft_stub.pages[0].has("PAY STATEMENT"));
    EXPECT_TRUE(draft_stub.pages[0].has(two_runs));  // the draft run is left out of YTD

    const auto health = stub(second, bob, "pay-stub-health");
    EXPECT_TRUE(health.pages[0].has("S-corp health insurance"));
    EXPECT_TRUE(health.pages[0].has("-$100.00"));
    EXPECT_TRUE(health.pages[0].has("Pay run of "));
    EXPECT_TRUE(health.pages[0].has("IL"));

    const std::string path = (dir / "pay_stub_Ann_Lee.pdf").string();
    EXPECT_EQ(ok("save_pay_stub_pdf", "{" + ids(first, ann) + ",\"filePath\":\"" + path + "\"}"), "null");
    // A PDF file starts with %PDF-, so this tells a real document from an empty or wrongly written
    // file.
    EXPECT_EQ(read_file(path).substr(0, 5), "%PDF-");
}

// Adds a local SMTP server and its certificate to the payroll fixture. A test begins with e-mail
// not set up; it calls mail_server to start a server and point the stored settings at it, and may
// call it again for a server that behaves differently.
class PayStubEmail : public PayingEmployeesCommands {
protected:
    // The certificate is written into dir, a member of the base class, which is constructed before
    // this initializer runs.
    test::TestCertificate cert = test::make_test_certificate(dir.path());
    std::unique_ptr<test::FakeSmtpServer> server;

    void SetUp() override {
        PayingEmployeesCommands::SetUp();
        // The server's certificate is made for the test, so the sender has to be told to accept it
        // or the StartTls connection would fail.
        email::trust_smtp_certificates_for_tests(cert.cert_file.string());
        company.exec("UPDATE employees SET email = 'ann@example.test' WHERE id = " + std::to_string(ann));
    }
    // The trust setting belongs to the sender and not to this fixture, so it would carry over into
    // later tests if it were not cleared here.
    void TearDown() override { email::trust_smtp_certificates_for_tests(std::nullopt); }
    // Each call replaces the server, so its message list starts empty and messages() counts from
    // that call on. The port may change with it, which is why the settings are rewritten every
    // time.
    void mail_server(bool refuse = false, const std::string& password = "pw-secret") {
        server = std::make_unique<test::FakeSmtpServer>(
            test::SmtpServerOptions{test::SmtpMode::StartTls, &cert, refuse});
        company.exec("UPDATE email_settings SET smtp_host = '127.0.0.1', smtp_port = " +
                     std::to_string(server->port()) + ", smtp_username = 'mailer', smtp_password = '" + password +
                     "', smtp_encryption = 'tls', from_email = 'books@acme.test', is_configured = 1 WHERE id = 1");
    }
};

TEST_F(PayStubEmail, SentLoggedOrRefused) {
    const auto run = run_on("2026-03-06");
    // Employee 99999 does not exist, yet the answer is about the settings: missing configuration
    // is reported first. The command itself succeeds, and the failure is told in the body with
    // success false.
    EXPECT_EQ(ok("email_pay_stub", "{" + ids(run, 99999) + "}"),
              "{\"success\":false,\"message\":\"Email is not configured. Please configure SMTP settings first.\","
              "\"log_id\":null}");
    mail_server();
    EXPECT_EQ(ok("email_pay_stub", "{" + ids(run, bob) + "}"),
              "{\"success\":false,\"message\":\"This employee has no email address on file.\",\"log_id\":null}");
    const std::string sent = ok("email_pay_stub", "{" + ids(run, ann) + "}");
    // The first 70 characters end just before the rest of the log_id member, so the check does not
    // depend on the id.
    EXPECT_EQ(sent.substr(0, 70), "{\"success\":true,\"message\":\"Pay stub emailed to ann@example.test\",\"log_");
    ASSERT_EQ(server->messages().size(), 1u);
    const std::string data = server->messages()[0].data;
    // The attachment is named after the run number and the employee id, as in pay_stub_<run
    // number>_<employee id>.pdf.
    EXPECT_NE(data.find("pay_stub_" + text("SELECT pay_run_number FROM pay_runs WHERE id = " + std::to_string(run))
                                          .value_or("?") + "_" + std::to_string(ann) + ".pdf"),
              std::string::npos);
    EXPECT_NE(data.find("application/pdf"), std::string::npos);
    EXPECT_EQ(text("SELECT status || '|' || entity_type || '|' || template_type FROM email_log"),
              "sent|pay_stub|pay_stub");

    // The new server refuses the mail. Unlike the two early answers above, this attempt leaves a
    // log row with status failed, and the reply carries that row's id.
    mail_server(true);
    const std::string failed = ok("email_pay_stub", "{" + ids(run, ann) + "}");
    EXPECT_NE(failed.find("{\"success\":false,\"message\":\"Failed to send email: "), std::string::npos) << failed;
    // The reason is shown to the user inside a sentence, so the error's own category prefix must
    // not appear in it.
    EXPECT_EQ(failed.find("Validation error"), std::string::npos) << failed;
    const auto failed_id = scalar("SELECT MAX(id) FROM email_log");
    EXPECT_NE(failed.find("\"log_id\":" + std::to_string(failed_id) + "}"), std::string::npos);
    EXPECT_EQ(text("SELECT status FROM email_log WHERE id = " + std::to_string(failed_id)), "failed");

    // A sealed password while the app is locked is never sent as it is stored.
    mail_server(false, "ENC:c2VhbGVkLXBhc3N3b3JkLWJ5dGVzLW5vdC1vcGVu");
    company.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
                 "key_hash = '$argon2id$stand-in' WHERE id = 1");
    EXPECT_EQ(ok("email_pay_stub", "{" + ids(run, ann) + "}"),
              "{\"success\":false,\"message\":\"Email can't be sent while the app is locked. Unlock Quorvane with your "
              "master password, then try again.\",\"log_id\":null}");
    // One row for the sent mail and one for the refused mail. The attempts without settings,
    // without an address and while locked left none.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM email_log"), 2);
    // mail_server started this server just before the locked attempt, so an empty list means that
    // nothing was delivered by it.
    EXPECT_TRUE(server->messages().empty());
}

}  // namespace
