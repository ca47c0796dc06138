// Full Social Security and bank account numbers over the LAN: who may have
// them, a locked host refusing what it cannot unseal (and answering once the
// password is entered on the host, on the same connection), the export audit
// rows, and the direct-deposit files as base64 with their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/host_key.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/session_key.hpp"
#include "support/lan_fixture.hpp"
#include "support/pdf_pages.hpp"
#include "util/base64.hpp"
#include "payroll_remote_books.hpp"

namespace qv::boundary {
namespace {

using test::kPayrollReader;
using test::kPayrollWriter;

// Compared word for word, both in the direct tests and over loopback, so a change to the host's
// sentence has to be made here too.
constexpr const char* kSsnLocked =
    "The host machine is locked, so the Social Security numbers it keeps can't be read. Unlock Quorvane on the host "
    "machine, then try again.";
// Differs from the sentence above only in what can't be read; the tests tell the two apart by it.
constexpr const char* kBankLocked =
    "The host machine is locked, so the bank account numbers it keeps can't be read. Unlock Quorvane on the host "
    "machine, then try again.";
// Turns encryption on in the books but gives the host no key. From then on a new number has to be
// sealed, and a host without its password must refuse to take one.
constexpr const char* kEncryptionOn =
    "UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
    "key_hash = '$argon2id$stand-in' WHERE id = 1";

// The host has no key unless a test sets one. Plain numbers in a row can still be read then, while
// a value starting with "ENC:" can't, so tests choose between the two by what they store in the
// employee row.
class PayrollIdentifierHandlers : public ::testing::Test, public test::PayrollRemoteBooks {
protected:
    // The employee's reported number in a W-2 reply, "NULL" for null.
    static std::string ssn_of(const json::Value& report, const std::string& last_name) {
        // Matched by last name, so two employees in one test must not share one.
        for (const auto& e : test::arr(report.find("employees")))
            if (test::str(e.find("employee_last_name")) == last_name) return test::str(e.find("employee_ssn"));
        // Kept apart from "NULL": this means that the employee is not in the report at all.
        return "<absent>";
    }

