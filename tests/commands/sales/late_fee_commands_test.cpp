// The late-fee and reminder-list commands through the real dispatch: the
// replies' keys and texts, the dates they default to, and the waiver.
#include <gtest/gtest.h>

#include <string>

#include "support/sales_company.hpp"

namespace qv::test {
namespace {

// Creates sent invoices of 100.00, charges or waives late fees on them by command, and checks
// exact replies, balances and audit rows. Fees are switched on by writing the company settings
// directly, so whatever a test expects with fees off must come before enable_flat_fee. Each test
// starts from the customer made in SetUp. Some commands are given a fixed date to keep results
// repeatable; others leave it out to show that today is used.
class LateFeeCommands : public SalesCommandsTest {
protected:
    std::int64_t acme = 0;
    void SetUp() override {
        SalesCommandsTest::SetUp();
        acme = customer("ACME Supply");
    }
    // A sent invoice of 100.00 dated 2026-01-01, due `due`; its id.
    std::int64_t sent_invoice(const std::string& number, const std::string& due) {
        ok("create_invoice", R"({"invoice":{"invoice_number":")" + number + R"(","customer_id":)" +
                                 std::to_string(acme) + R"(,"invoice_date":"2026-01-01","due_date":")" + due +
                                 R"(","status":"sent","line_items":[{"description":"Work","quantity":1,"unit_price":100}]}})");
        // The id is looked up by number, so each invoice in a test needs its own number.
        return company.scalar_int("SELECT id FROM invoices WHERE invoice_number = '" + number + "'");
    }
    // Sets only the switch, the type and the amount; any other late-fee setting keeps the value
    // the company started with.
    void enable_flat_fee(double amount) {
        company.exec("UPDATE company_settings SET late_fee_enabled = 1, late_fee_type = 'flat', late_fee_value = " +
                     std::to_string(amount));
    }
};

TEST_F(LateFeeCommands, RunRepliesAndTheirDates) {
    sent_invoice("LF-1", "2026-01-31");
    // With late fees off nothing is charged, but no run is answered for a day that does not exist.
    EXPECT_EQ(refused("process_pending_late_fees", R"({"asOf":"2024-13-01"})"),
              "Validation error: As of must be a valid date in YYYY-MM-DD format");
    // Listed even while late fees are off.
    EXPECT_NE(ok("get_invoices_needing_late_fees", R"({"asOf":"2026-03-01"})").find(R"("invoice_number":"LF-1")"),
              std::string::npos);
    // On the due date itself the invoice isn't late yet, so the list is empty.
    EXPECT_EQ(ok("get_invoices_needing_late_fees", R"({"asOf":"2026-01-31"})"), "[]");

    enable_flat_fee(12.5);
    // The same bad date gets a different text once fees are on, so both wordings have to be kept.
    EXPECT_EQ(refused("process_pending_late_fees", R"({"asOf":"2024-13-01"})"),
              "Validation error: '2024-13-01' isn't a date (YYYY-MM-DD).");
    // The flat fee raises the balance from 100 to 112.5. The whole reply is compared, so key order
    // and number format matter as well, and invoice_id 1 holds because LF-1 is the first invoice
    // stored.
    EXPECT_EQ(ok("process_pending_late_fees", R"({"asOf":"2026-03-01"})"),
              R"({"processed":1,"applied":1,"total_fees_applied":12.5,"results":[{"invoice_id":1,)"
              R"("invoice_number":"LF-1","customer_name":"ACME Supply","late_fee_amount":12.5,)"
              R"("new_balance_due":112.5}],"skipped":[]})");
    // One change row of the invoice from the run: the fee and the balance it raised, before and after.
    EXPECT_EQ(count("audit_log", "table_name = 'invoices' AND action = 'UPDATE'"), 1);
    // The count above shows there is just one such row; this one shows that it carries the run's
    // own user name and both changed amounts.
    EXPECT_EQ(count("audit_log", "table_name = 'invoices' AND action = 'UPDATE' AND user_id = 'Late fee run' AND "
                                 "json_extract(old_values, '$.late_fee_amount') = 0 AND "
                                 "json_extract(new_values, '$.late_fee_amount') = 12.5 AND "
                                 "json_extract(old_values, '$.balance_due') = 100 AND "
                                 "json_extract(new_values, '$.balance_due') = 112.5"),
              1);
    // Without asOf the run and the listing use today: the invoice has its fee already.
    EXPECT_NE(ok("process_pending_late_fees").find(R"("processed":0)"), std::string::npos);
    // An explicit null for asOf is accepted just as if the key were left out.
    EXPECT_EQ(ok("get_invoices_needing_late_fees", R"({"asOf":null})"), "[]");
}

