// The host's purchasing commands through the remote frame: the vendor and
// bill leases and row versions, a bill's figures equal to the local
// command's, the purchase order from order to bill, recurring bills, and an
// audit row naming the remote user for every command that moves money.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/app_state.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Sends vendor, bill, purchase order and recurring bill commands as one buyer while a second user
// takes leases that get in the way. Results are checked in the replies and by counting rows, since
// the reply alone does not show who was stamped on a row or whether a journal entry was made. Each
// test starts on a fresh harness, which is why literal ids such as 1 can be used for the first row
// of a table. The helper here returns -1 when its query gives no result, a value that no count can
// equal.
std::int64_t payables_count(db::Database& db, const std::string& sql) {
    auto g = db::lock_connection(db);
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// Both users have full grants, so when one blocks the other the cause is the lease. Their names
// are what the created_by, updated_by and audit checks look for.
const auto kBuyer = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bu Yer", 5);
const auto kPayablesAnn = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 6);

// Looks the account up by its number, so the tests do not depend on its row id, and returns it as
// text ready for the JSON.
std::string expense_account(db::Database& db) {
    return std::to_string(payables_count(db, "SELECT id FROM accounts WHERE account_number = '6400'"));
}

// Builds a one-line, untaxed, unpaid bill for vendor 1, with the same amount as subtotal, total,
// balance and line total. The id_key is either empty for a new bill or a whole member with its
// trailing comma, such as "id":1, for an update. std::to_string writes six decimals, so 75 goes
// out as 75.000000. The text ends in two braces, one for the bill and one for the arguments around
// it.
std::string bill_json(const std::string& account, const std::string& id_key, const std::string& number, double amount) {
    const std::string a = std::to_string(amount);
    return R"({"bill":{)" + id_key + R"("bill_number":")" + number +
           R"(","vendor_id":1,"bill_date":"2026-03-02","due_date":"2026-04-01","status":"unpaid","subtotal":)" + a +
           R"(,"tax_amount":0,"total":)" + a + R"(,"amount_paid":0,"balance_due":)" + a +
           R"(,"line_items":[{"account_id":)" + account + R"(,"description":"Paper","quantity":1,"unit_price":)" + a +
           R"(,"line_total":)" + a + R"(,"line_order":0}]}})";
}

TEST(PayablesHandlers, VendorsAndBillsAreWrittenUnderLeasesAndVersions) {
    RemoteHarness h;
    auto vid = h.ok(kBuyer, "create_vendor", R"({"vendor":{"company_name":"Paper Co","is_active":true}})");
    EXPECT_EQ(json::write(vid), "1");
    EXPECT_EQ(payables_count(h.db(), "SELECT COUNT(*) FROM vendors WHERE created_by = 'Bu Yer'"), 1);
    EXPECT_EQ(h.err(kBuyer, "create_vendor", R"({"vendor":{"company_name":" ","is_active":true}})").code, "validation");
    EXPECT_EQ(h.ok(kBuyer, "list_vendors", R"({"filter":null})").size(), 1u);

    // The version is read after the create, so it is the value an up-to-date client would send.
    const auto version = payables_count(h.db(), "SELECT row_version FROM vendors WHERE id = 1");
    const std::string update = R"({"vendor":{"id":1,"company_name":"Paper Co.","is_active":true},"expected_row_version":)";
    h.ok(kPayablesAnn, "acquire_lease", R"({"table":"vendors","id":1})");
    // The version sent here is the right one, which shows that the lease alone is enough to refuse
    // the update.
    EXPECT_EQ(h.err(kBuyer, "update_vendor", update + std::to_string(version) + "}").message, "Ann is editing this record.");
    EXPECT_EQ(h.err(kBuyer, "delete_vendor", R"({"id":1})").code, "record_busy");
    h.ok(kPayablesAnn, "release_lease", R"({"table":"vendors","id":1})");
    // The lease is gone, so now the version decides: one below the stored value is stale, and the
    // exact value passes on the next line.
    EXPECT_EQ(h.err(kBuyer, "update_vendor", update + std::to_string(version - 1) + "}").code, "stale");
    EXPECT_TRUE(h.ok(kBuyer, "update_vendor", update + std::to_string(version) + "}").is_null());
    EXPECT_EQ(*h.ok(kBuyer, "get_vendor", R"({"id":1})").find("company_name")->string_if(), "Paper Co.");

    const auto account = expense_account(h.db());
    EXPECT_EQ(*h.ok(kBuyer, "next_bill_number").string_if(), "BILL-0001");
    EXPECT_EQ(json::write(h.ok(kBuyer, "create_bill", bill_json(account, "", "B-1", 75))), "1");
    // Creating the bill also books it, so the row must already point at a journal entry.
    EXPECT_EQ(payables_count(h.db(), "SELECT COUNT(*) FROM bills WHERE created_by = 'Bu Yer' AND journal_entry_id IS NOT NULL"), 1);
    const auto bill_version = payables_count(h.db(), "SELECT row_version FROM bills WHERE id = 1");
    h.ok(kPayablesAnn, "acquire_lease", R"({"table":"bills","id":1})");
    EXPECT_EQ(h.err(kBuyer, "void_bill", R"({"id":1})").code, "record_busy");
    h.ok(kPayablesAnn, "release_lease", R"({"table":"bills","id":1})");
    std::string stale = bill_json(account, R"("id":1,)", "B-1", 80);
    // Inserting before the last character puts the version beside "bill" and not inside it. One
    // above the stored value is refused as well, so the check is for an equal version and not
    // merely for an older one.
    stale.insert(stale.size() - 1, R"(,"expected_row_version":)" + std::to_string(bill_version + 1));
    EXPECT_EQ(h.err(kBuyer, "update_bill", stale).code, "stale");
    // An update that names no expected version is accepted without the stale check.
    EXPECT_TRUE(h.ok(kBuyer, "update_bill", bill_json(account, R"("id":1,)", "B-1", 80)).is_null());
    EXPECT_EQ(payables_count(h.db(), "SELECT total * 100 FROM bills WHERE id = 1 AND updated_by = 'Bu Yer'"), 8000);
    EXPECT_EQ(h.ok(kBuyer, "list_bills", "{}").size(), 1u);
    EXPECT_TRUE(h.ok(kBuyer, "void_bill", R"({"id":1})").is_null());
    // Voiding keeps the bill as a row with status void and does not delete it.
    EXPECT_EQ(payables_count(h.db(), "SELECT COUNT(*) FROM bills WHERE status = 'void'"), 1);
}

