// Impossible payroll and tax values sent through both doors of one company:
// the window's named command and the LAN host's remote command call the same
// service, so each is refused there, in the same words, and the file is left
// as it was. A check kept in only one door, or worded twice, fails here.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "lib/app_state.hpp"
#include "support/lan_words.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"
#include "support/table_digest.hpp"

namespace qv::boundary {
namespace {

// Drives a table of bad values through the window dispatcher and the LAN harness over one database
// and compares the answers. Each row names a command, its arguments in either key style and the
// expected message; small builders fill in the long JSON so that a row shows little more than the
// value at fault. For each row the loop takes a digest of the tables, calls the window, then the
// LAN, and takes the digest again, so one comparison covers both calls. Two accepted requests
// close the test, to show that the limits don't refuse good values.
struct Refusal {
    std::string command;
    std::string window_args;  // the window's keys (lower camel case)
    std::string lan_args;     // the LAN host's keys (snake case); empty: the window's
    // The window's wording in full, prefix included; the loop passes it through test::lan_words
    // before comparing it with the LAN's message.
    std::string words;
};

// The year is text pasted in without quotes, so it arrives as a JSON number: ("CA", "0") gives
// "state_code":"CA","tax_year":0. The other fields stay fixed, which leaves the state or the year
// as the cause of a refusal.
std::string state_table(const std::string& code, const std::string& year) {
    return R"({"table":{"state_code":")" + code + R"(","tax_year":)" + year +
           R"(,"tax_type":"flat_rate","flat_rate":0.04,"standard_deduction_single":0,"standard_deduction_married":0,)"
           R"("standard_deduction_married_separately":0,"standard_deduction_head_of_household":0,"allowance_value":0,)"
           R"("additional_exemption":0,"minimum_withholding_threshold":0,"is_active":true}})";
}

// The wage base is raw JSON too, which lets a row send 1e13 in exponent form. The year and the
// rate of 0.027 are values the service accepts.
std::string suta_rate(const std::string& code, const std::string& base) {
    return R"({"rate":{"state_code":")" + code + R"(","tax_year":2026,"rate":0.027,"wage_base":)" + base + "}}";
}

// One database serves all the rows. That works because each refusal must leave the tables
// unchanged, so no row depends on those before it.
TEST(PayrollRefusalsBothDoors, EachImpossibleValueIsRefusedByTheServiceInOneSetOfWords) {
    test::RemoteHarness h;
    lib::AppState window;
    // Both doors work on the harness's database, so a digest taken there sees a write made through
    // either one.
    window.database = h.shared();
    // Gives the rows that send employee_id 1 an employee to point at, so they are refused for the
    // bad value and not for a missing employee.
    h.exec("INSERT INTO employees (first_name, last_name, pay_rate, hire_date) VALUES ('Ada', 'Byrne', 20, "
           "'2026-01-05')");
    // The LAN calls are made as an administrator, so the answer turns on the values and not on a
    // missing grant.
    const auto lan = test::RemoteHarness::admin();

    // Goes with the commands whose argument is called year; the wording after it goes with those
    // that take a tax year.
    const std::string year = "Validation error: Year must be from 2000 to 2100, the years the program has tax tables for";
    const std::string tax_year =
        "Validation error: Tax year must be from 2000 to 2100, the years the program has tax tables for";
    // ZZ has two letters and is still refused with these words, so the check is against the real
    // states and not just the length.
    const std::string state = "Validation error: State must be the two-letter code of a US state (such as TX)";
    // The state withholding tables answer a bad year in words of their own, for create, update and
    // import alike.
    const std::string table_year = "Validation error: Enter the year the table is for.";
    const std::string choose_state = "Validation error: Choose the state (two letters, e.g. TX).";
    // The extra fields follow pay_rate directly, so they must begin with a comma. An empty string
    // leaves the hire date out, which is the first employee case.
    auto employee = [](const std::string& fields) {
        return R"({"employee":{"first_name":"Cy","last_name":"Dole","pay_rate":20)" + fields + "}}";
    };
    // The type comes with its own JSON quotes and the percent without any, so a row can send a
    // blank type or a number out of range.
    auto garnishment = [](const std::string& type, const std::string& percent) {
        return R"({"garnishment":{"employee_id":1,"garnishment_type":)" + type +
               R"(,"method":"percent","amount":0,"percent":)" + percent +
               R"(,"max_percent":25,"priority":5,"is_active":true}})";
    };
    // A row with two bad values fixes the order of the checks: year 99999 with quarter 5 must be
    // answered for the year, and state ZZ with tax year 0 for the state. The state " tx " with
    // year 0 gets the tax year message, so spaces and lower case pass the state check. 1999 and
    // 2101 lie one step outside the range of 2000 to 2100. The start date 2026-02-30 has the right
    // shape but is no day of the calendar, so matching the pattern is not enough.
    const std::vector<Refusal> cases = {
        // The federal returns, the W-2 figures and the year's liabilities.
        {"get_form_941", R"({"year":0,"quarter":1})", "", year},
        {"get_form_941", R"({"year":99999,"quarter":5})", "", year},
        {"get_form_940", R"({"year":-1})", "", year},
        {"get_form_94x", R"({"year":2101})", "", year},
        {"get_tax_liability_summary", R"({"year":1999})", "", year},
        {"set_941_adjustments", R"({"year":99999,"quarter":1,"sickPay":1,"tipsGtl":0,"note":null})",
         R"({"year":99999,"quarter":1,"sick_pay":1,"tips_gtl":0})", year},
        {"get_w2_report", R"({"taxYear":0})", R"({"tax_year":0})", tax_year},
        {"get_efile_mandate_status", R"({"taxYear":99999})", R"({"tax_year":99999})", tax_year},
        {"get_1099_report", R"({"taxYear":1999,"threshold":null})", R"({"tax_year":1999})", tax_year},
        {"set_prior_payroll",
         R"({"prior":{"employee_id":1,"tax_year":1950,"as_of":"1950-03-31","gross_wages":5000,"box1_wages":5000,)"
         R"("federal_tax":0,"state_tax":0,"state_wages":0,"ss_taxable_wages":5000,"employee_ss_tax":0,)"
         R"("medicare_taxable_wages":5000,"employee_medicare_tax":0,"ss_tips":0,"employer_ss_tax":0,)"
         R"("employer_medicare_tax":0,"employer_futa":0}})",
         "", tax_year},
        // The state certificate: the state first, then the year.
        {"get_state_certificate", R"({"state":"../../etc","taxYear":2026})", R"({"state":"../../etc","tax_year":2026})",
         state},
        {"get_state_certificate", R"({"state":"ZZ","taxYear":0})", R"({"state":"ZZ","tax_year":0})", state},
        {"get_state_certificate", R"({"state":" tx ","taxYear":0})", R"({"state":" tx ","tax_year":0})", tax_year},
        // Withholdings owed: real days, in order.
        {"get_withholdings_owed", R"({"startDate":"2026-02-30","endDate":"2026-03-31"})",
         R"({"start_date":"2026-02-30","end_date":"2026-03-31"})",
         "Validation error: Start date must be a valid date in YYYY-MM-DD format"},
        {"get_withholdings_owed", R"({"startDate":"2026-01-01","endDate":"zzzz"})",
         R"({"start_date":"2026-01-01","end_date":"zzzz"})",
         "Validation error: End date must be a valid date in YYYY-MM-DD format"},
        {"get_withholdings_owed", R"({"startDate":"2026-04-01","endDate":"2026-03-31"})",
         R"({"start_date":"2026-04-01","end_date":"2026-03-31"})", "Validation error: The period ends before it starts"},
        // State withholding tables and unemployment rates.
        {"create_state_tax_table", state_table("CA", "0"), "", table_year},
        {"create_state_tax_table", state_table("CA", "99999"), "", table_year},
        {"create_state_tax_table", state_table("../../etc", "2026"), "", choose_state},
        {"update_state_tax_table", state_table("CA", "1999"), "", table_year},
        {"import_state_tax_table",
         R"({"parsed":{"state_code":"CA","tax_year":99999,"tax_type":"flat_rate","flat_rate":0.04,"rows":[],)"
         R"("errors":[],"warnings":[]}})",
         "", table_year},
        {"import_state_tax_table",
         R"({"parsed":{"state_code":"ZZ","tax_year":2026,"rows":[],"errors":[],"warnings":[]}})", "", choose_state},
        {"save_employer_suta_rate", suta_rate("ZZ", "9000"), "", choose_state},
        {"save_employer_suta_rate", suta_rate("TX", "1e13"), "",
         "Validation error: Wage base is more than the program can hold"},
        {"get_states_missing_suta_rate", R"({"taxYear":0})", R"({"tax_year":0})", tax_year},
        {"create_local_tax_definition",
         R"({"definition":{"name":"City","tax_type":"flat","default_rate":5,"is_employer_paid":false,)"
         R"("is_active":true,"display_order":1}})",
         "", "Validation error: Default rate must be a fraction between 0 and 1"},
        {"create_local_tax_definition",
         R"({"definition":{"name":" ","tax_type":"flat","default_rate":0.01,"is_employer_paid":false,)"
         R"("is_active":true,"display_order":1}})",
         "", "Validation error: Name cannot be empty"},
        // Employees, garnishments, direct deposit and vehicles.
        {"create_employee", employee(""), "", "Validation error: Hire date cannot be empty"},
        {"create_employee", employee(R"(,"hire_date":"2026-01-05","work_state":"ZZ")"), "",
         "Validation error: Work state must be the two-letter code of a US state (such as TX)"},
        {"create_employee", employee(R"(,"hire_date":"2026-01-05","federal_allowances":-1)"), "",
         "Validation error: Federal allowances can't be negative"},
        {"create_employee", employee(R"(,"hire_date":"2026-01-05","bank_account_type":"Money market")"), "",
         "Validation error: Bank account type must be Checking or Savings (it was \"Money market\")"},
        {"create_garnishment", garnishment(R"("creditor")", "150"), "",
         "Validation error: Garnishment percent must be between 0 and 100"},
        {"create_garnishment", garnishment(R"(" ")", "10"), "", "Validation error: Garnishment type cannot be empty"},
        {"save_direct_deposit_settings",
         R"({"settings":{"bank_account_id":1,"odfi_routing":"abc","odfi_name":"First Bank","company_name":"Acme",)"
         R"("company_identification":"1234567890","immediate_origin":"1234567890","immediate_origin_name":"First Bank",)"
         R"("entry_description":"PAYROLL","balanced":false,"offset_account_type":"checking"}})",
         "", "Validation error: The routing number can hold only digits (spaces and dashes between them are fine)"},
        {"save_direct_deposit_settings",
         R"({"settings":{"bank_account_id":1,"odfi_routing":"","odfi_name":"First Bank","company_name":"Acme",)"
         R"("company_identification":"1234567890","immediate_origin":"1234567890","immediate_origin_name":"First Bank",)"
         R"("entry_description":"PAYROLL","balanced":false,"offset_account_type":"checking"}})",
         "", "Validation error: Enter your bank's 9-digit routing number, as your bank's ACH details give it."},
        {"create_vehicle", R"({"vehicle":{"name":"Van","year":99999,"odometer_start":0,"is_active":true}})", "",
         "Validation error: Year must be from 1900 to 2100"},
    };
    for (const auto& c : cases) {
        // Taken anew for each row, so a change to the file is reported against the row that made
        // it and not against all the later ones.
        const std::uint64_t before = test::table_digest(h.db());
        const auto mine = test::dispatch_and_wait(window, c.command, c.window_args);
        // EXPECT rather than ASSERT, so one accepted value doesn't hide the results of the
        // remaining rows.
        EXPECT_FALSE(mine.ok) << "the window accepted " << c.command << " " << c.window_args;
        EXPECT_EQ(mine.body, c.words) << "window " << c.command << " " << c.window_args;
        const std::string& lan_args = c.lan_args.empty() ? c.window_args : c.lan_args;
        const auto r = h.reply(lan, c.command, lan_args);
        // The outcome is a variant: the pointer is null when it holds something other than an
        // error, which here means that the command was accepted.
        const auto* e = std::get_if<BoundaryError>(&r.outcome);
        EXPECT_NE(e, nullptr) << "the LAN host accepted " << c.command << " " << lan_args;
        // EXPECT_NE doesn't end the test, so the pointer has to be tested again before it is read.
        if (e) {
            // The LAN's message is not the window's letter for letter: the set-up handler tests
            // expect "Choose the state (two letters, e.g. TX)." from it, with no "Validation
            // error: " in front.
            EXPECT_EQ(e->message, test::lan_words(c.words)) << "LAN " << c.command << " " << lan_args;
        }
        // Compared after both calls, so a mismatch tells which command wrote something but not
        // through which door.
        EXPECT_EQ(test::table_digest(h.db()), before) << c.command << " changed the file";
    }
    // What the checks let through is answered by both doors, the state as
    // the tables keep it.
    EXPECT_TRUE(test::dispatch_and_wait(window, "get_state_certificate", R"({"state":" il ","taxYear":2100})").ok);
    // 2000 is the lowest year allowed and 2100, in the call before, the highest, so both ends of
    // the range are tried from the inside.
    EXPECT_EQ(h.ok(lan, "get_states_missing_suta_rate", R"({"tax_year":2000})").is_array(), true);
}

}  // namespace
}  // namespace qv::boundary