TEST_F(LateFeeCommands, OneFeeWithoutADateIsDatedToday) {
    const auto id = sent_invoice("LF-2", "2026-01-31");
    enable_flat_fee(5);
    const std::string args = R"({"invoiceId":)" + std::to_string(id) + "}";
    EXPECT_NE(ok("apply_invoice_late_fee", args).find(R"("new_balance_due":105.0)"), std::string::npos);
    // The expected day is taken in local time, so a fee dated by UTC would differ for part of the
    // day.
    EXPECT_EQ(company.scalar_text("SELECT late_fee_applied_at FROM invoices WHERE id = " + std::to_string(id)),
              company.scalar_text("SELECT date('now', 'localtime')"));
    // A second fee on the same invoice is refused rather than added, so repeating the command
    // can't raise the balance to 110.
    EXPECT_EQ(refused("apply_invoice_late_fee", args), "Validation error: Late fee already applied to this invoice");
    EXPECT_EQ(refused("apply_invoice_late_fee", R"({"invoiceId":999,"asOf":"2026-03-01"})"),
              "Not found: Invoice 999 not found");
}

TEST_F(LateFeeCommands, WaiverReplyAndRefusal) {
    const auto id = sent_invoice("LF-3", "2026-01-31");
    const std::string args = R"({"invoiceId":)" + std::to_string(id) + R"(,"date":"2026-04-01"})";
    // Has to run before the fee is applied, as it checks the refusal for an invoice with nothing
    // to waive.
    EXPECT_EQ(refused("waive_invoice_late_fees", args), "Validation error: Invoice LF-3 has no late fee to waive.");
    enable_flat_fee(7.25);
    ok("apply_invoice_late_fee", R"({"invoiceId":)" + std::to_string(id) + R"(,"asOf":"2026-03-01"})");
    // The waiver takes the whole fee off: 107.25 - 7.25 brings the balance back to 100.0.
    EXPECT_EQ(ok("waive_invoice_late_fees", args),
              R"({"invoice_id":)" + std::to_string(id) +
                  R"(,"invoice_number":"LF-3","amount_waived":7.25,"new_balance_due":100.0})");
    // The new values are compared as complete text, so the row must hold the late fee amount and
    // nothing else.
    EXPECT_EQ(count("audit_log", "table_name = 'invoices' AND new_values = '{\"late_fee_amount\":0.0}'"), 1);
}

TEST_F(LateFeeCommands, ReminderListSkipsUsedUpSchedules) {
    // This invoice has had no reminder and is listed although its due date is far off.
    const auto fresh = sent_invoice("RM-1", "2099-01-31");
    const auto used_up = sent_invoice("RM-2", "2026-01-31");
    const auto later = sent_invoice("RM-3", "2026-01-31");
    // The reminder states are written straight to the table. RM-2 has had four reminders and has
    // no next date; RM-3 has a next date far in the future. Both are past their due date, so only
    // the reminder fields can keep them off the list.
    company.exec("UPDATE invoices SET reminder_count = 4, next_reminder_date = NULL WHERE id = " +
                 std::to_string(used_up));
    company.exec("UPDATE invoices SET reminder_count = 1, next_reminder_date = '2099-01-01' WHERE id = " +
                 std::to_string(later));
    const std::string listed = ok("get_invoices_needing_reminders");
    // The comma after the id stops a match on a longer number that begins with the same digits.
    EXPECT_NE(listed.find(R"("id":)" + std::to_string(fresh) + ","), std::string::npos) << listed;
    EXPECT_EQ(listed.find("RM-2"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("RM-3"), std::string::npos) << listed;
    // The invoice does have a line, but the list returns line_items empty, so callers can't read
    // lines from this reply.
    EXPECT_NE(listed.find(R"("line_items":[])"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