// The same bill and payment are run through the host on one database and through local dispatch on
// another, and then the books are compared. Two databases are needed because both doors write.
TEST(PayablesHandlers, BillFiguresEqualTheLocalCommandsAnswers) {
    RemoteHarness h;
    test::CompanyDb local;
    lib::AppState state;
    state.database = local.shared();
    // Both companies get the same vendor as id 1, with terms of 2 percent within 10 days, so the
    // same JSON fits either one.
    for (auto* d : {&h.db(), &local.db()}) {
        auto g = db::lock_connection(*d);
        ASSERT_TRUE(g->exec_batch("INSERT INTO vendors (company_name, vendor_number, discount_percent, discount_days) "
                                  "VALUES ('Paper Co', 'V-0001', 2, 10)"));
    }
    const auto account = expense_account(h.db());
    const std::string bill = bill_json(account, "", "B-7", 123.45);
    h.ok(kBuyer, "create_bill", bill);
    ASSERT_TRUE(test::dispatch_and_wait(state, "create_bill", bill).ok);
    // 2 percent of 123.45 is 2.469, or 2.47 in cents, and the payment falls three days after the
    // bill date. 123.45 less 100 less 2.47 leaves 20.98.
    const std::string payment = R"({"payment":{"bill_id":1,"payment_date":"2026-03-05","amount":100,"discount_amount":2.47}})";
    h.ok(kBuyer, "record_bill_payment", payment);
    ASSERT_TRUE(test::dispatch_and_wait(state, "record_bill_payment", payment).ok);
    // Amounts are rounded to whole cents so that binary fractions cannot upset the comparison. The
    // line count and the debit sum cover the journal as well as the bill.
    for (const char* sql : {"SELECT CAST(ROUND(balance_due * 100) AS INTEGER) FROM bills WHERE id = 1",
                            "SELECT CAST(ROUND(amount_paid * 100) AS INTEGER) FROM bills WHERE id = 1",
                            "SELECT COUNT(*) FROM journal_entry_lines",
                            "SELECT CAST(ROUND(SUM(debit) * 100) AS INTEGER) FROM journal_entry_lines"}) {
        EXPECT_EQ(payables_count(h.db(), sql), payables_count(local.db(), sql)) << sql;
    }
    // The loop shows only that both sides agree, and two failed queries would agree on -1. This
    // pins the balance to its worked value of 20.98.
    EXPECT_EQ(payables_count(h.db(), "SELECT CAST(ROUND(balance_due * 100) AS INTEGER) FROM bills WHERE id = 1"), 2098);
    const auto got = h.ok(kBuyer, "get_bill", R"({"id":1})");
    ASSERT_NE(got.find("balance_due"), nullptr);
    EXPECT_EQ(json::write(*got.find("balance_due")), "20.98");
}

