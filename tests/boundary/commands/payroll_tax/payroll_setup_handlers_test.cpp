// The host's payroll set-up commands through the remote frame: the worked
// refusals of the reclass review, unemployment rates, garnishments, local
// taxes and state tables, their bookkeeping, and two resolves at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "boundary/commands/payroll/payroll_remote_books.hpp"

namespace qv::boundary {
namespace {

using test::kPayrollReader;
using test::kPayrollWriter;

// Runs payroll set-up commands through the remote harness on a database seeded by the inherited
// helpers. One test sends requests that must be refused, checks that they stored nothing, and then
// works through accepted ones in sequence, where later steps rely on rows left by earlier ones.
// The other sends the same split of one paycheck from two threads and requires exactly one to be
// applied. Both start from a processed paycheck given 25.00 of other deductions, the amount a
// resolve must divide between federal and state tax.
class PayrollSetupHandlers : public ::testing::Test, public test::PayrollRemoteBooks {
protected:
    // A processed paycheck still carrying 25.00 of other deductions; its id.
    std::int64_t paycheck_to_sort() {
        // Ann has to be hired before the run is processed, or the run would have no item for her
        // to be found below.
        const auto ann = hire("Ann", "Lee");
        const auto run = processed_run("2026-03-06");
        const auto item = scalar("SELECT id FROM payroll_items WHERE pay_run_id = " + std::to_string(run) +
                                 " AND employee_id = " + std::to_string(ann));
        // Set by SQL after processing, so the paycheck is finished and yet has an amount that
        // nobody has sorted out.
        h.exec("UPDATE payroll_items SET other_deductions = 25 WHERE id = " + std::to_string(item));
        return item;
    }
};

// The order of steps matters: the refused resolves must leave the 25.00 untouched, because the
// accepted one further down splits the same paycheck.
TEST_F(PayrollSetupHandlers, WorkedRefusalsAndAnswers) {
    const auto item = std::to_string(paycheck_to_sort());
    // The helper returns only the paycheck's id, so Ann's own is read back here; she is the one
    // employee this test hires.
    const auto ann = std::to_string(scalar("SELECT MIN(id) FROM employees"));
    struct Case {
        std::string command;
        std::string args;
        std::string code;
        // Empty where only the code is compared, as in the invalid_args rows.
        std::string message;
    };
    // The code tells two kinds of refusal apart: validation for a readable request with a bad
    // value, invalid_args for one whose arguments don't fit, such as an empty object or the type
    // "Flat" with a capital. 10.00 and 14.99 make 24.99, one cent short of 25.00. -1 and 26 do add
    // up to 25, so only a check on the sign can refuse them. The unemployment rate is sent as a
    // fraction: 2.7 would be 270 percent, far over the limit of 20, while 0.027 is 2.7 percent.
    const std::vector<Case> cases = {
        {"resolve_withholding_reclass", R"({"payroll_item_id":)" + item + R"(,"federal_amount":10.0,"state_amount":14.99})",
         "validation",
         "The federal and state amounts add up to 24.99, but the paycheck has 25.00 to split."},
        {"resolve_withholding_reclass", R"({"payroll_item_id":)" + item + R"(,"federal_amount":-1,"state_amount":26})",
         "validation", "Enter the federal and state amounts, neither below zero."},
        {"save_employer_suta_rate", R"({"rate":{"state_code":"TX","tax_year":2026,"rate":2.7,"wage_base":9000}})",
         "validation",
         "Enter the rate from your state's notice, as a percentage between 0 and 20."},
        {"save_employer_suta_rate", R"({"rate":{"state_code":"T1","tax_year":2026,"rate":0.027,"wage_base":9000}})",
         "validation", "Choose the state (two letters, e.g. TX)."},
        {"create_garnishment",
         R"({"garnishment":{"employee_id":)" + ann +
             R"(,"garnishment_type":"creditor","method":"percent","amount":0,"percent":15,"max_percent":120,"priority":1,"is_active":true}})",
         "validation", "Max percent must be between 0 and 100"},
        {"create_garnishment", "{}", "invalid_args", ""},
        {"update_local_tax_definition",
         R"({"definition":{"name":"City","tax_type":"flat","default_rate":0.01,"is_employer_paid":false,"is_active":true,"display_order":1}})",
         "validation", "Definition ID required"},
        {"create_local_tax_definition",
         R"({"definition":{"name":"City","tax_type":"Flat","default_rate":0.01,"is_employer_paid":false,"is_active":true,"display_order":1}})",
         "invalid_args", ""},
        {"create_state_tax_table",
         R"({"table":{"state_code":"TX","tax_year":2026,"tax_type":"no_tax","standard_deduction_single":0,"standard_deduction_married":0,"standard_deduction_married_separately":0,"standard_deduction_head_of_household":0,"allowance_value":0,"additional_exemption":0,"minimum_withholding_threshold":0}})",
         "invalid_args", ""},
        {"import_state_tax_table", R"({"parsed":{"rows":[],"errors":[],"warnings":[]}})", "validation",
         "State code is required"},
        {"get_form_941", R"({"year":2026,"quarter":5})", "validation", "Quarter must be 1–4"},
        {"render_form_941_pdf", R"({"year":2026,"quarter":0})", "validation", "Quarter must be 1–4"},
        {"set_941_adjustments", R"({"year":2026,"quarter":0,"sick_pay":1,"tips_gtl":0})", "validation",
         "Quarter must be 1–4"},
        {"render_form_94x_pdf", R"({"year":2026})", "invalid_args", ""},
        {"create_tax_payment",
         R"({"payment":{"tax_type":"federal_941","payment_date":"2026-4-1","amount":10,"period_start":"2026-01-01","period_end":"2026-03-31"}})",
         "validation", "Enter the date the payment was made."},
    };
    for (const auto& c : cases) {
        const auto e = h.err(kPayrollWriter, c.command, c.args);
        EXPECT_EQ(e.code, c.code) << c.command << " " << c.args;
        if (!c.message.empty()) {
            EXPECT_EQ(e.message, c.message) << c.command;
        }
    }
    // Counts can't be negative, so a sum of 0 means that each table is empty of what the refused
    // rows tried to store. State tables are counted for TX alone, the state the refused table
    // named.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employer_suta_rates") + scalar("SELECT COUNT(*) FROM garnishments") +
                  scalar("SELECT COUNT(*) FROM local_tax_definitions") +
                  scalar("SELECT COUNT(*) FROM state_tax_tables WHERE state_code = 'TX'"),
              0);

