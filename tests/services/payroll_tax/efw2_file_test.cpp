// The W-2 wage file against the independent EFW2 reader: the byte layout,
// the option and company checks in their order, the field rules, the
// optional records, and the refusals of what the layout cannot carry.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "services/crypto/encrypted_values.hpp"
#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll_tax/efw2_check.hpp"
#include "services/payroll_tax/efw2_file.hpp"

namespace {

using qv::format_app_error;
using qv::models::Efw2Options;
using qv::models::Efw2Output;
using qv::test::check_efw2;
using qv::test::efw2_field;
using qv::test::efw2_number;
using qv::test::Efw2Read;

// The defaults are deliberately untidy: the user ID has spaces around it and small letters, and
// the code is a small r. A file made with them shows that both are trimmed or put in capitals.
Efw2Options options(std::string user_id = " abcd1234 ", std::string code = "r") {
    Efw2Options o;
    o.user_id = std::move(user_id);
    o.employment_code = std::move(code);
    o.contact_name = "Pat Doe";
    o.contact_phone = "(503) 555-0100";
    o.contact_email = "pat@example.com";
    return o;
}

// Tests that want a file call made(), which also runs the reader over it; tests that want a
// refusal call refused(), which returns the message. Both go through make().
class Efw2File : public qv::test::PayrollYearTest {
protected:
    void SetUp() override {
        // The state is in small letters and the EIN has a hyphen, so the tests can see both
        // normalised in the file.
        company.exec("UPDATE company_settings SET company_name = 'Acme Tools', tax_id = '12-3456789', "
                     "address_line1 = '1 Mill Rd', city = 'Salem', state = 'or', postal_code = '97301'");
    }
    // An employee paid once in 2026 with the given paycheck figures (", col" / ", value" lists).
    std::int64_t paid(const std::string& first, const std::string& last, const std::string& emp_cols,
                      const std::string& emp_vals, const std::string& cols, const std::string& vals) {
        const auto id = hire(first, last, emp_cols, emp_vals);
        paycheck(run("2026-06-15"), id, cols, vals);
        return id;
    }
    // The ordinary employee: a valid SSN, no deferrals and no tips, so no warning and no RO
    // record. The taxes are 6.2% and 1.45% of 1000.
    std::int64_t plain(const std::string& first = "Ann", const std::string& last = "Lee") {
        return paid(first, last, ", ssn_encrypted", ", '123-45-6789'",
                    ", gross_pay, federal_tax, social_security, medicare, ss_taxable_wages, medicare_taxable_wages",
                    ", 1000, 100, 62, 14.5, 1000, 1000");
    }
    // Without a key the writer gets a null pointer, which is enough as long as the SSNs are stored
    // in plain digits.
    qv::Result<Efw2Output> make(const Efw2Options& o = options(), std::int32_t year = 2026,
                                const qv::crypto::SessionKey* k = nullptr) {
        return qv::payroll_tax::write_efw2_file(db(), year, o, k);
    }
    // A made file that the reader passes.
    Efw2Read made(const Efw2Options& o = options(), const qv::crypto::SessionKey* k = nullptr) {
        auto f = make(o, 2026, k);
        // The streamed message is evaluated only if the check fails, so error() isn't called on a
        // file that was made.
        EXPECT_TRUE(f) << format_app_error(f.error());
        // The empty read has no records, so a test that indexes into it should first check that
        // there are some.
        if (!f) return {};
        // Kept so that a test can look at the warnings, the count and the total, which aren't in
        // the text. A failed make leaves the previous output here.
        last = *f;
        auto read = check_efw2(f->text);
        // Each problem becomes its own test failure, so any test that calls made() also checks the
        // whole layout.
        for (const auto& p : read.problems) ADD_FAILURE() << p;
        return read;
    }
    std::string refused(const Efw2Options& o = options(), std::int32_t year = 2026) {
        auto f = make(o, year);
        EXPECT_FALSE(f) << "made a file";
        return f ? "" : format_app_error(f.error());
    }
    Efw2Output last;
};

TEST_F(Efw2File, OneEmployeeWithoutRoIsFiveLinesOf514Bytes) {
    plain();
    const auto read = made();
    // Five records of 514 bytes are 2570.
    EXPECT_EQ(last.text.size(), 2570u);
    EXPECT_EQ(read.kinds(), "RA RE RW RT RF");
    EXPECT_TRUE(last.warnings.empty());
    EXPECT_EQ(last.employee_count, 1);
    EXPECT_EQ(last.total_wages, 1000.0);
    const auto& ra = read.records[0];
    EXPECT_EQ(efw2_field(ra, 3, 11), "123456789");
    EXPECT_EQ(efw2_field(ra, 12, 19), "ABCD1234");
    EXPECT_EQ(efw2_field(ra, 29, 29), "0");
    EXPECT_EQ(efw2_field(ra, 38, 47), "ACME TOOLS");
    // State and ZIP are neighbours, 161-162 and 163-167, so one read covers both.
    EXPECT_EQ(efw2_field(ra, 161, 167), "OR97301");
    EXPECT_EQ(efw2_field(ra, 217, 226), "ACME TOOLS");
    EXPECT_EQ(efw2_field(ra, 396, 402), "PAT DOE");
    // The phone number is cut down to its ten digits, and five spaces fill the field.
    EXPECT_EQ(efw2_field(ra, 423, 437), "5035550100     ");
    // The email address keeps its small letters, unlike the names.
    EXPECT_EQ(efw2_field(ra, 446, 460), "pat@example.com");
    const auto& re = read.records[1];
    EXPECT_EQ(efw2_field(re, 3, 6), "2026");
    EXPECT_EQ(efw2_field(re, 8, 16), "123456789");
    EXPECT_EQ(efw2_field(re, 219, 219), "R");
    const auto& rw = read.records[2];
    EXPECT_EQ(efw2_field(rw, 3, 11), "123456789");
    // Amounts are whole cents with leading zeros: 1000.00 is 100000, filled up to eleven digits.
    EXPECT_EQ(efw2_field(rw, 188, 198), "00000100000");
    EXPECT_EQ(efw2_number(rw, 199, 209), 10000);
    EXPECT_EQ(efw2_number(rw, 243, 253), 1450);
    EXPECT_EQ(efw2_field(rw, 488, 488), "0");
}

TEST_F(Efw2File, ChecksRunInOrderAndNameWhatToFix) {
    const std::string year_text =
        "Validation error: This version implements the EFW2 layout for tax year 2026 only (SSA republishes the "
        "format every year). Requested year: 2025. Update the application before filing this year electronically.";
    // Both options are wrong here as well, so getting the year's message proves that the year is
    // tested first.
    EXPECT_EQ(refused(options("x", "x"), 2025), year_text);  // before any option is looked at
    const std::string bso = "Validation error: The BSO User ID must be exactly 8 characters (RA record, positions 12-19).";
    const std::string code = "Validation error: Employment code must be R (Form 941), A (943), F (944) or H (Household).";
    EXPECT_EQ(refused(options("ABC1234")), bso);
    // Eight letters, but seven of one byte and one of two make nine bytes, and positions in the
    // file are bytes.
    EXPECT_EQ(refused(options("abcdefgé")), bso);  // É is two bytes
    EXPECT_EQ(refused(options(" abcd1234 ", "941")), code);
    EXPECT_EQ(refused(options(" abcd1234 ", "X")), code);
    company.exec("UPDATE company_settings SET tax_id = '12-345678'");
    // The EIN is already too short at this point. The message about missing wage data therefore
    // shows which check comes first, and adding an employee then brings out the EIN's.
    EXPECT_EQ(refused(), "Not found: No W-2 wage data for 2026.");  // before the EIN
    plain();
    EXPECT_EQ(refused(), "Validation error: A 9-digit EIN is required in Company Settings before generating an "
                         "EFW2 file.");
    // No EIN at all is refused in the same way as one that is too short.
    company.exec("UPDATE company_settings SET tax_id = NULL");
    EXPECT_NE(refused().find("9-digit EIN"), std::string::npos);
}

TEST_F(Efw2File, FieldRulesForNamesZipAndSsn) {
    company.exec("UPDATE company_settings SET company_name = 'Bakery & Café, LLC', city = 'Bogotá', "
                 "postal_code = '97301-1234'");
    // The SSN has eight digits, and the doubled quote in the last name is SQL for a single
    // apostrophe.
    paid("José", "Núñez-O''Brien", ", ssn_encrypted, address_line1, city, state, postal_code",
         ", '123-45-678', '9 Elm St Apt Ü', 'Portland', 'or', '12345-6789'", ", gross_pay, ss_taxable_wages",
         ", 500, 500");
    const auto read = made();
    const auto rw = read.of("RW").at(0);
    // An unusable SSN doesn't stop the file: the field is filled with zeros, a warning names the
    // employee, and the wages are filed all the same.
    EXPECT_EQ(efw2_field(rw, 3, 11), "000000000");
    ASSERT_EQ(last.warnings.size(), 1u);
    EXPECT_EQ(last.warnings[0],
              "José Núñez-O'Brien: missing/invalid SSN — filed as zeros (SSA will follow up; correct it and file a "
              "W-2c).");
    // Accented letters fold onto their unaccented capitals, one position each, as in the ACH file.
    EXPECT_EQ(efw2_field(rw, 12, 26), "JOSE           ");
    EXPECT_EQ(efw2_field(rw, 42, 61), "NUNEZ-O'BRIEN       ");
    EXPECT_EQ(efw2_field(rw, 88, 101), "9 ELM ST APT U");
    EXPECT_EQ(efw2_field(rw, 132, 133), "OR");
    EXPECT_EQ(efw2_field(rw, 134, 142), "123456789");  // ZIP and its extension
    EXPECT_EQ(efw2_number(rw, 188, 198), 50000);      // still filed
    const auto& ra = read.records[0];
    const auto& re = read.records[1];
    // The company's name, city and ZIP appear three times, twice in RA and once in RE, so the same
    // three checks run at each set of positions.
    for (const auto& [record, name_at, city_at, zip_at] :
         {std::tuple{&ra, 38, 139, 163}, std::tuple{&ra, 217, 318, 342}, std::tuple{&re, 40, 141, 165}}) {
        const auto n = static_cast<std::size_t>(name_at);
        // The name is 18 characters, so n to n + 17 covers it exactly. If the accented letter took
        // two positions, the end would be cut off.
        EXPECT_EQ(efw2_field(*record, n, n + 17), "BAKERY & CAFE, LLC") << n;
        // Seven positions for a six-letter city: the space at the end shows that its accented
        // letter took one place.
        EXPECT_EQ(efw2_field(*record, static_cast<std::size_t>(city_at), static_cast<std::size_t>(city_at) + 6),
                  "BOGOTA ") << n;
        EXPECT_EQ(efw2_field(*record, static_cast<std::size_t>(zip_at), static_cast<std::size_t>(zip_at) + 8),
                  "973011234") << n;
    }
}

// Letters with no accent to strip are spelt out from the field's first
// position: never a leading blank, never a dropped letter.
TEST_F(Efw2File, NamesKeepEveryLetter) {
    // The space before the first name and the one after the last name are trimmed. In the last
    // name one letter becomes SS and so takes two positions, while the other becomes a single O.
    paid(" \xC5\x81ukasz", "Wei\xC3\x9F-\xC3\x98rsted ", ", ssn_encrypted", ", '123-45-6789'", ", gross_pay, ss_taxable_wages",
         ", 500, 500");
    const auto rw = made().of("RW").at(0);
    EXPECT_EQ(efw2_field(rw, 12, 26), "LUKASZ         ");
    EXPECT_EQ(efw2_field(rw, 42, 61), "WEISS-ORSTED        ");
}

// Only a nine-digit code has an extension; any other count fills the ZIP
// field from the left and leaves the extension blank.
TEST_F(Efw2File, ZipExtensionOnlyFromNineDigits) {
    // Hyphens and spaces don't count. 97301-12 has seven digits and 97301-12345 has ten, so both
    // keep the first five and leave the extension blank; 1234 is padded on the right.
    const std::pair<const char*, const char*> cases[] = {
        {"97301", "97301    "}, {"97301-1234", "973011234"}, {"973011234", "973011234"},
        {"97301 1234", "973011234"}, {"97301-12", "97301    "}, {"1234", "1234     "},
        {"97301-12345", "97301    "}, {"", "         "},
    };
    plain();
    for (const auto& [code, want] : cases) {
        company.exec(std::string("UPDATE company_settings SET postal_code = '") + code + "'");
        const auto read = made();
        // Ends the test before records[0] and records[1] are read, in case no file was made.
        ASSERT_EQ(read.records.size(), 5u) << code;
        EXPECT_EQ(efw2_field(read.records[0], 163, 171), want) << code;
        EXPECT_EQ(efw2_field(read.records[1], 165, 173), want) << code;
    }
}

TEST_F(Efw2File, ResubmissionFieldsOnlyWhenResubmitting) {
    plain();
    auto o = options();
    o.resub_wfid = "ABC123";
    // Position 29 is the flag and 30-35 the identifier. An identifier left over in the options
    // must not reach the file while the flag is 0.
    EXPECT_EQ(efw2_field(made(o).records[0], 29, 35), "0      ");
    o.resubmit = true;
    EXPECT_EQ(efw2_field(made(o).records[0], 29, 35), "1ABC123");
}

TEST_F(Efw2File, DeferralsGoToTheSlotOfTheirPlanType) {
    // The rows cover matching without regard to case ("401K"), a leading space that is not trimmed
    // and so is not matched, a type with no slot, and the one type that goes to RO and not to RW.
    struct Case {
        std::string plan;
        std::size_t slot;  // first position in RW, 0 when not in RW
        bool warns;
        bool ro;
    } cases[] = {
        {"401K", 287, false, false},   {"403b", 298, false, false},  {"sep_ira", 309, false, false},
        {" 401k", 0, true, false},     {"roth", 0, true, false},     {"simple_ira", 0, false, true},
    };
    for (const auto& c : cases) {
        // Removes the earlier case's data, the paychecks before the runs and employees they refer
        // to, so that each file has exactly one RW.
        company.exec("DELETE FROM payroll_items; DELETE FROM pay_runs; DELETE FROM employees");
        paid("Ann", "Lee", ", ssn_encrypted, retirement_plan_type", ", '123456789', '" + c.plan + "'",
             ", gross_pay, retirement_employee", ", 1000, 250");
        const auto read = made();
        const auto rw = read.of("RW").at(0);
        // 250.00 is 25000 cents and must stand in its own slot alone; for the types with no slot
        // all three stay 0.
        for (std::size_t slot : {287u, 298u, 309u})
            EXPECT_EQ(efw2_number(rw, slot, slot + 10), slot == c.slot ? 25000 : 0) << c.plan << " at " << slot;
        // The indicator follows deferrals reported in RW or in RO, so SIMPLE IRA sets it although
        // its RW slots are zero, and an unmapped type doesn't.
        EXPECT_EQ(efw2_field(rw, 488, 488), c.slot || c.ro ? "1" : "0") << c.plan;
        EXPECT_EQ(last.warnings.size(), c.warns ? 1u : 0u) << c.plan;
        if (c.warns) {
            // The plan type is quoted as stored, leading space included.
            EXPECT_EQ(last.warnings[0], "Ann Lee: retirement plan type '" + c.plan +
                                            "' — deferrals NOT reported in this file (401(k), 403(b), SARSEP and "
                                            "SIMPLE IRA are mapped). They are on the paper W-2 in box 12.");
        }
        EXPECT_EQ(read.kinds(), c.ro ? "RA RE RW RO RT RU RF" : "RA RE RW RT RF") << c.plan;
        if (c.ro) {
            // The same 25000 cents appear in the employee's RO and, as there is one RO, unchanged
            // in the RU total.
            EXPECT_EQ(efw2_number(read.of("RO")[0], 45, 55), 25000);
            EXPECT_EQ(efw2_number(read.of("RU")[0], 55, 69), 25000);
        }
    }
    // An unmapped plan type without deferrals: no warning.
    company.exec("UPDATE payroll_items SET retirement_employee = 0; UPDATE employees SET retirement_plan_type = 'roth'");
    // The unmapped type alone isn't enough for a warning; there have to be deferrals that the file
    // leaves out.
    made();
    EXPECT_TRUE(last.warnings.empty());
}

TEST_F(Efw2File, TipsHsaHalfCentsAndOvertimeWithSeveralEmployees) {
    // 0.125 is exactly one eighth in binary, so 12.5 cents is a true half and shows the rounding
    // rule. The tips are what call for an RO.
    paid("Bo", "Ash", ", ssn_encrypted", ", '111-22-3333'", ", gross_pay, hsa_contribution, tips, overtime_pay",
         ", 2000, 0.125, 40, 10");
    plain("Cy", "Birch");
    const auto read = made();
    // The RO follows Bo's RW directly and Cy has none. One RO is enough to require the RU.
    EXPECT_EQ(read.kinds(), "RA RE RW RO RW RT RU RF");
    const auto rw = read.of("RW");
    EXPECT_EQ(efw2_number(rw[0], 364, 374), 13);  // 0.125 -> 13 cents, halves away from zero
    EXPECT_EQ(efw2_number(read.of("RO")[0], 232, 242), 4000);
    EXPECT_EQ(efw2_number(read.of("RT")[0], 3, 9), 2);
    // RU counts RO records, not employees, so it says 1 where RT says 2.
    EXPECT_EQ(efw2_number(read.of("RU")[0], 3, 9), 1);
    EXPECT_EQ(efw2_number(read.of("RU")[0], 310, 324), 4000);
    ASSERT_EQ(last.warnings.size(), 1u);
    EXPECT_TRUE(last.warnings[0].starts_with("Bo Ash: has overtime pay — Box 12 Code TT")) << last.warnings[0];
    // Bo's 2000 less 0.125 is 1999.875, filed as 1999.88; with Cy's 1000 that makes 2999.88.
    EXPECT_EQ(last.total_wages, 2999.88);  // box 1 leaves the HSA contribution out (1999.875 to cents)
}

TEST_F(Efw2File, NegativeAndOverWideAmountsAreRefused) {
    // Ann has no paycheck, so the negative prior-payroll figure is her whole box 1.
    const auto ann = hire("Ann", "Lee", ", ssn_encrypted", ", '123456789'");
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of, box1_wages) VALUES (" +
                 std::to_string(ann) + ", 2026, '2026-03-31', -100)");
    EXPECT_EQ(refused(), "Validation error: Ann Lee has a negative box 1 wages for 2026 (-100.00). Correct the "
                         "payroll (or record a W-2c) before making the wage file.");
    // Leaves Ann without any 2026 wages, so the next refusal can only be about Bo.
    company.exec("DELETE FROM prior_payroll");
    // A thousand million dollars is 100000000000 cents, twelve digits for a field of eleven.
    paid("Bo", "Ash", ", ssn_encrypted", ", '111223333'", ", gross_pay", ", 1000000000");
    EXPECT_EQ(refused(), "Validation error: Bo Ash's box 1 wages (1000000000.00) does not fit the EFW2 field.");
    // The largest amount that fits: 99999999999 cents fill all eleven positions.
    company.exec("UPDATE payroll_items SET gross_pay = 999999999.99");
    EXPECT_EQ(efw2_field(made().of("RW")[0], 188, 198), "99999999999");
    // The test for negative amounts covers tips too, not just box 1.
    company.exec("UPDATE payroll_items SET tips = -5");
    EXPECT_NE(refused().find("Bo Ash has a negative tips for 2026 (-5.00)"), std::string::npos);
}

