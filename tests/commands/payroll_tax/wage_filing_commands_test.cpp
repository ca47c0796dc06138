// The wage filing commands through the dispatch: the wage file saved and
// recorded (and what a failed save leaves), the register and its marking,
// the W-2 report's numbers, the W-2 and 1099-NEC PDFs, the state
// certificate, and the argument errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/plain_refusals.hpp"
#include "commands/payroll_tax/payroll_tax_support.hpp"
#include "json/json.hpp"
#include "models/payroll/w2_report.hpp"
#include "models/payroll_tax/efw2.hpp"
#include "models/payroll_tax/filing.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "support/pdf_pages.hpp"
#include "util/sha256.hpp"

namespace qv::test {
namespace {

// The options most wage file tests send. The optional resubmit and resub_wfid keys are left out.
const std::string kOptions =
    R"({"user_id":"ABCD1234","employment_code":"R","contact_name":"Pat Doe","contact_phone":"5035550100",)"
    R"("contact_email":"pat@example.com"})";

// Reads in binary mode so that sizes and digests match the bytes on disk. A file that can't be
// opened gives an empty string.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds the JSON quotes but no escaping, so the path must contain no quotes or backslashes.
std::string quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// Seeds the company with SQL and builds the command arguments as text. The tests start with no
// employees, and several rely on that to reach the "no data" refusals before they call employee().
class WageFilingCommands : public PayrollTaxCommands {
protected:
    void SetUp() override {
        // The base set-up runs first, so the employer's name and tax number are written over
        // whatever it leaves.
        PayrollTaxCommands::SetUp();
        company.exec("UPDATE company_settings SET company_name = 'Acme Tools', tax_id = '12-3456789'");
    }
    // An employee paid 1000 on a processed 2026 run, the number stored as `ssn` (SQL literal).
    void employee(const std::string& ssn = "'123-45-6789'") {
        // The order of the inserts matters: the payroll item finds its run and its employee as the
        // highest ids, meaning the two rows just added. The run number is the count of runs plus
        // one, so repeated calls give PR-1, PR-2 and so on. The last four digits are stored in the
        // clear, apart from `ssn`.
        company.exec("INSERT INTO employees (first_name, last_name, pay_rate, ssn_encrypted, ssn_last_four) VALUES "
                     "('Ann', 'Lee', 1, " + ssn + ", '6789');"
                     "INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status) "
                     "VALUES ('PR-' || (SELECT COUNT(*) + 1 FROM pay_runs), '2026-06-15', '2026-06-15', "
                     "'2026-06-15', 'processed');"
                     "INSERT INTO payroll_items (pay_run_id, employee_id, gross_pay, ss_taxable_wages, "
                     "medicare_taxable_wages) VALUES ((SELECT MAX(id) FROM pay_runs), (SELECT MAX(id) FROM "
                     "employees), 1000, 1000, 1000)");
    }
    // Builds the arguments and runs nothing. `options` is pasted in as raw JSON, so it must be a
    // complete object.
    std::string save_efw2(const std::filesystem::path& path, int year = 2026, const std::string& options = kOptions) {
        return "{\"year\":" + std::to_string(year) + ",\"options\":" + options + ",\"filePath\":" + quoted(path) + "}";
    }
    // Fetches and parses the register. A reply that doesn't parse fails the test through
    // EXPECT_TRUE and gives an empty list, because ASSERT can't be used in a function that returns
    // a value.
    std::vector<models::FilingRow> filings(const std::string& args = "{}") {
        auto rows = json::read_text<std::vector<models::FilingRow>>(ok("get_filings", args));
        EXPECT_TRUE(rows);
        return rows ? *rows : std::vector<models::FilingRow>{};
    }
    // Turns encryption on, seals the number while the key is held, then drops the key. The session
    // is therefore locked afterwards, and a test that wants to read the number must set the key
    // again. The result is an SQL literal with its quotes, ready for employee(), or NULL if
    // sealing failed.
    std::string sealed_ssn() {
        company.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
                     "key_hash = '$argon2id$stand-in' WHERE id = 1");
        state.session_key.set("correct horse");
        auto sealed = crypto::encrypt_field(company.db(), state.session_key, "123-45-6789");
        EXPECT_TRUE(sealed);
        state.session_key.clear();
        return sealed ? "'" + *sealed + "'" : "NULL";
    }
};

TEST_F(WageFilingCommands, EachSavedWageFileIsRecordedWithItsDigest) {
    employee();
    const auto first = company.dir() / "EFW2_2026.txt";
    const auto second = company.dir() / "EFW2_2026_again.txt";
    auto a = json::read_text<models::Efw2FileResult>(ok("save_efw2_file", save_efw2(first)));
    auto b = json::read_text<models::Efw2FileResult>(ok("save_efw2_file", save_efw2(second)));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->employee_count, 1);
    EXPECT_EQ(a->record_count, 1);
    EXPECT_EQ(a->total_wages, 1000.0);
    EXPECT_TRUE(a->warnings.empty());
    // The digest is worked out here from the bytes on disk, so a match shows that the command
    // reported what it really wrote. The register row is compared with the same value further
    // down.
    EXPECT_EQ(a->file_sha256, util::sha256_hex(slurp(first)));
    EXPECT_EQ(b->file_sha256, util::sha256_hex(slurp(second)));
    EXPECT_EQ(slurp(first).size(), 2570u);
    EXPECT_EQ(text("SELECT file_sha256 FROM filings WHERE id = " + std::to_string(a->filing_id)), a->file_sha256);
    const auto rows = filings();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, b->filing_id);  // same second: the higher id first
    EXPECT_EQ(rows[1].id, a->filing_id);
    EXPECT_EQ(rows[1].file_name, first.string());
    EXPECT_EQ(rows[1].form_type, "efw2");
    EXPECT_EQ(rows[1].channel, "electronic");
    EXPECT_EQ(rows[1].status, "generated");
    EXPECT_EQ(rows[1].record_count, 1);
    EXPECT_EQ(rows[1].total_wages, 1000.0);
    EXPECT_EQ(rows[1].marked_submitted_at, std::nullopt);
    // The digest is kept in the table but left out of the register listing.
    EXPECT_EQ(ok("get_filings").find("file_sha256"), std::string::npos);
    EXPECT_EQ(filings(R"({"formType":"efw2"})").size(), 2u);
    EXPECT_EQ(filings(R"({"formType":"w2c"})").size(), 0u);
    // A null form type means no filter, the same as leaving the key out.
    EXPECT_EQ(filings(R"({"formType":null})").size(), 2u);
    // One audit entry for each of the two saves. The stored JSON is compared as exact text, so a
    // change of wording or spacing breaks the count.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM audit_log WHERE table_name = 'filings' AND action = 'EXPORT' AND "
                     "new_values = '{\"sent\":\"W-2 e-file for 2026, with Social Security numbers\"}'"),
              2);
    // Options without resubmit and resub_wfid: not a resubmission.
    EXPECT_EQ(slurp(first).substr(28, 7), "0      ");
}