    // The array form resolves as the object does; rounded to cents the split adds up.
    EXPECT_TRUE(h.ok(kPayrollWriter, "resolve_withholding_reclass", "[" + item + ",10.004,15.0]").is_null());
    // Counting all the audit rows of this paycheck also shows that the two refused resolves left
    // none.
    EXPECT_EQ(audit_rows("table_name = 'payroll_items' AND record_id = " + item), 1);  // the service's row only
    // The amounts still add up to 25, so this refusal comes from the paycheck being settled
    // already and not from the split.
    EXPECT_EQ(h.err(kPayrollWriter, "resolve_withholding_reclass", "[" + item + ",10,15]").message,
              "That paycheck has nothing left to sort out.");
    // The array lives inside a temporary reply that ends with this statement, so its size is read
    // on the spot.
    EXPECT_EQ(test::arr(h.ok(kPayrollReader, "get_withholding_reclass_notice").find("unresolved")).size(), 0u);

    const auto rate = h.ok(kPayrollWriter, "save_employer_suta_rate",
                           R"({"rate":{"state_code":" tx ","tax_year":2026,"rate":0.027,"wage_base":9000}})");
    // The same state and year as the save before, once the code is trimmed and put in capitals, so
    // this must update that row and return the same id.
    const auto again = h.ok(kPayrollWriter, "save_employer_suta_rate",
                            R"({"rate":{"state_code":"TX","tax_year":2026,"rate":0.03,"wage_base":9000}})");
    EXPECT_EQ(test::num(&rate), test::num(&again));
    // Shows both effects in one string: the code stored as TX although it was first sent as " tx
    // ", and the second rate in place of 0.027.
    EXPECT_EQ(text("SELECT state_code || ' ' || rate FROM employer_suta_rates"), "TX 0.03");