TEST_F(Efw2File, EncryptedNumbersNeedTheHeldKey) {
    turn_encryption_on();
    key.set("correct horse");
    // Sealed with the same key that the last step passes in, so the number can be read back there.
    auto sealed = qv::crypto::encrypt_field(db(), key, "123-45-6789");
    ASSERT_TRUE(sealed);
    paid("Ann", "Lee", ", ssn_encrypted, ssn_last_four", ", '" + *sealed + "', '6789'", ", gross_pay", ", 100");
    const std::string sealed_text =
        "Validation error: The employees' Social Security numbers are encrypted. Enter the encryption password "
        "under Settings → Encryption, then make the wage file again.";
    // No key at all and a key that was never set get the same refusal. The SSN is not treated as
    // missing, which would have filed zeros with a warning.
    EXPECT_EQ(refused(), sealed_text);
    qv::crypto::SessionKey locked;
    auto f = make(options(), 2026, &locked);
    ASSERT_FALSE(f);
    EXPECT_EQ(format_app_error(f.error()), sealed_text);
    // With the key held, the file carries the real digits without hyphens.
    EXPECT_EQ(efw2_field(made(options(), &key).of("RW")[0], 3, 11), "123456789");
    EXPECT_TRUE(last.warnings.empty());
}

}  // namespace

