// Reissuing a printed paycheck and listing a run's reissues and voided
// paychecks, through the dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/plain_refusals.hpp"
#include "commands/payroll/payroll_lifecycle_support.hpp"
#include "json/json.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/paycheck_printing.hpp"

namespace {

using qv::models::PaycheckReissue;

// Builds on a fixture that supplies the employees, the bank account and the run and print helpers.
// Ids are numbers here and become text only when spliced into JSON or SQL.
class ReissueCommands : public qv::test::PayrollLifecycleCommands {
protected:
    // The number and date are quoted here, but the reason goes in as raw JSON, so a caller passes
    // either null or a string with its own quotes.
    std::string request(std::int64_t run, std::int64_t employee, const std::string& number, const std::string& date,
                        const std::string& reason = "null") {
        return "{\"request\":{\"pay_run_id\":" + id_text(run) + ",\"employee_id\":" + id_text(employee) +
               ",\"new_check_number\":\"" + number + "\",\"date\":\"" + date + "\",\"reason\":" + reason + "}}";
    }
    // A reply that can't be parsed records a failure and gives an empty list instead of stopping
    // the test, so check the size before indexing the result.
    std::vector<PaycheckReissue> reissues(std::int64_t run) {
        auto rows = qv::json::read_text<std::vector<PaycheckReissue>>(
            ok("get_paycheck_reissues", "{\"payRunId\":" + id_text(run) + "}"));
        EXPECT_TRUE(rows);
        return rows ? *rows : std::vector<PaycheckReissue>{};
    }
};

TEST_F(ReissueCommands, ReissuesTwiceAndKeepsEveryReplacedNumberUsed) {
    const auto run = run_on("2026-03-06");
    // Only Ann is printed, which leaves Bob on the run without a check for the refusal below. The
    // leading zero shows that check numbers are kept as text.
    ASSERT_EQ(print(run, {ann}, "0101"), "0101");
    // Read before any reissue, so the amount on the replacement can be compared with what the
    // first check credited.
    const double credit = real("SELECT credit_amount FROM journal_entry_lines WHERE id = (SELECT check_line_id FROM "
                               "payroll_items WHERE employee_id = " + id_text(ann) + ")");

    // Bob's pay was never printed as a check (paid by direct deposit).
    EXPECT_EQ(refused("reissue_paycheck", request(run, bob, "0105", "2026-03-06")),
              "Validation error: Bob Stone's pay on this run wasn't printed as a check, so there's no check to "
              "reissue.");
    // One day too early, a day that doesn't exist, missing zero padding, and empty. 2026-02-30
    // also falls before the pay date but gets the invalid date message, so that problem is the one
    // reported.
    const struct {
        const char* date;
        const char* refusal;
    } dates[] = {
        {"2026-03-05", "Validation error: A paycheck can't be reissued before its pay date (2026-03-06)."},
        {"2026-02-30", "Validation error: Reissue date must be a valid date in YYYY-MM-DD format"},
        {"2026-3-6", "Validation error: Reissue date must be a valid date in YYYY-MM-DD format"},
        {"", "Validation error: Reissue date cannot be empty"},
    };
    for (const auto& d : dates)
        EXPECT_EQ(refused("reissue_paycheck", request(run, ann, "0105", d.date)), d.refusal) << d.date;

    // The spaces around the number are trimmed, and the pay date itself is accepted as the
    // earliest date. The refusals above didn't use up 0105.
    auto first = qv::json::read_text<qv::models::PrintedPaycheck>(
        ok("reissue_paycheck", request(run, ann, " 0105 ", "2026-03-06")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->check_number, "0105");
    EXPECT_EQ(first->employee_name, "Ann Lee");
    EXPECT_EQ(first->bank_account_id, bank);
    EXPECT_DOUBLE_EQ(first->amount, credit);
    EXPECT_EQ(item_text(run, ann, "check_number"), "0105");
    // The reissue clears the printed time along with changing the number.
    EXPECT_EQ(item_text(run, ann, "check_printed_at"), "NULL");
    EXPECT_EQ(cell("SELECT new_values FROM audit_log WHERE table_name = 'payroll_items' ORDER BY id DESC"),
              "{\"check_number\":\"0105\",\"reissued_on\":\"2026-03-06\"}");

    // 0101 is no longer on the paycheck, but a replaced number stays used.
    EXPECT_EQ(refused("reissue_paycheck", request(run, ann, "0101", "2026-03-09")),
              "Validation error: Check #0101 is already used on this account. Use the next blank check's number.");
    ok("reissue_paycheck", request(run, ann, "0106", "2026-03-09", "\"Lost in the mail\""));
    const auto rows = reissues(run);
    // Oldest reissue first, forming a chain: 0101 to 0105, then 0105 to 0106. The size is asserted
    // because the rows are indexed next.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].old_check_number, "0101");
    EXPECT_EQ(rows[0].new_check_number, "0105");
    EXPECT_EQ(rows[0].reason, std::nullopt);
    EXPECT_EQ(rows[1].old_check_number, "0105");
    EXPECT_EQ(rows[1].new_check_number, "0106");
    EXPECT_EQ(rows[1].reissued_on, "2026-03-09");
    EXPECT_EQ(rows[1].reason, "Lost in the mail");
    EXPECT_EQ(rows[1].employee_id, ann);
    EXPECT_EQ(rows[1].payroll_item_id, item_id(ann, run));
    // 0105 was neither the first number nor the current one, so numbers from the middle of the
    // chain stay used too.
    EXPECT_EQ(refused("reissue_paycheck", request(run, ann, "0105", "2026-03-09")),
              "Validation error: Check #0105 is already used on this account. Use the next blank check's number.");
}

TEST_F(ReissueCommands, AFailedWriteKeepsNothingOfTheReissue) {
    const auto run = run_on("2026-03-06");
    ASSERT_EQ(print(run, {ann}, "1001"), "1001");
    // Taken after the print, so the later comparisons cover only what the failed reissue might
    // have left behind.
    const auto entries = count("journal_entries"), audits = count("audit_log");
    const auto before = balances();
    // ABORT undoes only the failing insert, not earlier statements in the same transaction. The
    // checks below therefore hold only if the command rolls back everything else it wrote.
    company.exec("CREATE TEMP TRIGGER test_refuse_reissue BEFORE INSERT ON paycheck_reissues "
                 "BEGIN SELECT RAISE(ABORT, 'reissue row refused'); END");
    // The caller gets the general books fault text, not the trigger's own message.
    EXPECT_EQ(refused("reissue_paycheck", request(run, ann, "1005", "2026-03-06")), db::kBooksFaultText);
    EXPECT_EQ(count("journal_entries"), entries);
    EXPECT_EQ(count("paycheck_reissues"), 0);
    EXPECT_EQ(count("audit_log"), audits);
    EXPECT_EQ(item_text(run, ann, "check_number"), "1001");
    // A successful reissue would have cleared this time, so a value here shows that the update to
    // the item was undone as well.
    EXPECT_NE(item_text(run, ann, "check_printed_at"), "NULL");
    EXPECT_EQ(balances(), before);
}

TEST_F(ReissueCommands, VoidedPaychecksNewestVoidFirst) {
    // Hired before the run is created, so that the run includes a paycheck for Cy.
    const auto cy = hire("Cy", "Young");
    const auto run = run_on("2026-03-06");
    const std::string args = "{\"payRunId\":" + id_text(run) + "}";
    EXPECT_EQ(ok("get_voided_paychecks", args), "[]");
    EXPECT_EQ(ok("get_paycheck_reissues", args), "[]");
    ASSERT_EQ(print(run, {bob}, "2001"), "2001");
    // Bob is voided first and Cy second, so newest first must list Cy on top. The reasons are raw
    // JSON, as in request().
    for (const auto& [who, why] : {std::pair{bob, "\"Paid twice\""}, std::pair{cy, "null"}})
        ok("void_paycheck",
           "{\"payRunId\":" + id_text(run) + ",\"employeeId\":" + id_text(who) + ",\"reason\":" + why + "}");
    auto rows = qv::json::read_text<std::vector<qv::models::VoidedPaycheck>>(ok("get_voided_paychecks", args));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].employee_id, cy);
    // Cy's pay was never printed, so the voided paycheck has no check number.
    EXPECT_EQ((*rows)[0].check_number, std::nullopt);
    const auto& b = (*rows)[1];
    EXPECT_EQ(b.employee_id, bob);
    EXPECT_EQ(b.employee_name, "Bob Stone");
    EXPECT_EQ(b.check_number, "2001");
    EXPECT_EQ(b.void_reason, "Paid twice");
    EXPECT_TRUE(b.voided_at.has_value());
    EXPECT_GT(b.net_pay, 0.0);
    EXPECT_GE(b.gross_pay, b.net_pay);
}

TEST_F(ReissueCommands, ArgumentErrors) {
    EXPECT_EQ(refused("reissue_paycheck", "{}"),
              "invalid args `request` for command `reissue_paycheck`: command reissue_paycheck missing required key "
              "request");
    // A field missing inside the request is named in the refusal, just as a missing top-level key
    // is.
    EXPECT_NE(refused("reissue_paycheck", "{\"request\":{\"pay_run_id\":1,\"employee_id\":1,\"date\":\"2026-03-06\"}}")
                  .find("new_check_number"),
              std::string::npos);
    // The id has to be a JSON number; the same digits in quotes are refused.
    EXPECT_NE(refused("get_paycheck_reissues", "{\"payRunId\":\"1\"}").find("payRunId"), std::string::npos);
    EXPECT_NE(refused("get_voided_paychecks", "{}").find("payRunId"), std::string::npos);
    // This request is well formed, so the refusal comes from looking up the run and not from
    // reading the arguments.
    EXPECT_EQ(refused("reissue_paycheck", request(9999, ann, "1005", "2026-03-06")),
              "Not found: Pay run 9999 not found");
}

}  // namespace
