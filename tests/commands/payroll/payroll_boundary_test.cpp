// The payroll commands at the boundary, through the real dispatch: dates read
// by the one date check, figures within the one limit and not negative where
// they cannot be, routing numbers by their check digit, unknown ids refused
// by name, every refusal in words and leaving the file as it was; and the
// values the commands may take stored in cents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/payroll/payroll_lifecycle_support.hpp"
#include "support/table_digest.hpp"

namespace qv::test {
namespace {

// Texts of the database library that no reply may carry.
constexpr const char* kDatabaseTexts[] = {"constraint failed", "no rows", "SQLITE", "sqlite3"};

// Sends payroll commands through the dispatch with small JSON builders that tests extend by a text
// of extra members. Nearly all refusals go through refused_unchanged, so a refusal that alters a
// table fails even when its wording is right.
class PayrollBoundary : public PayrollLifecycleCommands {
protected:
    // The refusal of a call, the file unchanged by it, no database text in it.
    std::string refused_unchanged(std::string_view name, const std::string& args) {
        // The digest is taken on both sides of the call, so a command that writes something and
        // then fails without undoing it shows up as a difference.
        const auto before = table_digest(db());
        const std::string text = refused(name, args);
        // The arguments are cut to 200 characters because one case sends an SSN of more than a
        // million digits.
        EXPECT_EQ(table_digest(db()), before) << name << " changed the file: " << args.substr(0, 200);
        for (const char* raw : kDatabaseTexts)
            EXPECT_EQ(text.find(raw), std::string::npos) << name << " answered " << text;
        return text;
    }
    // The extra fields must begin with a comma, since they follow pay_rate directly. A field may
    // repeat one given here: with ,"pay_rate":-5 the object holds pay_rate twice, and the expected
    // refusal relies on the later value being the one read.
    static std::string employee(const std::string& fields) {
        return R"({"employee":{"first_name":"Cy","last_name":"Dole","pay_rate":20)" + fields + "}}";
    }
    // Creates the run and leaves it unapproved, so its paychecks can still be edited. The new run
    // is found as the highest id, which holds because nothing else creates runs in between.
    std::string draft_run() {
        ok("create_pay_run", R"({"payPeriodStart":"2026-03-01","payPeriodEnd":"2026-03-07",)"
                                                     R"("payDate":"2026-03-09"})");
        return std::to_string(scalar("SELECT MAX(id) FROM pay_runs"));
    }
    // Builds an otherwise acceptable paycheck edit of 40 regular hours, so a refusal can be traced
    // to the added fields. These too start with a comma and may repeat a member, as regular_hours
    // does in several cases; the later value counts.
    static std::string item(const std::string& run, std::int64_t employee, const std::string& fields) {
        return R"({"payRunId":)" + run + R"(,"employeeId":)" + std::to_string(employee) +
               R"(,"input":{"regular_hours":40,"overtime_hours":0,"bonus":0,"commission":0,"reimbursements":0,)"
               R"("ytd_gross_wages":0)" + fields + "}}";
    }
};

// One bad input, as JSON members to append, and the whole reply expected for it.
struct RefusalCase {
    std::string fields;
    std::string answer;
};

// Sends every bad field to both create_employee and update_employee, which must answer with the
// same words, and then checks the edges of what is accepted and the rule that employee numbers are
// unique.
TEST_F(PayrollBoundary, EmployeeFieldsAreRefusedInWords) {
    const std::string date = "Validation error: Hire date must be a valid date in YYYY-MM-DD format";
    const std::string huge = " is more than the program can hold";
    // The dates cover a day that does not exist, zeros, months and days out of range, missing
    // padding and text that is no date. 1e300 is a valid double far too large to store, and
    // 9223372036854775808 is one more than a signed 64-bit integer holds. The routing number fails
    // its check digit: with weights 3, 7, 1 the digits of 021000022 add up to 14 + 1 + 14 + 2 =
    // 31, which is not a multiple of 10. The SSN is 1,048,576 digits long.
    const std::vector<RefusalCase> cases = {
        {R"(,"hire_date":"2026-02-30")", date},
        {R"(,"hire_date":"0000-00-00")", date},
        {R"(,"hire_date":"9999-99-99")", date},
        {R"(,"hire_date":"2026-1-5")", date},
        {R"(,"hire_date":"'; DROP TABLE employees; --")", date},
        {R"(,"termination_date":"2026-02-30")",
         "Validation error: Termination date must be a valid date in YYYY-MM-DD format"},
        {R"(,"hire_date":"2026-03-01","termination_date":"2026-02-01")",
         "Validation error: The employment ends before it starts"},
        {R"(,"pay_rate":1e300)", "Validation error: Pay rate" + huge},
        {R"(,"pay_rate":9223372036854775808)", "Validation error: Pay rate" + huge},
        {R"(,"pay_rate":-5)", "Validation error: Pay rate can't be negative"},
        {R"(,"extra_withholding":1e300)", "Validation error: Extra withholding" + huge},
        {R"(,"retirement_contribution_value":1e300)", "Validation error: Retirement contribution" + huge},
        {R"(,"retirement_contribution_value":150)",
         "Validation error: Retirement contribution percent must be between 0 and 100"},
        {R"(,"employer_match_percent":150)", "Validation error: Employer match percent must be between 0 and 100"},
        {R"(,"employer_match_percent":-10)", "Validation error: Employer match percent must be between 0 and 100"},
        {R"(,"health_insurance_premium":1e300)", "Validation error: Health insurance premium" + huge},
        {R"(,"overtime_multiplier":1e300)", "Validation error: Overtime multiplier" + huge},
        {R"(,"pto_accrual_rate":1e300)", "Validation error: PTO accrual rate" + huge},
        {R"(,"pto_balance":1e300)", "Validation error: Vacation balance" + huge},
        {R"(,"email":"nobody")", "Validation error: Email is not a valid email address"},
        {R"(,"class_id":999)", "Not found: Class 999 not found"},
        {R"(,"wage_account_id":999)", "Not found: Wage account 999 not found"},
        {R"(,"pay_lines":[{"class_id":998}])", "Not found: Pay line class 998 not found"},
        {R"(,"bank_routing_number":"021000022")",
         "021000022 isn't a valid routing number \u2014 check it against your bank's ACH details."},
        {R"(,"ssn":")" + std::string(1 << 20, '1') + "\"",
         "SSN must be 9 digits and cannot begin with 9, 000, or 666."},
    };
    // Each case runs twice, once as a new employee and once as a change to Ann, so a rule enforced
    // in one command alone fails here.
    for (const auto& c : cases) {
        EXPECT_EQ(refused_unchanged("create_employee", employee(c.fields)), c.answer) << c.fields.substr(0, 80);
        EXPECT_EQ(refused_unchanged("update_employee", employee(R"(,"id":)" + id_text(ann) + c.fields)), c.answer)
            << c.fields.substr(0, 80);
    }
    // Blanks count as empty: a first name of three spaces is refused just like one of no
    // characters.
    for (const char* blank : {"", "   "}) {
        const std::string args = R"({"employee":{"first_name":")" + std::string(blank) +
                                 R"(","last_name":"Dole","pay_rate":20}})";
        EXPECT_EQ(refused_unchanged("create_employee", args), "Validation error: First name cannot be empty");
    }
    // Every field is acceptable here, so the unknown id is the sole reason for the refusal.
    EXPECT_EQ(refused_unchanged("update_employee", employee(R"(,"id":999)")), "Not found: Employee 999 not found");

    // What the rules allow is stored as given.
    ok("create_employee", employee(R"(,"hire_date":"2026-02-28","termination_date":"2026-02-28",)"
                                   R"("bank_routing_number":"021000021","employer_match_percent":100)"));
    // Hire and termination on the same day pass, and 100 is still a permitted percentage. The
    // routing number differs from the refused one in its last digit, giving 14 + 1 + 14 + 1 = 30.
    // The percentage reads 100.0 because SQLite writes a REAL that way. The query must come before
    // the update below, which renames Ann to Dole as well.
    EXPECT_EQ(cell("SELECT hire_date || ' ' || employer_match_percent FROM employees WHERE last_name = 'Dole'"),
              "2026-02-28 100.0");

    // An employee number another employee holds, in words; the employee's own
    // number passes its update.
    ok("update_employee", employee(R"(,"id":)" + id_text(ann) + R"(,"employee_number":"E-77")"));
    // Ann took E-77 in the update above, so the number is taken when the new employee asks for it.
    EXPECT_EQ(refused_unchanged("create_employee", employee(R"(,"employee_number":"E-77")")),
              "Validation error: Employee number E-77 is already used");
    // A new employee sent with the holder's id is still a new employee.
    EXPECT_EQ(refused_unchanged("create_employee",
                                employee(R"(,"id":)" + id_text(ann) + R"(,"employee_number":"E-77")")),
              "Validation error: Employee number E-77 is already used");
    ok("update_employee", employee(R"(,"id":)" + id_text(ann) + R"(,"employee_number":"E-77")"));
}