    // Saved through the command and not by SQL. The account is unbalanced and no offset number is
    // given, so there is nothing to seal and it works without a key.
    void deposit_settings() {
        h.ok(kPayrollWriter, "save_direct_deposit_settings",
             R"({"settings":{"odfi_routing":"021000021","odfi_name":"First Bank","company_name":"Acme",)"
             R"("company_identification":"1123456789","immediate_origin":"1123456789","immediate_origin_name":"Acme Inc",)"
             R"("entry_description":"PAYROLL","balanced":false,"offset_account_type":"checking","complete":false}})");
    }
    // Writes the numbers as plain text straight into the row, past the command that would seal
    // them. The account needs at least four characters: "1234567890" gives the last four "7890",
    // while a shorter one makes the subtraction wrap and substr throw.
    void bank_details(std::int64_t employee, const std::string& routing, const std::string& account) {
        h.exec("UPDATE employees SET bank_routing_number = '" + routing + "', bank_account_number = '" + account +
               "', bank_account_last_four = '" + account.substr(account.size() - 4) +
               "', bank_account_type = 'checking' WHERE id = " + std::to_string(employee));
    }
};

// Covers who gets which form of the number: last four for readers, full numbers for those who may
// change payroll, and nothing in full while a sealed number can't be opened.
TEST_F(PayrollIdentifierHandlers, ReducedReportForReadersFullOnlyWithTheWriteGrant) {
    hire("Ann", "Lee", "123-45-6789");
    // Stored as already sealed, next to Lee's plain number, so one report meets both kinds.
    hire("Bob", "Stone", "ENC:c2VhbGVk");
    processed_run("2026-03-06");
    const std::string year = R"({"tax_year":2026})";

    // Locked or not, the reduced report never unseals.
    for (bool unlocked : {false, true}) {
        crypto::SessionKey host;
        if (unlocked) host.set("pw");
        // Declared after the key, so it is destroyed first and never outlives the key it was
        // given. Once the loop ends, the host has no key again for the checks below.
        crypto::CredentialSlotScope scope(host);
        // Leaving full_ssns out must mean the same as false.
        for (const std::string& args : {year, std::string(R"({"tax_year":2026,"full_ssns":false})")}) {
            const auto reduced = h.ok(kPayrollReader, "get_w2_report", args);
            EXPECT_EQ(ssn_of(reduced, "Lee"), "6789");
            // A sealed number reads as null and not as its last four, with the host's key as well
            // as without it.
            EXPECT_EQ(ssn_of(reduced, "Stone"), "NULL");
        }
    }
    // The host is locked here too, yet the answer is not_permitted: a reader learns about the
    // grant and not about the state of the key.
    const auto refused = h.err(kPayrollReader, "get_w2_report", R"({"tax_year":2026,"full_ssns":true})");
    EXPECT_EQ(refused.code, "not_permitted");
    EXPECT_EQ(refused.message,
              "Filling in W-2s takes the employees' Social Security numbers, so it's for people who can change "
              "payroll.");
    // A sealed number on a locked host: refused before anything is built or recorded.
    const auto locked = h.err(kPayrollWriter, "get_w2_report", R"({"tax_year":2026,"full_ssns":true})");
    // Stone's sealed number refuses the whole report, although Lee's could be read.
    EXPECT_EQ(locked.code, "host_locked");
    EXPECT_EQ(locked.message, kSsnLocked);
    // Neither the reader's refusal nor the locked one may leave an export row, since no numbers
    // went out.
    EXPECT_EQ(audit_rows("action = 'EXPORT'"), 0);

    // With a plain number in place of the sealed one nothing needs the key, so the full report now
    // works on the same locked host.
    h.exec("UPDATE employees SET ssn_encrypted = '987-65-4321' WHERE last_name = 'Stone'");
    const auto full = h.ok(kPayrollWriter, "get_w2_report", R"({"tax_year":2026,"full_ssns":true})");
    EXPECT_EQ(ssn_of(full, "Lee"), "123-45-6789");
    EXPECT_EQ(ssn_of(full, "Stone"), "987-65-4321");
    // One row stands for the whole export: it counts both forms and carries the tax year as its
    // record id.
    EXPECT_EQ(audit_rows("action = 'EXPORT' AND table_name = 'w2' AND record_id = 2026 AND user_id IS NOT NULL AND "
                         "new_values LIKE '%2 W-2 forms for 2026, with Social Security numbers%'"),
              1);
    EXPECT_EQ(h.err(kPayrollWriter, "get_w2_report", R"({"full_ssns":true})").code, "invalid_args");
}

// Goes through making, naming, storing, auditing and deleting the files, first with plain bank
// numbers and then with a sealed one. The order matters: the sealed number and the encryption
// switch come after the files that must succeed.
TEST_F(PayrollIdentifierHandlers, DirectDepositFilesTravelAsBase64WithTheirNamesAndAuditRows) {
    const auto ann = hire("Ann", "Lee");
    const auto bob = hire("Bob", "Stone");
    const auto bank = payroll_bank();
    deposit_settings();
    bank_details(ann, "011000015", "1234567890");
    bank_details(bob, "021000021", "555000111");
    const auto run = processed_run("2026-03-06");
    const auto settings = h.ok(kPayrollReader, "get_direct_deposit_settings");
    // The settings reply leaves the key out altogether and doesn't send it empty or null.
    EXPECT_EQ(settings.find("offset_account"), nullptr);
    EXPECT_EQ(h.ok(kPayrollReader, "get_direct_deposit_employees").size(), 2u);

    // Names ann alone and leaves the outer object open; each use adds the closing brace.
    const std::string request = R"({"request":{"pay_run_id":)" + std::to_string(run) + R"(,"bank_account_id":)" +
                                std::to_string(bank) + R"(,"employee_ids":[)" + std::to_string(ann) +
                                R"(],"effective_date":"2026-03-06"})";
    // A deposit file changes what the pay run stands for, so another user's lease on the run holds
    // it up, and no file row may be stored.
    h.ok(test::kPayrollOtherWriter, "acquire_lease", R"({"table":"pay_runs","id":)" + std::to_string(run) + "}");
    EXPECT_EQ(h.err(kPayrollWriter, "render_direct_deposit_file", request + "}").code, "record_busy");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM direct_deposit_files"), 0);
    h.ok(test::kPayrollOtherWriter, "release_lease", R"({"table":"pay_runs","id":)" + std::to_string(run) + "}");

    const auto made = h.ok(kPayrollWriter, "render_direct_deposit_file", request + "}");
    const auto id = *made.find("record")->find("id")->unsigned_if();
    // No name was asked for, so it is built from the new row's id: row 1 gives
    // "direct-deposit-1.ach". The id has to exist before the name can.
    EXPECT_EQ(test::str(made.find("record")->find("file_name")), "direct-deposit-" + std::to_string(id) + ".ach");
    auto bytes = util::base64_decode(test::str(made.find("file")));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()).substr(0, 3), "101");  // the NACHA file header record
    // The account number is in the file in full, which is why making it leaves an export row.
    EXPECT_NE(std::string(bytes->begin(), bytes->end()).find("1234567890"), std::string::npos);
    // The name is stored with the row too, not just put into the reply.
    EXPECT_EQ(text("SELECT file_name FROM direct_deposit_files WHERE id = " + std::to_string(id)),
              "direct-deposit-" + std::to_string(id) + ".ach");
    // Exactly one, so the attempt refused by the lease has recorded no export.
    EXPECT_EQ(audit_rows("action = 'EXPORT' AND table_name = 'direct_deposit_files' AND new_values LIKE '%Direct "
                         "deposit file for 1 employees, with their bank account numbers%'"),
              1);