namespace {

// The reader itself: a made file that is then broken in one place is caught.
TEST(Efw2Reader, CatchesLayoutOrderAndTotalFaults) {
    // An offset is 514 times the record's index plus the position less 1. For the amount digit,
    // 514 * 2 + 190 is position 191 of the third record, inside RW 188-198. The total's offset is
    // RT position 21, where a 9 turns 100000 into 109000 while the RW still says 100000.
    struct Break {
        const char* what;
        std::size_t at;  // 0-based offset in the file
        char to;
    } breaks[] = {
        {"unlisted position", 514 * 2 + 300, 'X'},    // RW 301 is unlisted
        {"amount digit", 514 * 2 + 190, 'A'},         // RW box 1
        {"total", 514 * 3 + 20, '9'},                 // RT box 1 total
        {"line end", 514 * 1 + 513, 'x'},
        {"record id", 514 * 2 + 1, 'O'},              // RW -> RO
    };
    // The file is put together by hand from blank records, so this tests the reader without the
    // writer or a database.
    std::string good;
    {
        std::string r(512, ' ');
        // Replaces as many characters as it writes, so the record stays 512 long; `first` counts
        // from 1 as in the tables.
        auto put = [&](std::string& rec, std::size_t first, const std::string& v) { rec.replace(first - 1, v.size(), v); };
        std::string ra = r, re = r, rw = r, rt = r, rf = r;
        put(ra, 1, "RA123456789ABCD1234");
        put(ra, 29, "0");
        put(ra, 36, "99");
        put(ra, 500, "L");
        put(re, 1, "RE2026 123456789");
        put(re, 26, "0");
        put(re, 174, "N");
        put(re, 219, "R");
        put(re, 221, "0");
        put(rw, 1, "RW123456789");
        // Fills all the eleven-digit amounts, those that must be zeros included, because a blank
        // amount field would fail.
        for (std::size_t f : {188, 199, 210, 221, 232, 243, 254, 276, 287, 298, 309, 320, 331, 353, 364, 375, 386,
                              408, 419, 430, 441, 452, 463, 474})
            put(rw, f, std::string(11, '0'));
        // Has to come after the loop, which would otherwise put zeros over it. It matches the RT
        // total below.
        put(rw, 188, "00000100000");
        // Writes 486, 488 and 489 in one go; the space between is 487, which the table doesn't
        // list.
        put(rw, 486, "0 00");
        put(rt, 1, "RT0000001");
        for (std::size_t f : {10, 25, 40, 55, 70, 85, 100, 130, 145, 160, 175, 190, 205, 235, 250, 265, 280, 295, 310,
                              325, 340, 355, 370, 385, 400})
            put(rt, f, std::string(15, '0'));
        put(rt, 10, "000000000100000");
        put(rf, 1, "RF     000000001");
        for (const auto* rec : {&ra, &re, &rw, &rt, &rf}) good += *rec + "\r\n";
    }
    // The unbroken file must pass first, or the faults found below would prove nothing. front() is
    // evaluated only when there is a problem to show.
    ASSERT_TRUE(check_efw2(good).problems.empty()) << check_efw2(good).problems.front();
    for (const auto& b : breaks) {
        // A fresh copy each time, so one changed character is the only difference from the good
        // file.
        std::string bad = good;
        bad[b.at] = b.to;
        EXPECT_FALSE(check_efw2(bad).problems.empty()) << b.what;
    }
    // Without its last byte the file is 2569 bytes, not a multiple of 514, and the RF line is no
    // longer read.
    EXPECT_FALSE(check_efw2(good.substr(0, good.size() - 1)).problems.empty()) << "short file";
}

}  // namespace