TEST(PayablesHandlers, AnOrderIsReceivedBilledAndPrintedUnderItsLease) {
    RemoteHarness h;
    h.exec("INSERT INTO vendors (company_name, vendor_number) VALUES ('Paper Co', 'V-0001')");
    EXPECT_EQ(*h.ok(kBuyer, "next_po_number").string_if(), "PO-0001");
    auto po = h.ok(kBuyer, "create_purchase_order",
                   R"({"order":{"po_number":"PO-0001","vendor_id":1,"order_date":"2026-03-01","status":"sent","subtotal":50,)"
                   R"("tax_amount":0,"total":50,"line_items":[{"description":"Reams","quantity":10,"unit_price":5,)"
                   R"("received_quantity":0,"line_total":50,"line_order":0}]}})");
    EXPECT_EQ(json::write(po), "1");
    EXPECT_EQ(payables_count(h.db(), "SELECT COUNT(*) FROM purchase_orders WHERE created_by = 'Bu Yer'"), 1);
    // The order has a single line, so the query needs no filter to find the id that the receipt
    // must name.
    const auto line = std::to_string(payables_count(h.db(), "SELECT id FROM purchase_order_line_items"));
    // Receives 4 of the 10 ordered, leaving the order partly open for the checks below.
    const std::string receive = R"({"request":{"purchase_order_id":1,"receipt_date":"2026-03-03","items":[{"line_item_id":)" +
                                line + R"(,"quantity_received":4}]}})";
    h.ok(kPayablesAnn, "acquire_lease", R"({"table":"purchase_orders","id":1})");
    EXPECT_EQ(h.err(kBuyer, "receive_purchase_order_items", receive).code, "record_busy");
    EXPECT_EQ(h.err(kBuyer, "update_purchase_order_status", R"({"id":1,"status":"cancelled"})").code, "record_busy");
    h.ok(kPayablesAnn, "release_lease", R"({"table":"purchase_orders","id":1})");
    EXPECT_EQ(json::write(h.ok(kBuyer, "receive_purchase_order_items", receive)), "1");
    EXPECT_EQ(h.ok(kBuyer, "list_purchase_order_receipts", R"({"po_id":1})").size(), 1u);
    // Six units are still to come, so the order stays in the open list after the receipt.
    EXPECT_EQ(h.ok(kBuyer, "list_open_purchase_orders").size(), 1u);
    auto bill = h.ok(kBuyer, "convert_purchase_order_to_bill",
                     R"({"request":{"purchase_order_id":1,"bill_date":"2026-03-04","due_date":"2026-04-03"}})");
    ASSERT_TRUE(bill.unsigned_if());
    // Only what was received is billed: 4 at 5 is 20, or 2000 cents, and not the 50 of the whole
    // order.
    EXPECT_EQ(payables_count(h.db(), "SELECT total * 100 FROM bills WHERE created_by = 'Bu Yer'"), 2000);
    EXPECT_EQ(payables_count(h.db(), "SELECT COUNT(*) FROM audit_log WHERE table_name = 'bills' AND user_id = 'Bu Yer'"), 1);
    // A status outside the known set is refused as a validation error, here with no lease in the
    // way.
    EXPECT_EQ(h.err(kBuyer, "update_purchase_order_status", R"({"id":1,"status":"lost"})").code, "validation");
    auto pdf = h.ok(kBuyer, "render_purchase_order_pdf", R"({"order_id":1})");
    ASSERT_TRUE(pdf.string_if());
    EXPECT_EQ(pdf.string_if()->substr(0, 6), "JVBERi");
    EXPECT_EQ(h.err(kBuyer, "get_purchase_order", R"({"id":9})").code, "not_found");
}

