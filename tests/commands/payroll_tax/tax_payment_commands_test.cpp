/*
 * Drives the tax payment commands by name with JSON arguments, then checks both the reply text and
 * the rows left in the company database. Requests share one payload builder with a fixed amount
 * and period, so tests differ in the tax type and in the keys spliced on the end. Replies are
 * compared as raw text, which makes key order, nulls and number format part of what is tested.
 * Payments made here also feed the withholdings and liability queries, where with no payroll
 * behind them they show up as negative amounts owed.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/payroll_tax/payroll_tax_support.hpp"

using qv::test::PayrollTaxCommands;

namespace {

class TaxPaymentCommands : public PayrollTaxCommands {
protected:
    // The ledger account goes in first because the bank account row looks up its id by number
    // 1057. MAX(id) then picks the bank account just inserted.
    std::int64_t bank() {
        company.exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('1057', 'Payroll bank', 1);"
                     "INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Payroll', 'checking', "
                     "(SELECT id FROM accounts WHERE account_number = '1057'))");
        return scalar("SELECT MAX(id) FROM bank_accounts");
    }
    // `extra` lands inside the inner object right after period_end, so it must be empty or start
    // with a comma, as in `,"state_code":"KY"`. The amount carries half a cent, so the 100.01 seen
    // in replies also shows rounding to cents.
    static std::string payment(const std::string& type, const std::string& extra = "") {
        return R"({"payment":{"tax_type":")" + type +
               R"(","payment_date":"2026-04-15","amount":100.005,"period_start":"2026-01-01","period_end":"2026-03-31")" +
               extra + "}}";
    }
};

TEST_F(TaxPaymentCommands, CreateListAndDeleteThroughTheDispatch) {
    const auto b = std::to_string(bank());
    // The reference number is sent with blanks around it; the journal description below expects
    // (#12345), so it has to be trimmed. The bank id is spliced in unquoted because the command
    // takes a number.
    const auto id = ok("create_tax_payment", payment("federal_941", R"(,"reference_number":" 12345 ","bank_account_id":)" + b));
    EXPECT_EQ(id, "1");
    EXPECT_EQ(text("SELECT description FROM journal_entries WHERE source_type = 'tax_payment'"),
              "Federal 941 deposit — Jan 1, 2026 to Mar 31, 2026 (#12345)");
    // A payment of another type and without a bank account; it is the row that remains after the
    // delete below.
    ok("create_tax_payment", payment("hsa"));
    const auto listed = ok("get_tax_payments", R"({"filter":{"year":2026,"tax_type":"federal_941"}})");
    // Position 0 pins the start of the array, so payment 1 has to come first with its keys in this
    // order.
    EXPECT_EQ(listed.find(R"([{"id":1,"tax_type":"federal_941","payment_date":"2026-04-15","amount":100.01,)"), 0u)
        << listed;
    EXPECT_NE(listed.find(R"("bank_account_id":)" + b + R"(,"journal_entry_id":)"), std::string::npos) << listed;
    EXPECT_EQ(ok("get_tax_payments", R"({"filter":{"year":2025}})"), "[]");
    EXPECT_EQ(ok("delete_tax_payment", R"({"id":1})"), "null");
    EXPECT_EQ(refused("delete_tax_payment", R"({"id":1})"), "Not found: Tax payment 1 not found");
    // Deleting payment 1 removes its journal entry too. The zero also shows that the hsa payment,
    // which names no bank account, posted no entry.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM journal_entries"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tax_payments"), 1);
}

TEST_F(TaxPaymentCommands, RefusalsAndArgumentErrors) {
    // An empty `refusal` means that just the "invalid args" opening is checked, not the rest of
    // the message.
    struct Case {
        const char* name;
        std::string args, refusal;
    };
    // No bank account is created in this test, so id 77 can't exist. The local_tax case has a
    // valid type and is refused for lacking a local_tax_id.
    const Case cases[] = {
        {"create_tax_payment", "{}",
         "invalid args `payment` for command `create_tax_payment`: command create_tax_payment missing required key "
         "payment"},
        {"create_tax_payment", R"({"payment":{"tax_type":"hsa"}})", ""},
        {"create_tax_payment", payment("city_tax"),
         "Validation error: Choose the kind of tax payment: federal_941, futa_940, state_withholding, suta, "
         "local_tax, retirement_plan, health_insurance, hsa, garnishment or other_deduction."},
        {"create_tax_payment", payment("local_tax"), "Validation error: Choose the local tax this payment is for."},
        {"create_tax_payment", payment("hsa", R"(,"bank_account_id":77)"), "Not found: bank account 77 not found"},
        {"get_tax_payments", "{}",
         "invalid args `filter` for command `get_tax_payments`: command get_tax_payments missing required key filter"},
        {"delete_tax_payment", R"({"id":"one"})", ""},
        {"get_withholdings_owed", R"({"startDate":"2026-01-01"})",
         "invalid args `endDate` for command `get_withholdings_owed`: command get_withholdings_owed missing required "
         "key endDate"},
        {"get_tax_liability_summary", R"({"year":"2026"})", ""},
    };
    for (const auto& c : cases) {
        const auto body = refused(c.name, c.args);
        if (!c.refusal.empty()) EXPECT_EQ(body, c.refusal) << c.name << " " << c.args;
        else EXPECT_EQ(body.find("invalid args"), 0u) << c.name << " " << c.args << ": " << body;
    }
    // A refused create leaves no row, even when it gets as far as the bank account lookup.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tax_payments"), 0);
}

TEST_F(TaxPaymentCommands, WithholdingsOwedAndTheLiabilitySummary) {
    ok("create_tax_payment", payment("garnishment"));
    const auto owed = ok("get_withholdings_owed", R"({"startDate":"2026-01-01","endDate":"2026-12-31"})");
    // Nothing was withheld, so owed is 0.0 - 100.01 = -100.01: a payment beyond what was withheld
    // shows as a negative amount.
    EXPECT_EQ(owed, R"([{"kind":"garnishment","label":"Garnishments","withheld":0.0,"employer":0.0,"paid":100.01,"owed":-100.01}])");
    // A kind with nothing withheld and nothing paid in the range is left out, not listed with
    // zeros.
    EXPECT_EQ(ok("get_withholdings_owed", R"({"startDate":"2025-01-01","endDate":"2025-12-31"})"), "[]");
    const auto summary = ok("get_tax_liability_summary", R"({"year":2026})");
    EXPECT_EQ(summary.find(R"({"year":2026,"quarters":[{"period":"2026-Q1","period_start":"2026-01-01",)"), 0u)
        << summary;
    EXPECT_NE(summary.find(R"("ytd_totals":{"period":"2026 YTD")"), std::string::npos) << summary;
}

TEST_F(TaxPaymentCommands, APaymentNamesItsStateOrLocalTaxAndTheSummaryTakesItOffThere) {
    company.exec("INSERT INTO local_tax_definitions (name, jurisdiction) VALUES ('Louisville Metro Occupational', "
                 "'Louisville, KY')");
    const auto local = std::to_string(scalar("SELECT MAX(id) FROM local_tax_definitions"));
    // The code is trimmed and put in capitals before it is stored: " ky " becomes KY.
    ok("create_tax_payment", payment("state_withholding", R"(,"state_code":" ky ")"));
    ok("create_tax_payment", payment("local_tax", R"(,"local_tax_id":)" + local));
    // The tax_type column holds the type joined to its state or local tax id, such as
    // state_withholding:KY. The inner ORDER BY puts the rows in insertion order before they are
    // joined.
    EXPECT_EQ(text("SELECT group_concat(tax_type, ' ') FROM (SELECT tax_type FROM tax_payments ORDER BY id)"),
              "state_withholding:KY local_tax:" + local);
    // The filter takes the plain type yet must find the row stored as state_withholding:KY, and
    // the reply splits that value back into tax_type and state_code.
    const auto listed = ok("get_tax_payments", R"({"filter":{"tax_type":"state_withholding"}})");
    EXPECT_NE(listed.find(R"("tax_type":"state_withholding",)"), std::string::npos) << listed;
    EXPECT_NE(listed.find(R"("state_code":"KY","local_tax_id":null)"), std::string::npos) << listed;
    // The payment has to count against Kentucky's line as withholding, not as suta: total 0.0 less
    // 100.01 paid gives -100.01 owed.
    const auto summary = ok("get_tax_liability_summary", R"({"year":2026})");
    EXPECT_NE(summary.find(R"("state_lines":[{"state_code":"KY","employee_state_tax":0.0,"employee_county_tax":0.0,)"
                           R"("suta":0.0,"total":0.0,"paid_withholding":100.01,"paid_suta":0.0,"owed":-100.01}])"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find(R"("local_lines":[{"local_tax_id":)" + local +
                           R"(,"tax_name":"Louisville Metro Occupational","jurisdiction":"Louisville, KY",)"
                           R"("is_employer_paid":false,"taxable_wages":0.0,"tax":0.0,"paid":100.01,"owed":-100.01}])"),
              std::string::npos)
        << summary;
}

}  // namespace