    // A prenote needs no pay run, and a name given by the caller replaces the built one.
    const auto prenote = h.ok(kPayrollWriter, "render_prenote_file",
                              R"({"employee_ids":[)" + std::to_string(bob) +
                                  R"(],"effective_date":"2026-03-06","file_name":"bob.ach"})");
    EXPECT_EQ(test::str(prenote.find("record")->find("file_name")), "bob.ach");
    EXPECT_EQ(h.ok(kPayrollReader, "get_prenote_files").size(), 1u);
    EXPECT_EQ(audit_rows("action = 'EXPORT' AND new_values LIKE '%Prenote file for 1 employees%'"), 1);

    // Sealed bank numbers on a locked host.
    h.exec("UPDATE employees SET bank_account_number = 'ENC:c2VhbGVk' WHERE id = " + std::to_string(bob));
    // Both commands must refuse, though the deposit request still names ann, whose number is
    // plain, and the sealed one is bob's.
    for (const char* command : {"render_prenote_file", "render_direct_deposit_file"}) {
        // The literals are picked inside the loop because the two commands take different shapes:
        // the prenote has its keys at the top level, the deposit file under "request".
        const std::string args = std::string(command) == "render_prenote_file"
                                     ? R"({"employee_ids":[)" + std::to_string(bob) + R"(],"effective_date":"2026-03-06"})"
                                     : request + "}";
        const auto e = h.err(kPayrollWriter, command, args);
        EXPECT_EQ(e.code, "host_locked") << command;
        EXPECT_EQ(e.message, kBankLocked) << command;
    }
    // A new offset number needs the data key only while encryption is on.
    h.exec(kEncryptionOn);
    // Unlike the settings saved at the start, this one is balanced and brings an offset account
    // number, which must be sealed before it is stored.
    const auto offset = h.err(kPayrollWriter, "save_direct_deposit_settings",
                              R"({"settings":{"odfi_routing":"021000021","odfi_name":"First Bank","company_name":"Acme",)"
                              R"("company_identification":"1123456789","immediate_origin":"1123456789",)"
                              R"("immediate_origin_name":"Acme Inc","entry_description":"PAYROLL","balanced":true,)"
                              R"("offset_routing":"021000021","offset_account":"99887766","offset_account_type":"checking",)"
                              R"("complete":false}})");
    EXPECT_EQ(offset.code, "host_locked");
    EXPECT_EQ(h.err(kPayrollWriter, "delete_direct_deposit_file", R"({"file_id":999})").message,
              "That direct deposit file no longer exists.");
    // Removes the file made earlier, by the id from its reply.
    EXPECT_TRUE(h.ok(kPayrollWriter, "delete_direct_deposit_file", R"({"file_id":)" + std::to_string(id) + "}")
                    .is_null());
    // Clearing needs no key, so it works on a locked host with encryption on.
    EXPECT_TRUE(h.ok(kPayrollWriter, "clear_employee_bank_details", R"({"employee_id":)" + std::to_string(ann) + "}")
                    .is_null());
    EXPECT_EQ(text("SELECT bank_account_number FROM employees WHERE id = " + std::to_string(ann)), "NULL");
}