    const auto tax = h.ok(kPayrollWriter, "create_local_tax_definition",
                          R"({"definition":{"name":"School","tax_type":"graduated","default_rate":0.01,"is_employer_paid":false,"is_active":true,"display_order":1}})");
    // A new graduated tax starts without brackets. The 0 must really be in the reply, since num
    // gives -1 for an absent field.
    EXPECT_EQ(test::num(tax.find("bracket_count")), 0);
    // With an id present the request gets past "Definition ID required" and is refused because no
    // such row exists.
    EXPECT_EQ(h.err(kPayrollWriter, "update_local_tax_definition",
                    R"({"definition":{"id":999,"name":"X","tax_type":"flat","default_rate":0.01,"is_employer_paid":false,"is_active":true,"display_order":1}})")
                  .message,
              "Local tax definition 999 not found");
    EXPECT_NE(h.ok(kPayrollReader, "get_tax_table_template", R"({"tax_type":"BRACKETED"})").string_if(), nullptr);
    EXPECT_EQ(h.ok(kPayrollWriter, "import_default_state_tables").size(), 10u);
    // This table includes is_active, unlike the refused TX one, and gets as far as the state
    // check, where ZZ fails.
    EXPECT_EQ(h.err(kPayrollWriter, "update_state_tax_table",
                     R"({"table":{"state_code":"ZZ","tax_year":2026,"tax_type":"no_tax","standard_deduction_single":0,"standard_deduction_married":0,"standard_deduction_married_separately":0,"standard_deduction_head_of_household":0,"allowance_value":0,"additional_exemption":0,"minimum_withholding_threshold":0,"is_active":true}})")
                    .message,
              "Choose the state (two letters, e.g. TX).");
    // An update for an unknown state must not create the table either.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_tables WHERE state_code = 'ZZ'"), 0);

    const auto payment = h.ok(kPayrollWriter, "create_tax_payment",
                              R"({"payment":{"tax_type":"federal_941","payment_date":"2026-04-01","amount":10.125,"period_start":"2026-01-01","period_end":"2026-03-31"}})");
    // 10.125 is a true tie, exact in binary, and must be stored as 10.13; rounding halves to even
    // would give 10.12.
    EXPECT_EQ(text("SELECT CAST(amount AS TEXT) FROM tax_payments"), "10.13");
    EXPECT_EQ(h.ok(kPayrollReader, "list_tax_payments", "{}").size(), 1u);
    // The reply is the payment's id, which num returns as a double. It is cast back to an integer
    // because to_string of a double would write 1 as 1.000000.
    EXPECT_TRUE(h.ok(kPayrollWriter, "delete_tax_payment", "{\"id\":" + std::to_string(static_cast<std::int64_t>(
                                                                              test::num(&payment))) + "}")
                    .is_null());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tax_payments"), 0);
    EXPECT_TRUE(h.ok(kPayrollWriter, "set_941_adjustments",
                     R"({"year":2026,"quarter":1,"sick_pay":12.125,"tips_gtl":0,"note":"x"})")
                    .is_null());
    // The adjustment of 12.125 comes back in the quarter's form rounded the same way, to 12.13.
    EXPECT_EQ(test::num(h.ok(kPayrollReader, "get_form_941", R"({"year":2026,"quarter":1})").find("sick_pay_adjustment")),
              12.13);
    // Checks only that the field is present, not its amount.
    EXPECT_TRUE(h.ok(kPayrollReader, "get_form_940", R"({"year":2026})").find("futa_tax"));
}

// Either request would be accepted alone, so the outcome depends on the service checking and
// applying the split as one step. If both read the 25.00 before either wrote, both would succeed.
TEST_F(PayrollSetupHandlers, TwoResolvesOfOnePaycheckAtOnceApplyOnce) {
    const auto item = std::to_string(paycheck_to_sort());
    const auto before = text("SELECT CAST(federal_tax AS TEXT) FROM payroll_items WHERE id = " + item);
    // Sized in advance, so each thread writes to an element of its own and the vector never
    // reallocates under them.
    std::vector<BoundaryReply> replies(2);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            // The index is captured by value because the loop changes it while the threads run; it
            // picks the caller, so the two requests come from different users.
            replies[i] = h.reply(i == 0 ? kPayrollWriter : test::kPayrollOtherWriter, "resolve_withholding_reclass",
                                 R"({"payroll_item_id":)" + item + R"(,"federal_amount":10,"state_amount":15})");
        });
    // Both threads must have ended before the replies are read, and before the locals they hold by
    // reference go away.
    for (auto& t : threads) t.join();
    int ok = 0;
    for (const auto& r : replies) {
        // The loser must hear that the paycheck is settled, not some database or locking error.
        if (const auto* e = std::get_if<BoundaryError>(&r.outcome))
            EXPECT_EQ(e->message, "That paycheck has nothing left to sort out.");
        else
            ++ok;
    }
    // 2 would mean that the split was applied twice, 0 that neither request got through.
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM withholding_reclassifications WHERE payroll_item_id = " + item), 1);
    // Federal tax must rise by 10 once; a double resolve would add 20. The tolerance absorbs
    // binary rounding but is far below a cent.
    EXPECT_NEAR(std::stod(text("SELECT CAST(federal_tax AS TEXT) FROM payroll_items WHERE id = " + item)), std::stod(before) + 10,
                0.001);
}

}  // namespace
}  // namespace qv::boundary
