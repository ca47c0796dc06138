// Reissuing a printed paycheck's check under a new number.
#include <gtest/gtest.h>

#include "services/payroll/paycheck_company.hpp"

namespace {

using namespace qv::payroll;

// Each check number or date goes through the same one-line helper, so a test reads as a list of
// attempts and the text each one brings back. The company, its employees, the printing and the SQL
// readers come from the base class.
class PaycheckReissue : public qv::test::PaycheckCompanyTest {
protected:
    // Folds both outcomes into one string, "ok " plus the number the service settled on or the
    // formatted error, so a single comparison covers success and failure alike. The date defaults
    // to the pay date used by these tests, and a missing reason is passed on as nullopt.
    std::string reissue(std::int64_t run, std::int64_t employee, std::string number, std::string date = "2026-03-06",
                        std::optional<std::string> reason = std::nullopt) {
        qv::models::ReissuePaycheck r{run, employee, std::move(number), std::move(date), std::move(reason)};
        auto done = record_paycheck_reissue(db(), r);
        return done ? "ok " + done->check_number : format_app_error(done.error());
    }
};

TEST_F(PaycheckReissue, RefusalsInOrder) {
    const auto run = run_on("2026-03-06");
    // Asked before anything is printed: the paycheck has no check yet, and that refusal comes even
    // though 1005 is a good number.
    EXPECT_EQ(reissue(run, ann, "1005"),
              "Validation error: Ann Lee's pay on this run wasn't printed as a check, so there's no check to reissue.");
    ASSERT_EQ(print(run, {ann, bob}, "1001"), "1001,1002");
    // Ann's own number 1001 and Bob's 1002 are refused alike, since both are in use on the
    // account. The date cases use 1005, which is free, so only the date can be at fault.
    const struct {
        const char* number;
        const char* date;
        std::string out;
    } cases[] = {
        {"", "2026-03-06", "Validation error: Enter the number of the new check (digits only)."},
        {"10-05", "2026-03-06", "Validation error: Enter the number of the new check (digits only)."},
        {"1234567890123", "2026-03-06", "Validation error: Enter the number of the new check (digits only)."},
        {"\xD9\xA1\xD9\xA2", "2026-03-06", "Validation error: Enter the number of the new check (digits only)."},
        {"1001", "2026-03-06",
         "Validation error: Check #1001 is already used on this account. Use the next blank check's number."},
        {"1002", "2026-03-06",
         "Validation error: Check #1002 is already used on this account. Use the next blank check's number."},
        {"1005", "2026-03-05", "Validation error: A paycheck can't be reissued before its pay date (2026-03-06)."},
        {"1005", "2026/03/06", "Validation error: Reissue date must be in YYYY-MM-DD format"},
    };
    for (const auto& c : cases) EXPECT_EQ(reissue(run, ann, c.number, c.date), c.out) << c.number << c.date;
    EXPECT_EQ(reissue(run, 777, "1005"), "Not found: That employee isn't paid on this run.");
    // A draft reconciliation is already enough to refuse a reissue. Voiding is more lenient and is
    // held back only by a finalized one.
    reconcile(scalar("SELECT check_line_id FROM payroll_items WHERE id = " + std::to_string(item_id(bob, run))),
              "draft");
    EXPECT_EQ(reissue(run, bob, "1005"),
              "Validation error: Check #1002 cleared the bank in a reconciliation, so it was cashed and can't be "
              "reissued.");
    // None of the refusals above may leave a row behind.
    EXPECT_EQ(count("paycheck_reissues"), 0);
}

TEST_F(PaycheckReissue, NewNumberNewLineSameMoney) {
    const auto run = run_on("2026-03-06");
    ASSERT_EQ(print(run, {ann}, "1001"), "1001");
    const auto before = balances();
    // The number is trimmed before use, and a reason of nothing but spaces is stored as no reason,
    // which the nullopt below confirms.
    EXPECT_EQ(reissue(run, ann, " 1005 ", "2026-03-06", "   "), "ok 1005");
    EXPECT_EQ(item_text(run, ann, "check_number"), "1005");
    // A reissue clears the printed stamp, so the paycheck counts as waiting for its new check
    // until it is printed again.
    EXPECT_EQ(item_text(run, ann, "check_printed_at"), "NULL");
    // The voided line and the new line are for the same money, so they cancel out and no account
    // moves.
    EXPECT_EQ(balances(), before);
    auto list = list_paycheck_reissues(db(), run);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].old_check_number, "1001");
    EXPECT_EQ((*list)[0].new_check_number, "1005");
    EXPECT_EQ((*list)[0].reason, std::nullopt);
    EXPECT_EQ(text("SELECT group_concat(description, ' | ') FROM journal_entry_lines WHERE journal_entry_id = (SELECT "
                   "journal_entry_id FROM paycheck_reissues)"),
              "VOID: Paycheck #1001 \u2014 Ann Lee (reissued as #1005) | Paycheck #1005 \u2014 Ann Lee");
    EXPECT_EQ(text("SELECT new_values FROM audit_log ORDER BY id DESC"),
              "{\"check_number\":\"1005\",\"reissued_on\":\"2026-03-06\"}");
    // The replaced number stays used on the account, for a print of another run too.
    const auto run2 = run_on("2026-03-13");
    EXPECT_EQ(print(run2, {bob}, "1001"),
              "Validation error: Check #1001 on Payroll Checking was voided and reissued, so its number stays used. "
              "Start from a different number.");
    EXPECT_EQ(reissue(run, ann, "1007", "2026-03-09", "Lost in the mail"), "ok 1007");
    // The newest debit line is the one that takes the replaced check back. A given reason stands
    // before the new number in its text; without one, as for #1001 above, only the new number is
    // named.
    EXPECT_EQ(text("SELECT description FROM journal_entry_lines WHERE debit_amount > 0 ORDER BY id DESC"),
              "VOID: Paycheck #1005 \u2014 Ann Lee (Lost in the mail; reissued as #1007)");
    // Printing again only stamps the paycheck printed.
    EXPECT_EQ(print(run, {ann}, ""), "1007");
    EXPECT_NE(item_text(run, ann, "check_printed_at"), "NULL");
}

}  // namespace