// Follows the W-2 e-file and the W-2 PDF: what they are called, which rows they leave, and how
// their audit wording differs between full and masked numbers.
TEST_F(PayrollIdentifierHandlers, WageFileNamesFilingRowsAndExportRows) {
    // Fills in the employer's name, tax id and address before the wage file is made, since the
    // file describes the employer as well as the employees.
    h.exec("UPDATE company_settings SET company_name = 'Acme Tools', tax_id = '12-3456789', address_line1 = '1 Mill "
           "Rd', city = 'Salem', state = 'OR', postal_code = '97301'");
    hire("Ann", "Lee", "123-45-6789");
    processed_run("2026-03-06");
    // A fragment without outer braces, joined with the year and, in the loop, with a file name.
    const std::string options =
        R"("options":{"user_id":"ABCD1234","employment_code":"R","contact_name":"Pat Doe","contact_phone":"5035550100","contact_email":"pat@example.com"})";
    std::vector<std::string> shas;
    // Three ways to name the file: no key at all, a name of spaces, and a real name with spaces in
    // front.
    for (const std::string& name : {std::string(), std::string(R"(,"file_name":"   ")"),
                                   std::string(R"(,"file_name":"  w2.txt")")}) {
        const auto made = h.ok(kPayrollWriter, "render_efw2_file", R"({"year":2026,)" + options + name + "}");
        ASSERT_TRUE(made.find("result")) << json::write(made);
        shas.push_back(test::str(made.find("result")->find("file_sha256")));
        auto bytes = util::base64_decode(test::str(made.find("file")));
        ASSERT_TRUE(bytes);
        // An EFW2 file begins with its RA record, so the decoded bytes must start with these two
        // letters.
        EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 2), "RA");
        EXPECT_NE(std::string(bytes->begin(), bytes->end()).find("123456789"), std::string::npos);
    }
    // Missing and blank names both fall back to the default with the year. A name with text in it
    // is stored as given, so its two leading spaces stay. The inner query sorts by id to keep the
    // names in the order they were made.
    EXPECT_EQ(text("SELECT group_concat(file_name, '|') FROM (SELECT file_name FROM filings ORDER BY id)"),
              "W2REPORT-2026.txt|W2REPORT-2026.txt|  w2.txt");
    // Equal digests show that the name has no influence on the content: the three files differ in
    // name alone.
    EXPECT_EQ(shas[0], shas[1]);
    EXPECT_EQ(shas[1], shas[2]);
    // One export row for each of the three files, even though their content is the same.
    EXPECT_EQ(audit_rows("action = 'EXPORT' AND table_name = 'filings' AND new_values LIKE '%W-2 e-file for 2026, "
                         "with Social Security numbers%'"),
              3);
    // A payroll reader can list filings below but can't make this file, since it holds full
    // numbers.
    EXPECT_EQ(h.err(kPayrollReader, "render_efw2_file", R"({"year":2026,)" + options + "}").code, "not_permitted");
    EXPECT_EQ(h.ok(kPayrollReader, "get_filings", "null").size(), 3u);
    // The filter must drop the three W-2 filings, so an ignored form_type would show up as 3.
    EXPECT_EQ(h.ok(kPayrollReader, "get_filings", R"({"form_type":"other"})").size(), 0u);
    // The lowest id is the first filing made in the loop.
    const auto filing = std::to_string(scalar("SELECT MIN(id) FROM filings"));
    EXPECT_TRUE(h.ok(kPayrollWriter, "mark_filing_submitted", R"({"filing_id":)" + filing + "}").is_null());
    EXPECT_EQ(text("SELECT status FROM filings WHERE id = " + filing), "marked_submitted");

    const auto pdf = h.ok(kPayrollWriter, "render_w2_pdf", R"({"year":2026})");
    ASSERT_TRUE(pdf.string_if());
    EXPECT_EQ(audit_rows("action = 'EXPORT' AND table_name = 'w2' AND new_values LIKE '%W-2s for 2026 as a PDF, with "
                         "Social Security numbers%'"),
              1);

    // A payroll reader prints the copies too (printing is reading), each number
    // shown as its last four; the sealed-number check below is the writer's.
    const auto copies = h.ok(kPayrollReader, "render_w2_pdf", R"({"year":2026})");
    ASSERT_TRUE(copies.string_if());
    auto copy_bytes = util::base64_decode(*copies.string_if());
    ASSERT_TRUE(copy_bytes);
    // The text is read back from the pages, so the masking is checked where the reader would see
    // it and not in the data behind it.
    const auto copy = test::read_pdf(*copy_bytes);
    // 123-45-6789 is printed as XXX-XX-6789, and the check after it makes sure that the full
    // number isn't on another page as well.
    EXPECT_TRUE(copy.has("XXX-XX-6789")) << copy.all_text();
    EXPECT_FALSE(copy.has("123-45-6789"));
    // The wording says "the last four", so the log tells a masked print from the writer's full
    // one. The two patterns don't match each other's row.
    EXPECT_EQ(audit_rows("action = 'EXPORT' AND table_name = 'w2' AND new_values LIKE '%W-2s for 2026 as a PDF, with "
                         "the last four of Social Security numbers%'"),
              1);

    // A sealed number on a locked host: neither the PDF nor the file is made.
    h.exec("UPDATE employees SET ssn_encrypted = 'ENC:c2VhbGVk'");
    EXPECT_EQ(h.err(kPayrollWriter, "render_w2_pdf", R"({"year":2026})").message, kSsnLocked);
    EXPECT_EQ(h.err(kPayrollWriter, "render_efw2_file", R"({"year":2026,)" + options + "}").message, kSsnLocked);
    // Still the three from the loop: the refused file left no filing behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM filings"), 3);
}