TEST(PayablesHandlers, RecurringBillsAreRaisedAndBookedByTheRemoteUser) {
    RemoteHarness h;
    h.exec("INSERT INTO vendors (company_name, vendor_number) VALUES ('Paper Co', 'V-0001')");
    const auto account = expense_account(h.db());
    const std::string lines = R"([{"account_id":)" + account +
                              R"(,"description":"Rent","quantity":1,"unit_price":900,"line_total":900,"line_order":0}])";
    // The request gives line totals but no total of its own; the reply's 900.0 is worked out from
    // the lines.
    auto stored = h.ok(kBuyer, "create_recurring_bill",
                       R"({"recurring":{"name":"Rent","vendor_id":1,"next_run_date":"2099-01-01","lines":)" + lines + "}}");
    EXPECT_EQ(json::write(*stored.find("total")), "900.0");
    EXPECT_EQ(payables_count(h.db(), "SELECT COUNT(*) FROM recurring_bills WHERE created_by = 'Bu Yer'"), 1);
    h.ok(kPayablesAnn, "acquire_lease", R"({"table":"recurring_bills","id":1})");
    EXPECT_EQ(h.err(kBuyer, "delete_recurring_bill", R"({"id":1})").code, "record_busy");
    h.ok(kPayablesAnn, "release_lease", R"({"table":"recurring_bills","id":1})");
    // The first run date lies far in the future, so nothing is due and the list comes back empty.
    EXPECT_EQ(json::write(h.ok(kBuyer, "generate_due_recurring_bills")), "[]");
    // Raising the next bill by hand does not wait for the due date, and the bill takes the
    // scheduled date rather than today's.
    auto raised = h.ok(kBuyer, "generate_next_recurring_bill", R"({"id":1})");
    EXPECT_EQ(*raised.find("bill_date")->string_if(), "2099-01-01");
    EXPECT_EQ(payables_count(h.db(), "SELECT COUNT(*) FROM bills WHERE created_by = 'Bu Yer' AND total = 900"), 1);
    // The bill row carries the plain user name, but its audit row adds the schedule after a middle
    // dot, spelled here as its two UTF-8 bytes. A search for the bare name would miss this row.
    EXPECT_EQ(payables_count(h.db(), "SELECT COUNT(*) FROM audit_log WHERE table_name = 'bills' AND action = 'INSERT' AND "
                                     "user_id = 'Bu Yer \xC2\xB7 Recurring schedule'"),
              1);
    EXPECT_EQ(h.ok(kBuyer, "list_recurring_bills").size(), 1u);
}

// One command with its arguments. The arguments are a std::string because some are built at run
// time from the account id.
struct PayablesMoneyStep {
    const char* command;
    std::string args;
};

TEST(PayablesHandlers, EachMoneyMovingCommandLeavesAnAuditRowNamingTheRemoteUser) {
    RemoteHarness h;
    h.exec("INSERT INTO vendors (company_name, vendor_number) VALUES ('Paper Co', 'V-0001')");
    const auto account = expense_account(h.db());
    // The steps run in order on shared rows. The 10 paid on bill 1 is deleted again, then
    // pay_bills makes the vendor payment of 20 that delete_vendor_payment removes. Of the 30
    // credit, 10 is applied and 5 refunded before the bill is voided. Moving a step would break
    // the literal ids that follow it.
    const std::vector<PayablesMoneyStep> steps = {
        {"create_bill", bill_json(account, "", "B-1", 100)},
        {"record_bill_payment", R"({"payment":{"bill_id":1,"payment_date":"2026-03-05","amount":10}})"},
        {"delete_bill_payment", R"({"payment_id":1})"},
        {"pay_bills", R"({"request":{"payment_date":"2026-03-06","bills":[{"bill_id":1,"amount":20}]}})"},
        {"delete_vendor_payment", R"({"id":1})"},
        {"issue_vendor_credit", R"({"credit":{"credit_number":"VC-1","vendor_id":1,"credit_date":"2026-03-07","amount":30}})"},
        {"apply_vendor_credit", R"({"credit_id":1,"bill_id":1,"amount":10})"},
        {"refund_vendor_credit", R"({"credit_id":1,"amount":5,"refund_date":"2026-03-08"})"},
        {"void_bill", R"({"id":1})"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        // The count is taken anew before each command, so a silent command cannot hide behind the
        // rows of an earlier one. A command may write more than one row, hence greater and not
        // plus one.
        const auto before = payables_count(h.db(), "SELECT COUNT(*) FROM audit_log WHERE user_id = 'Bu Yer'");
        h.ok(kBuyer, s.command, s.args);
        EXPECT_GT(payables_count(h.db(), "SELECT COUNT(*) FROM audit_log WHERE user_id = 'Bu Yer'"), before);
    }
    EXPECT_EQ(h.ok(kBuyer, "list_vendor_credits", "{}").size(), 1u);
    EXPECT_EQ(h.ok(kBuyer, "get_vendor_payments", "[]").size(), 0u);
    // Both payments were deleted along the way, so neither list has anything left.
    EXPECT_EQ(h.ok(kBuyer, "list_bill_payments", R"({"bill_id":1})").size(), 0u);
    EXPECT_TRUE(h.ok(kBuyer, "bill_discount_offer", R"({"bill_id":1})").is_null());
    // Looks at the whole log, so one row without a user or with another name fails the test, even
    // if the right row was written beside it.
    EXPECT_EQ(payables_count(h.db(), "SELECT COUNT(*) FROM audit_log WHERE user_id IS NULL OR user_id <> 'Bu Yer'"), 0);
}

}  // namespace
}  // namespace qv