// Tries bad paycheck figures against a draft run, then makes one good edit and checks its pay and
// the run's total. The refused edits leave no trace, so all of them can share one run.
TEST_F(PayrollBoundary, PaycheckEditsAreRefusedBelowZeroAndPastTheLimit) {
    const std::string run = draft_run();
    const std::string huge = " is more than the program can hold";
    // Most cases spoil a single field, so the answer names that field. With 999999999999 regular
    // hours the hours themselves pass, but multiplied by the pay rate they exceed the limit, so
    // the answer names gross pay. Allocations are counted from 1 in the answers: the second entry,
    // with -8 hours, is Allocation 2.
    const std::vector<RefusalCase> cases = {
        {R"(,"regular_hours":1e300)", "Validation error: Regular hours" + huge},
        {R"(,"regular_hours":9223372036854775808)", "Validation error: Regular hours" + huge},
        {R"(,"regular_hours":-5)", "Validation error: Regular hours can't be negative"},
        {R"(,"overtime_hours":-1)", "Validation error: Overtime hours can't be negative"},
        {R"(,"overtime_hours":1e300)", "Validation error: Overtime hours" + huge},
        {R"(,"bonus":-1)", "Validation error: Bonus can't be negative"},
        {R"(,"bonus":1e300)", "Validation error: Bonus" + huge},
        {R"(,"commission":-1)", "Validation error: Commission can't be negative"},
        {R"(,"tips":-1)", "Validation error: Tips can't be negative"},
        {R"(,"cash_tips":1e300)", "Validation error: Cash tips" + huge},
        {R"(,"reimbursements":1e300)", "Validation error: Reimbursements" + huge},
        {R"(,"reimbursements":-1)", "Validation error: Reimbursements can't be negative"},
        {R"(,"advance_amount":1e300)", "Validation error: Advance" + huge},
        {R"(,"advance_repayment":-1)", "Validation error: Advance repayment can't be negative"},
        {R"(,"vacation_hours":-1)", "Validation error: Vacation hours can't be negative"},
        {R"(,"sick_hours":-1)", "Validation error: Sick hours can't be negative"},
        {R"(,"regular_hours":999999999999)", "Validation error: Gross pay" + huge},
        {R"(,"wage_allocations":[{"hours":1e300,"base_rate":30}])", "Validation error: Allocation 1 hours" + huge},
        {R"(,"wage_allocations":[{"hours":8,"base_rate":30},{"hours":-8,"base_rate":30}])",
         "Validation error: Allocation 2 hours can't be negative"},
        {R"(,"wage_allocations":[{"hours":8,"base_rate":30,"project_id":999}])",
         "Not found: Allocation 1 project 999 not found"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refused_unchanged("update_payroll_item", item(run, ann, c.fields)), c.answer) << c.fields;
    // The edit itself is acceptable and Ann exists, so what is refused is the run number 999.
    EXPECT_EQ(refused_unchanged("update_payroll_item", item("999", ann, "")), "Not found: Pay run 999 not found");

    // Accepted hours are paid in cents, and the run's totals are its paychecks' sums.
    ok("update_payroll_item", item(run, ann, R"(,"regular_hours":10.333)"));
    // At a rate of 25, 10.333 hours come to 258.325, and the half cent is rounded up to 258.33.
    EXPECT_EQ(item_text(std::stoll(run), ann, "gross_pay"), "258.33");
    // Both sides are rounded to whole cents before they are compared, so small floating-point
    // differences in the sum do not matter. SQLite answers 1 when the comparison is true.
    EXPECT_EQ(scalar("SELECT round(total_gross_pay * 100) = (SELECT round(SUM(gross_pay) * 100) FROM payroll_items "
                     "WHERE pay_run_id = " + run + ") FROM pay_runs WHERE id = " + run),
              1);
}

// Walks through the other payroll commands one after another, for leave, garnishments, earlier
// payroll, tax tables, tax payments and bank settings. For several of them a good value follows
// the refusals and is read back from its table.
TEST_F(PayrollBoundary, RunsLeaveTaxesAndSettingsAreRefusedInWords) {
    // Each date is valid on its own; it is their order, the 7th before the 1st, that is refused.
    EXPECT_EQ(refused_unchanged("create_pay_run", R"({"payPeriodStart":"2026-03-07","payPeriodEnd":"2026-03-01",)"
                                                  R"("payDate":"2026-03-09"})"),
              "Validation error: The pay period ends before it starts");

    // The text stops right after "balance": so that each call supplies the number and the closing
    // brace.
    const std::string pto = R"({"employeeId":)" + id_text(ann) + R"(,"leaveType":"vacation","date":"2026-03-01",)"
                                                                 R"("balance":)";
    EXPECT_EQ(refused_unchanged("adjust_pto_balance", pto + "1e300}"),
              "Validation error: Balance is more than the program can hold");
    ok("adjust_pto_balance", pto + "12.5}");
    ok("adjust_pto_balance", pto + "8}");
    // The second adjustment replaces the first: 12.5 and then 8 leaves 8.0, not 20.5.
    EXPECT_EQ(cell("SELECT CAST(pto_balance AS TEXT) FROM employees WHERE id = " + id_text(ann)), "8.0");

    // employee_id is put last so that the calls can finish the object with different ids and
    // amounts.
    const std::string garnishment = R"({"garnishment":{"garnishment_type":"child_support","method":"fixed",)"
                                    R"("percent":0,"max_percent":50,"priority":1,"is_active":true,"employee_id":)";
    EXPECT_EQ(refused_unchanged("create_garnishment", garnishment + R"(999,"amount":10}})"),
              "Not found: Employee 999 not found");
    // Ann exists, so the amount is now what stops the garnishment, where the call above failed on
    // its employee.
    EXPECT_EQ(refused_unchanged("create_garnishment", garnishment + id_text(ann) + R"(,"amount":1e300}})"),
              "Validation error: Garnishment amount is more than the program can hold");
    ok("create_garnishment", garnishment + id_text(ann) + R"(,"amount":10.1234}})");
    // The fractions of a cent are dropped by rounding to the nearest cent, from 10.1234 to 10.12.
    // The query needs no WHERE because the two refused calls left no row behind.
    EXPECT_EQ(cell("SELECT CAST(amount AS TEXT) FROM garnishments"), "10.12");

    // Holds the figures that stay the same at zero; each call adds the employee, gross wages,
    // state tax and state wages that it wants to test.
    const std::string prior = R"({"prior":{"tax_year":2026,"as_of":"2026-01-31","box1_wages":0,"federal_tax":0,)"
                              R"("ss_taxable_wages":0,"employee_ss_tax":0,"medicare_taxable_wages":0,)"
                              R"("employee_medicare_tax":0,"ss_tips":0,"employer_ss_tax":0,)"
                              R"("employer_medicare_tax":0,"employer_futa":0,"employee_id":)";
    EXPECT_EQ(refused_unchanged("set_prior_payroll", prior + R"(999,"gross_wages":10,"state_tax":0,"state_wages":0}})"),
              "Not found: Employee 999 not found");
    // Gross wages are fine in this call, so the message has to name the state tax.
    EXPECT_EQ(refused_unchanged("set_prior_payroll", prior + id_text(bob) + R"(,"gross_wages":10,"state_tax":-1,"state_wages":0}})"),
              "Validation error: State tax can't be negative");
    EXPECT_EQ(refused_unchanged("set_prior_payroll", prior + id_text(bob) + R"(,"gross_wages":1e300,"state_tax":0,"state_wages":0}})"),
              "Validation error: Gross wages is more than the program can hold");
    ok("set_prior_payroll", prior + id_text(bob) + R"(,"gross_wages":10.1234,"state_tax":0,"state_wages":10.1234}})");
    // Gross and state wages are both sent as 10.1234, so the rounding to cents is checked on two
    // separate columns.
    EXPECT_EQ(cell("SELECT CAST(gross_wages AS TEXT) || ' ' || CAST(state_wages AS TEXT) FROM prior_payroll"),
              "10.12 10.12");

    // The rates here are fractions, so 0.034 means 3.4 percent; in this call they are acceptable
    // and the wage base is at fault.
    EXPECT_EQ(refused_unchanged("save_state_suta_table", R"({"table":{"state_code":"CA","tax_year":2026,)"
                                                         R"("wage_base":1e300,"min_rate":0,"max_rate":0.062,)"
                                                         R"("new_employer_rate":0.034,"is_active":true}})"),
              "Validation error: Wage base is more than the program can hold");
    // The wage base is now a usable 7000, which leaves the negative minimum rate as the reason for
    // the refusal.
    EXPECT_EQ(refused_unchanged("save_state_suta_table", R"({"table":{"state_code":"CA","tax_year":2026,)"
                                                         R"("wage_base":7000,"min_rate":-0.1,"max_rate":0.062,)"
                                                         R"("new_employer_rate":0.034,"is_active":true}})"),
              "Validation error: Minimum rate must be a fraction between 0 and 1");
    // The employer's own rate has a wage base too, and it must meet the same limit with the same
    // words as the state table.
    EXPECT_EQ(refused_unchanged("save_employer_suta_rate", R"({"rate":{"state_code":"CA","tax_year":2026,)"
                                                           R"("rate":0.034,"wage_base":1e300}})"),
              "Validation error: Wage base is more than the program can hold");
    // The end of a local tax definition, shared by the three calls below, which differ in the id,
    // name and rate put before it.
    const std::string local_tax_rest = R"("tax_type":"flat","is_employer_paid":false,"is_active":true,)"
                                      R"("display_order":0}})";
    // A rate of 5 looks like five percent, but it would mean 500 percent as a fraction, so it is
    // refused.
    EXPECT_EQ(refused_unchanged("create_local_tax_definition",
                                R"({"definition":{"name":"City","default_rate":5,)" + local_tax_rest),
              "Validation error: Default rate must be a fraction between 0 and 1");
    // A single blank is not a name, the same rule as for an employee's first name.
    EXPECT_EQ(refused_unchanged("create_local_tax_definition",
                                R"({"definition":{"name":" ","default_rate":0.01,)" + local_tax_rest),
              "Validation error: Name cannot be empty");
    EXPECT_EQ(refused_unchanged("update_local_tax_definition",
                                R"({"definition":{"id":999,"name":"City","default_rate":0.01,)" + local_tax_rest),
              "Not found: Local tax definition 999 not found");

    // Ann is a real employee, so the class is the part that is not found.
    EXPECT_EQ(refused_unchanged("set_employee_workers_comp_class", R"({"employeeId":)" + id_text(ann) +
                                                                      R"(,"classId":999})"),
              "Not found: Workers' compensation class 999 not found");

    // The period is left to each call: the first puts it in the wrong order, the second gives a
    // proper quarter with an unknown bank account.
    const std::string payment = R"({"payment":{"tax_type":"federal_941","payment_date":"2026-04-15","amount":100,)";
    EXPECT_EQ(refused_unchanged("create_tax_payment",
                                payment + R"("period_start":"2026-03-31","period_end":"2026-01-01"}})"),
              "Validation error: The tax period ends before it starts");
    EXPECT_EQ(refused_unchanged("create_tax_payment", payment + R"("period_start":"2026-01-01",)"
                                                                R"("period_end":"2026-03-31","bank_account_id":999}})"),
              "Not found: bank account 999 not found");
    // An adjustment may be negative, as the accepted call below shows, so size is the limit tested
    // here.
    EXPECT_EQ(refused_unchanged("set_941_adjustments", R"({"year":2026,"quarter":1,"sickPay":1e300,"tipsGtl":0})"),
              "Validation error: Sick pay adjustment is more than the program can hold");
    ok("set_941_adjustments", R"({"year":2026,"quarter":1,"sickPay":-10.1234,"tipsGtl":2.005})");
    // -10.1234 becomes -10.12. The stored double nearest to 2.005 lies slightly below it, so
    // rounding its exact binary value would give 2.00; the expected 2.01 requires the amount to be
    // rounded as the decimal figure that was typed.
    EXPECT_EQ(cell("SELECT CAST(sick_pay AS TEXT) || ' ' || CAST(tips_gtl AS TEXT) FROM form_941_adjustments"),
              "-10.12 2.01");

    // Complete settings with a valid routing number, open at the end for the bank account id, so
    // that the id alone decides the outcome.
    const std::string settings = R"({"settings":{"odfi_routing":"021000021","odfi_name":"Bank","company_name":"Co",)"
                                 R"("company_identification":"1234567890","immediate_origin":"1234567890",)"
                                 R"("immediate_origin_name":"Co","entry_description":"PAYROLL","balanced":false,)"
                                 R"("offset_account_type":"checking","bank_account_id":)";
    // A negative id gets the same answer as one that is merely unused, with the id repeated as it
    // was sent.
    for (const char* bad : {"999", "-1"})
        EXPECT_EQ(refused_unchanged("save_direct_deposit_settings", settings + bad + "}}"),
                  "Not found: Bank account " + std::string(bad) + " not found");
    // The employee is looked up before any file is recorded. The digest comparison covers the
    // tables, not the path on disk.
    EXPECT_EQ(refused_unchanged("create_prenote_file", R"({"employeeIds":[999],"effectiveDate":"2026-03-10",)"
                                                       R"("filePath":"/tmp/never.ach"})"),
              "Not found: Employee 999 not found");
}

// A bill payment must name the bank account it cannot find. The bill has to be stored first, with
// 100 still owed, so that a payment of 10 is acceptable apart from its account.
TEST_F(PayrollBoundary, BillPaymentsNameAnUnknownBankAccount) {
    company.exec("INSERT INTO vendors (company_name) VALUES ('Bolt')");
    const std::string vendor = std::to_string(scalar("SELECT MAX(id) FROM vendors"));
    // This account has two uses: the bill's line is charged to it, and its id later stands in as a
    // bank account. It exists in the ledger, so looking merely for an account with that id would
    // wrongly accept it.
    const std::string expense = std::to_string(account_id("6400"));
    ok("create_bill", R"({"bill":{"bill_number":"B-1","vendor_id":)" + vendor +
                          R"(,"bill_date":"2026-03-01","due_date":"2099-03-31","status":"unpaid","subtotal":100,)"
                          R"("tax_amount":0,"total":100,"amount_paid":0,"balance_due":100,)"
                          R"("line_items":[{"account_id":)" + expense +
                          R"(,"description":"Paper","quantity":1,"unit_price":100,"line_total":100,)"
                          R"("line_order":0}]}})");
    const std::string bill = std::to_string(scalar("SELECT MAX(id) FROM bills"));
    // An unknown id, -1, and the id of a ledger account that is no bank account.
    for (const std::string& bad : {std::string("999"), std::string("-1"), expense}) {
        // The refusal must also leave the bill untouched: a payment row or a reduced balance would
        // change the digest.
        const std::string text = refused_unchanged(
            "record_bill_payment", R"({"payment":{"bill_id":)" + bill +
                                       R"(,"payment_date":"2026-03-05","amount":10,"bank_account_id":)" + bad + "}}");
        // The check looks for the sentence inside the reply instead of comparing all of it, so the
        // prefix is left open, but the rejected id must appear in it.
        EXPECT_NE(text.find("Bank account " + bad + " not found"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace qv::test