TEST_F(WageFilingCommands, AFailedSaveLeavesNoRowAndTheOldFileAsItWas) {
    const auto path = company.dir() / "EFW2_2026.txt";
    {
        std::ofstream old(path);
        old << "earlier file";
    }
    // The unsupported year is refused before anything is written, so the new path stays empty.
    EXPECT_EQ(refused("save_efw2_file", save_efw2(company.dir() / "new.txt", 2025)),
              "Validation error: This version implements the EFW2 layout for tax year 2026 only (SSA republishes the "
              "format every year). Requested year: 2025. Update the application before filing this year "
              "electronically.");
    EXPECT_FALSE(std::filesystem::exists(company.dir() / "new.txt"));
    // This has to come before employee(): with nobody paid, 2026 has no wage data and the save is
    // refused.
    EXPECT_EQ(refused("save_efw2_file", save_efw2(path)), "Not found: No W-2 wage data for 2026.");
    employee();
    EXPECT_EQ(refused("save_efw2_file", save_efw2(company.dir() / "missing" / "EFW2.txt")),
              "Validation error: Failed to write file: That file or folder is not there: it may have been moved, renamed or removed. Choose it again.");
    // Just the opening of the message is compared here, not the reason that follows it.
    EXPECT_EQ(refused("save_efw2_file", save_efw2(company.dir().path())).rfind("Validation error: Failed to write file: ", 0),
              0u);  // a folder at the path
    // The register row cannot be written: the old file stays.
    company.exec("CREATE TRIGGER refuse_filing BEFORE INSERT ON filings BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_EQ(refused("save_efw2_file", save_efw2(path)), db::kBooksFaultText);
    // The existing file must not be replaced until the register row has gone in.
    EXPECT_EQ(slurp(path), "earlier file");
    // Without this the next case would stop at the insert and never get as far as the commit.
    company.exec("DROP TRIGGER refuse_filing");
    // The commit fails after the file was written: the file goes too.
    company.exec("CREATE TABLE filing_guard (filing_id INTEGER REFERENCES filings(id) DEFERRABLE INITIALLY DEFERRED);"
                 "CREATE TRIGGER guard_filing AFTER INSERT ON filings BEGIN INSERT INTO filing_guard VALUES (-1); END");
    // The foreign key is deferred, so inserting -1 passes at first and is rejected at COMMIT,
    // because no filing has that id. By then the row is in and the file is written, which makes
    // this the one case where the earlier file is lost.
    EXPECT_EQ(refused("save_efw2_file", save_efw2(path)), std::string("Validation error: ") + kMissingReferenceText);
    EXPECT_FALSE(std::filesystem::exists(path));
    // None of the refusals above leaves a register row or an audit entry, so both have to belong
    // to the transaction that is rolled back.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM filings"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM audit_log WHERE table_name = 'filings'"), 0);
}

TEST_F(WageFilingCommands, ANameWithNoLatinLetterIsRefusedBeforeTheFileIsWritten) {
    employee();
    const auto path = company.dir() / "EFW2_2026.txt";
    // The first value of each pair serves twice: as the start of the column name (first_name) and
    // as the wording expected in the refusal ("first name can't go").
    const std::pair<const char*, std::string> cases[] = {
        {"first", "\u0391\u03bb\u03ad\u03be\u03b7\u03c2"},  // Αλέξης
        {"last", "\u738b\u82b3"},                               // 王芳
    };
    for (const auto& [part, name] : cases) {
        // Puts both names back first, so the second case isn't refused because of the name left by
        // the first.
        company.exec("UPDATE employees SET first_name = 'Ann', last_name = 'Lee'");
        company.exec("UPDATE employees SET " + std::string(part) + "_name = '" + name + "'");
        const std::string words = refused("save_efw2_file", save_efw2(path));
        EXPECT_NE(words.find(std::string(part) + " name can't go into the wage file: the SSA takes the name as it "
                                                 "is on the Social Security card, in Latin letters."),
                  std::string::npos)
            << words;
        // The refusal quotes the name in its own letters, so the user can tell which employee is
        // meant.
        EXPECT_NE(words.find(name), std::string::npos) << words;
        EXPECT_FALSE(std::filesystem::exists(path)) << part;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM filings"), 0) << part;
    }
}

// Every employee and every field the file can't carry is named in one
// refusal, so one round of corrections is enough.
TEST_F(WageFilingCommands, EveryNameTheFileCantCarryIsNamedAtOnce) {
    employee();
    // Three employees are made, but the cases that pick rows by id change just the lowest and the
    // highest. The one in the middle stays valid and must not be named.
    employee();
    employee();
    const auto path = company.dir() / "EFW2_2026.txt";
    struct Case {
        std::string sql;
        std::string words;
    };
    // The wording follows what is wrong: names alone, names together with addresses, or one
    // address, where the text turns singular ("the employee's page"). In the second case the
    // employee with the higher id is named first, so the list doesn't follow id order.
    const std::vector<Case> cases = {
        {"UPDATE employees SET first_name = '\u0391\u03bb\u03ad\u03be\u03b7\u03c2' WHERE id = (SELECT MIN(id) FROM "
         "employees); UPDATE employees SET first_name = '\u738b', last_name = '\u82b3' WHERE id = (SELECT MAX(id) "
         "FROM employees)",
         "\u0391\u03bb\u03ad\u03be\u03b7\u03c2 Lee's first name and \u738b \u82b3's first name and last name can't "
         "go into the wage file: the SSA takes each name as it is on the Social Security card, in Latin letters. "
         "Enter them that way on the employees' pages, then make the file again."},
        {"UPDATE employees SET last_name = '\u0418\u0432\u0430\u043d\u043e\u0432', city = '\u041c\u043e\u0441"
         "\u043a\u0432\u0430' WHERE id = (SELECT MIN(id) FROM employees); UPDATE employees SET address_line1 = "
         "'12 \u9577\u5b89\u8857' WHERE id = (SELECT MAX(id) FROM employees)",
         "Ann Lee's address and Ann \u0418\u0432\u0430\u043d\u043e\u0432's last name and city can't go into the "
         "wage file: the SSA takes names as they are on the Social Security card, and addresses, in Latin letters. "
         "Enter them that way on the employees' pages, then make the file again."},
        {"UPDATE employees SET address_line1 = '12 \u9577\u5b89\u8857' WHERE id = (SELECT MAX(id) FROM employees)",
         "Ann Lee's address can't go into the wage file: the SSA takes the address in Latin letters. Enter it that "
         "way on the employee's page, then make the file again."},
    };
    for (const auto& c : cases) {
        // Resets the names, street and city of all three employees, so a case is judged on its own
        // changes alone.
        company.exec("UPDATE employees SET first_name = 'Ann', last_name = 'Lee', address_line1 = '1 Main St', "
                     "city = 'Dayton'");
        company.exec(c.sql);
        EXPECT_EQ(refused("save_efw2_file", save_efw2(path)), "Validation error: " + c.words) << c.sql;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.sql;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM filings"), 0) << c.sql;
    }
    // Numbers and a letter folded onto A-Z go through.
    company.exec("UPDATE employees SET first_name = '\u0141ukasz', last_name = 'Wei\u00df', address_line1 = '12 "
                 "Stra\u00dfe 4', city = 'M\u00fcnchen'");
    // The path was refused in the cases above; with the text corrected, the same request goes
    // through.
    ok("save_efw2_file", save_efw2(path));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(WageFilingCommands, MarkingSubmittedHappensOnce) {
    employee();
    auto made = json::read_text<models::Efw2FileResult>(ok("save_efw2_file", save_efw2(company.dir() / "f.txt")));
    ASSERT_TRUE(made);
    const std::string id = std::to_string(made->filing_id);
    EXPECT_EQ(ok("mark_filing_submitted", "{\"filingId\":" + id + "}"), "null");
    EXPECT_EQ(text("SELECT status FROM filings WHERE id = " + id), "marked_submitted");
    // Plants a fixed time after the first marking. If the second marking wrote its own time, the
    // comparison below would fail.
    company.exec("UPDATE filings SET marked_submitted_at = '2026-01-02 03:04:05'");
    EXPECT_EQ(ok("mark_filing_submitted", "{\"filingId\":" + id + "}"), "null");
    EXPECT_EQ(filings()[0].marked_submitted_at, "2026-01-02 03:04:05");
    // An id that isn't in the register is answered like a successful marking, not refused.
    EXPECT_EQ(ok("mark_filing_submitted", R"({"filingId":999})"), "null");
}

TEST_F(WageFilingCommands, W2ReportNumbersInFullOrNullWhenSealed) {
    employee();
    auto plain = json::read_text<models::W2Report>(ok("get_w2_report", R"({"taxYear":2026,"fullSsns":true})"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->employees.at(0).employee_ssn, "123-45-6789");
    // The payroll items go before the employees they refer to. The pay run stays, so the next
    // employee() call numbers its run PR-2.
    company.exec("DELETE FROM payroll_items; DELETE FROM employees");
    employee(sealed_ssn());
    auto locked = json::read_text<models::W2Report>(ok("get_w2_report", R"({"taxYear":2026})"));
    ASSERT_TRUE(locked);
    // A sealed number without the key comes back as null, but the report still succeeds and the
    // wages still add up to 1000.
    EXPECT_EQ(locked->employees.at(0).employee_ssn, std::nullopt);
    EXPECT_EQ(locked->total_wages, 1000.0);
    const std::string sealed_efw2 =
        "Validation error: The employees' Social Security numbers are encrypted. Enter the encryption password "
        "under Settings → Encryption, then make the wage file again.";
    // Unlike the report, the wage file and the W-2 PDF refuse to go ahead while the numbers are
    // locked. The two messages differ at the end, each naming the task to repeat.
    EXPECT_EQ(refused("save_efw2_file", save_efw2(company.dir() / "e.txt")), sealed_efw2);
    EXPECT_FALSE(std::filesystem::exists(company.dir() / "e.txt"));
    EXPECT_EQ(refused("save_w2_pdf", "{\"year\":2026,\"filePath\":" + quoted(company.dir() / "w2.pdf") + "}"),
              "Validation error: The employees' Social Security numbers are encrypted. Enter the encryption "
              "password under Settings → Encryption, then save the W-2s again.");
    // Holding the key again is enough to open the stored number; the employee row is not touched.
    // The request leaves out fullSsns and still gets the whole number.
    state.session_key.set("correct horse");
    auto opened = json::read_text<models::W2Report>(ok("get_w2_report", R"({"taxYear":2026})"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->employees.at(0).employee_ssn, "123-45-6789");
    // A year without wages gives an empty report with a zero total, where the PDF and wage file
    // commands answer "Not found".
    EXPECT_NE(ok("get_w2_report", R"({"taxYear":2024})").find("\"employees\":[],\"total_wages\":0"),
              std::string::npos);
    // With the key held the PDF prints the whole number.
    const auto pdf_path = company.dir() / "W2_EmployeeCopies_2026.pdf";
    EXPECT_EQ(ok("save_w2_pdf", "{\"year\":2026,\"filePath\":" + quoted(pdf_path) + "}"), "null");
    const std::string bytes = slurp(pdf_path);
    const auto pdf = read_pdf(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // ASSERT stops the test here if the PDF can't be read as one page, before its text is
    // searched.
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_TRUE(pdf.has("123-45-6789"));
}

TEST_F(WageFilingCommands, PdfCommandsAnswerTheirMessages) {
    const auto path = company.dir() / "out.pdf";
    // Runs before employee(), so both PDF commands find nobody to print and leave no file behind.
    EXPECT_EQ(refused("save_w2_pdf", "{\"year\":2026,\"filePath\":" + quoted(path) + "}"),
              "Not found: No W-2 data for 2026");
    EXPECT_EQ(refused("save_1099nec_pdf", "{\"year\":2026,\"filePath\":" + quoted(path) + "}"),
              "Not found: No 1099-NEC recipients for 2026");
    EXPECT_FALSE(std::filesystem::exists(path));
    employee();
    // A missing folder is reported as "Failed to save PDF", while save_efw2_file wraps the same
    // reason in "Validation error: Failed to write file".
    EXPECT_EQ(refused("save_w2_pdf", "{\"year\":2026,\"filePath\":" + quoted(company.dir() / "no" / "w2.pdf") + "}"),
              "Failed to save PDF: That file or folder is not there: it may have been moved, renamed or removed. Choose it again.");
    EXPECT_EQ(ok("save_w2_pdf", "{\"year\":2026,\"filePath\":" + quoted(path) + "}"), "null");
    EXPECT_EQ(slurp(path).substr(0, 5), "%PDF-");
}

TEST_F(WageFilingCommands, StateCertificateTrimsTheCodeAndDefaultsTheYear) {
    // The code arrives with blanks and in small letters and must come back as IL.
    const std::string with_year = ok("get_state_certificate", R"({"state":" il ","taxYear":2026})");
    EXPECT_EQ(with_year.rfind("{\"state\":\"IL\"", 0), 0u) << with_year;
    EXPECT_EQ(ok("get_state_certificate", R"({"state":"il"})").rfind("{\"state\":\"IL\"", 0), 0u);
    // A null year is accepted in the same way as a missing one.
    EXPECT_EQ(ok("get_state_certificate", R"({"state":"il","taxYear":null})").rfind("{\"state\":\"IL\"", 0), 0u);
}

TEST_F(WageFilingCommands, ArgumentErrorsRejectBeforeAnyServiceRuns) {
    // `key` is the argument the message has to name. Where several are wrong, the first in order
    // is reported: with empty options and no filePath the error names `options`, and with no year
    // and empty options it names `year`.
    const struct {
        const char* name;
        const char* args;
        const char* key;
    } cases[] = {
        {"get_w2_report", "{}", "taxYear"},
        {"save_w2_pdf", R"({"filePath":"/tmp/x.pdf"})", "year"},
        {"save_w2_pdf", R"({"year":2026})", "filePath"},
        {"save_1099nec_pdf", R"({"year":2026})", "filePath"},
        {"get_state_certificate", R"({"taxYear":2026})", "state"},
        {"save_efw2_file", R"({"options":{},"filePath":"/tmp/x"})", "year"},
        {"save_efw2_file", R"({"year":2026,"filePath":"/tmp/x"})", "options"},
        {"save_efw2_file", R"({"year":2026,"options":{}})", "options"},
        {"mark_filing_submitted", "{}", "filingId"},
    };
    for (const auto& c : cases) {
        const std::string body = refused(c.name, c.args);
        EXPECT_EQ(body.rfind(std::string("invalid args `") + c.key + "` for command `" + c.name + "`", 0), 0u)
            << c.name << ": " << body;
    }
    // A required key missing inside the options is named itself, so the user learns more than that
    // `options` is wrong.
    EXPECT_NE(refused("save_efw2_file", R"({"year":2026,"options":{"employment_code":"R"},"filePath":"/tmp/x"})")
                  .find("user_id"),
              std::string::npos);
    // resubmit may be left out, but text in its place makes the whole `options` argument invalid.
    EXPECT_NE(refused("save_efw2_file",
                      R"({"year":2026,"options":{"user_id":"ABCD1234","employment_code":"R","contact_name":"P",)"
                      R"("contact_phone":"1","contact_email":"e","resubmit":"yes"},"filePath":"/tmp/x"})")
                  .find("invalid args `options`"),
              std::string::npos);
    // formType may be missing or null, but a number is an argument error.
    EXPECT_NE(refused("get_filings", R"({"formType":5})").find("invalid args `formType`"), std::string::npos);
    // None of the rejected calls got as far as recording a filing.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM filings"), 0);
}

}  // namespace
}  // namespace qv::test