// The main path over loopback: a payroll user runs payroll on a hosted
// company whose numbers are sealed; the full W-2 figures wait for the host's
// password and come on the same connection once it is entered.
TEST(PayrollOverLoopback, PayRunAndW2FiguresWithASealedNumber) {
    test::LanFixture lan;
    // Must come before the number is sealed below, so that the books already hold the salt and the
    // switch when encrypt_field works on them.
    lan.exec(kEncryptionOn);
    // A key of the test's own, apart from the host's. It seals the number for the row while the
    // host itself stays locked.
    crypto::SessionKey sealer;
    sealer.set("pw");
    auto sealed = crypto::encrypt_field(lan.db(), sealer, "123-45-6789");
    ASSERT_TRUE(sealed) << sealed.error().message();
    // The last four are stored in the clear beside the sealed number, as the row would have them.
    lan.exec("INSERT INTO employees (first_name, last_name, pay_type, pay_rate, pay_frequency, ssn_encrypted, "
             "ssn_last_four) VALUES ('Ann', 'Lee', 'hourly', 25, 'weekly', '" + *sealed + "', '6789')");
    lan.add_user("wendy", "Wendy Writer", {{"payroll", true, true}});
    // The order is fixed: the client pairs, then signs in, and only then can commands be relayed.
    // Each step ends the test if it fails, since the later ones would fail for the wrong reason.
    ASSERT_TRUE(lan.pair().has_value());
    ASSERT_TRUE(lan.sign_in("wendy").has_value());

    auto run = lan.relay("create_pay_run",
                         R"({"pay_period_start":"2026-03-06","pay_period_end":"2026-03-06","pay_date":"2026-03-06"})");
    // A reply has an "ok" key when the command was answered. Checked first, because the id is read
    // through it on the next line.
    ASSERT_NE(run.find("ok"), nullptr) << json::write(run);
    const std::string id = std::to_string(*run.find("ok")->find("id")->unsigned_if());
    // The stamp is the user's display name and not the sign-in name "wendy".
    EXPECT_EQ(lan.text("SELECT created_by FROM pay_runs WHERE id = " + id), "Wendy Writer");
    // Payroll itself never needs the sealed number, so both steps work while the host is locked.
    for (const char* step : {"approve_pay_run", "process_pay_run"}) {
        auto r = lan.relay(step, R"({"id":)" + id + "}");
        EXPECT_NE(r.find("ok"), nullptr) << step << json::write(r);
    }
    auto reduced = lan.relay("get_w2_report", R"({"tax_year":2026})");
    ASSERT_NE(reduced.find("ok"), nullptr) << json::write(reduced);
    // Null even though the row has its last four stored: in the reduced report a sealed number is
    // simply not shown.
    EXPECT_TRUE(test::str(test::arr(reduced.find("ok")->find("employees")).at(0).find("employee_ssn")) == "NULL");

    auto locked = lan.relay("get_w2_report", R"({"tax_year":2026,"full_ssns":true})");
    EXPECT_EQ(test::LanFixture::err_code(locked), "host_locked");
    EXPECT_EQ(test::LanFixture::err_message(locked), kSsnLocked);
    // Encryption is on, so the new number would have to be sealed, and a locked host refuses the
    // employee instead of storing it plain.
    auto new_ssn = lan.relay("create_employee", R"({"employee":{"first_name":"Cy","last_name":"Nash","ssn":"234-56-7890","pay_rate":52000,"hire_date":"2026-01-05"}})");
    EXPECT_EQ(test::LanFixture::err_code(new_ssn), "host_locked");

    lan.host_key().set("pw");  // the password entered on the host
    // No new pairing or sign-in comes before this call, so the host must look up its key for each
    // request and not once per connection.
    auto full = lan.relay("get_w2_report", R"({"tax_year":2026,"full_ssns":true})");
    ASSERT_NE(full.find("ok"), nullptr) << json::write(full);
    EXPECT_EQ(test::str(test::arr(full.find("ok")->find("employees")).at(0).find("employee_ssn")),
              "123-45-6789");
    // One row for two requests: the attempt on the locked host exported nothing.
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM audit_log WHERE action = 'EXPORT' AND table_name = 'w2'"), 1);
    // The same request as before, now accepted because the host can seal the number.
    new_ssn = lan.relay("create_employee", R"({"employee":{"first_name":"Cy","last_name":"Nash","ssn":"234-56-7890","pay_rate":52000,"hire_date":"2026-01-05"}})");
    ASSERT_NE(new_ssn.find("ok"), nullptr) << json::write(new_ssn);
    // The reply to the creator doesn't repeat the number that was just sent.
    EXPECT_EQ(json::write(new_ssn).find("234-56"), std::string::npos);
    // The mark at the front shows that the row holds the sealed form and not the digits.
    EXPECT_EQ(lan.text("SELECT substr(ssn_encrypted, 1, 4) FROM employees WHERE last_name = 'Nash'"), "ENC:");
}

}  // namespace
}  // namespace qv::boundary
