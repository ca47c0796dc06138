// Billing purchase orders: what is billed with and without receiving, the
// tolerance, the proportional tax, the expense account, and a refused bill
// leaving every table and balance as it was.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "models/purchases/purchase_order_requests.hpp"
#include "services/purchases/purchase_order_billing.hpp"
#include "services/purchases/purchase_order_receiving.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "support/purchase_orders_company.hpp"

namespace qv {
namespace {

using models::PurchaseOrderStatus;
using test::PurchaseOrdersCompany;

// An order of 10 widgets at 20 (subtotal 200, tax 16) with 4 received.
class PoBilling : public ::testing::Test {
protected:
    // The members initialise in the order they are declared, so the company has to come before the
    // vendor that is created in it.
    PurchaseOrdersCompany co;
    std::int64_t vendor = co.vendor("Acme");
    // Both ids stay 0 until SetUp has stored the order, so the request helpers must be called from
    // a test body, not from another member's initialiser.
    std::int64_t order = 0;
    std::int64_t line = 0;

    // Goes through the real receiving service instead of writing rows, so a test starts with an
    // order in status Partial, one receipt that has no bill id, and 4 widgets in stock.
    void SetUp() override {
        // Stock starts at 0 with tracking on, so the quantity on hand read later equals what the
        // receipts brought in: 4 here, 10 once the other 6 arrive.
        co.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Widget', 0, 1)");
        order = co.order(co.order_record(vendor, "PO-0001", {PurchaseOrdersCompany::po_line("Widgets", 10, 20, 7)}, 16));
        line = co.line_id(order, 0);
        models::ReceiveItemsRequest r;
        r.purchase_order_id = order;
        r.receipt_date = "2026-03-02";
        r.items = {{line, 4}};
        auto id = purchases::receive_purchase_order_items_tx(co.db(), r);
        // A fatal failure here makes gtest skip the test body, so no test runs against an order
        // that was not received.
        ASSERT_TRUE(id) << id.error().message();
    }

    // An empty list of lines asks for everything still unbilled on the order, and receive also
    // books in what has not arrived yet.
    models::BillFromOrderRequest request(std::vector<models::BillFromOrderLine> lines, bool receive) {
        models::BillFromOrderRequest r;
        r.purchase_order_id = order;
        r.bill_date = "2026-03-10";
        r.due_date = "2026-04-09";
        r.lines = std::move(lines);
        r.receive = receive;
        return r;
    }
    // Names no lines or quantities: the service works them out as received less billed. The values
    // are positional, so they must follow the struct's field order.
    models::ConvertToBillRequest convert_request() {
        return {order, "2026-03-10", "2026-04-09", std::string("INV-7")};
    }
    // The caller takes the snapshot in a statement before the billing call. Taken inside the same
    // argument list it could run after the call, because the order of evaluating arguments is not
    // fixed.
    void expect_refused(const Result<std::int64_t>& r, const std::string& message,
                        const std::pair<std::uint64_t, std::map<std::int64_t, double>>& before) {
        // Ends this helper but not the calling test, and keeps error() from being read on a result
        // that holds a value.
        ASSERT_FALSE(r);
        EXPECT_EQ(format_app_error(r.error()), message);
        EXPECT_EQ(co.snapshot(), before);
    }
};

TEST_F(PoBilling, WholeOrderWithReceiveBillsTenAndReceivesTheMissingSix) {
    // With no lines named, the 10 ordered are billed although 4 have arrived, and receive = true
    // has to bring in the other 6.
    auto bill = purchases::bill_purchase_order_lines(co.db(), request({}, true));
    ASSERT_TRUE(bill) << bill.error().message();
    const auto b = co.stored(*bill);
    ASSERT_EQ(b.line_items.size(), 1u);
    EXPECT_EQ(b.line_items[0].quantity, 10);
    // 10 x 20 = 200, and the whole subtotal carries the whole tax of 16, which makes 216.
    EXPECT_EQ(b.total, 216);
    EXPECT_EQ(b.purchase_order_id, order);
    EXPECT_EQ(b.line_items[0].account_id, co.account("5000"));  // the vendor has no default account
    const auto o = co.stored_order(order);
    EXPECT_EQ(o.status, PurchaseOrderStatus::Received);
    EXPECT_EQ(o.line_items[0].billed_quantity, 10);
    EXPECT_EQ(o.line_items[0].received_quantity, 10);
    // The receipt for the missing 6 is tied to the bill by bill_id; the one from SetUp is not, so
    // the count is 1. The doubled quote is SQL's way to write an apostrophe inside a string.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM purchase_order_receipts WHERE bill_id = " + std::to_string(*bill) +
                            " AND notes = 'Received with the vendor''s invoice'"),
              1);
    // 4 from SetUp and 6 from this bill's receipt. If the bill added stock for its own lines as
    // well, this would read more than 10.
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = 7"), "10.0");
    // The bill's total is credited to account 2000, and a credit reads as a negative balance here.
    EXPECT_NEAR(co.balance(co.account("2000")), -216, 1e-9);
}

TEST_F(PoBilling, ConvertBillsWhatWasReceivedAndNothingMore) {
    // 4 received less 0 billed leaves 4 to bill; the 6 still outstanding stay off the bill.
    auto bill = purchases::bill_unbilled_receipts(co.db(), convert_request());
    ASSERT_TRUE(bill) << bill.error().message();
    const auto b = co.stored(*bill);
    EXPECT_EQ(b.line_items.at(0).quantity, 4);
    EXPECT_EQ(b.reference_number, "INV-7");
    // An exact comparison of doubles, which holds when the tax is rounded to cents: 16 x 80 / 200
    // = 6.40.
    EXPECT_EQ(b.tax_amount, 6.4);  // 80 of 200 carries 6.40 of the 16
    // Converting bills without receiving, so 4 of 10 are still in, and the one receipt is the one
    // from SetUp.
    EXPECT_EQ(co.stored_order(order).status, PurchaseOrderStatus::Partial);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM purchase_order_receipts"), 1);
    // Taken after the first bill, so it is the baseline for the second try. That one finds 4
    // received less 4 billed = 0 and is refused with the number of the bill that holds them.
    const auto before = co.snapshot();
    expect_refused(purchases::bill_unbilled_receipts(co.db(), convert_request()),
                   "Validation error: Everything received on purchase order PO-0001 is already billed on " +
                       b.bill_number + ".",
                   before);
}

// The same conversion sent at once from several places: the received
// quantities are read in the billing's transaction, so the 4 received are
// billed once, not once per request up to what was ordered.
TEST_F(PoBilling, ConvertSentAtOnceBillsWhatWasReceivedOnce) {
    // The slots start as errors, so a result that was not written cannot be counted as a bill.
    std::vector<Result<std::int64_t>> results(4, Result<std::int64_t>(std::unexpected(AppError::database(""))));
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each thread writes its own slot,
    // so the results need no lock. The index is captured by value because the loop goes on
    // changing it.
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = purchases::bill_unbilled_receipts(co.db(), convert_request()); });
    // The results may be read only after the joins, since a thread could still be writing its
    // slot.
    for (auto& t : threads) t.join();
    int billed = 0;
    for (const auto& r : results) {
        // Which thread wins is open, so the check counts winners instead of naming one. The losers
        // can quote BILL-0001 because it is the first and only bill of this company.
        if (r) ++billed;
        else EXPECT_EQ(format_app_error(r.error()),
                       "Validation error: Everything received on purchase order PO-0001 is already billed on BILL-0001.");
    }
    EXPECT_EQ(billed, 1);
    EXPECT_EQ(co.stored_order(order).line_items.at(0).billed_quantity, 4);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bills"), 1);
}

TEST_F(PoBilling, RequestedQuantitiesAgainstWhatIsStillUnbilled) {
    struct BillQtyCase {
        // The ids in the table are markers: 0 is replaced by the fixture's line and any other
        // value by an id that is not on the order.
        std::vector<models::BillFromOrderLine> lines;
        const char* refusal;  // empty: accepted
    };
    // The limit is ordered less billed, 10 - 0 = 10. The 4 received do not enter into it, as
    // billing ahead of the goods is allowed.
    const char* over = "Validation error: Cannot bill 10.001 of \"Widgets\" — only 10 of the 10 ordered is still "
                       "unbilled. Change the order if the vendor is invoicing more.";
    // Refusals first: the accepted case at the end bills the line.
    const BillQtyCase cases[] = {
        {{{0, 10.001}}, over},
        {{{0, 6}, {0, 4.001}}, over},  // two pairs of one line count together
        {{{0, 0}}, "Validation error: There is nothing left to bill on this purchase order."},
        {{{-1, 1}}, "Validation error: That line is not on this purchase order"},
        {{{0, 10.0004}}, ""},
    };
    // The cases fix the tolerance from both sides: 0.0004 over the 10 is accepted, 0.001 over is
    // refused, and 6 + 4.001 adds up to the same 10.001 before it is compared.
    for (const auto& c : cases) {
        auto lines = c.lines;
        for (auto& l : lines) l.line_item_id = l.line_item_id == 0 ? line : 987654;
        const auto before = co.snapshot();
        auto bill = purchases::bill_purchase_order_lines(co.db(), request(lines, false));
        // Looks at the first character, so an empty text means that the bill must be accepted.
        if (*c.refusal) {
            expect_refused(bill, c.refusal, before);
            continue;
        }
        ASSERT_TRUE(bill) << bill.error().message();
        EXPECT_EQ(co.stored_order(order).status, PurchaseOrderStatus::Partial);  // billing alone keeps it
    }
}

TEST_F(PoBilling, TaxFollowsTheShareBilledAndLinesAreCents) {
    // 2.5 x 20 = 50 of 200: tax 4.00, total 54.00.
    auto bill = purchases::bill_purchase_order_lines(co.db(), request({{line, 2.5}}, false));
    ASSERT_TRUE(bill) << bill.error().message();
    auto b = co.stored(*bill);
    EXPECT_EQ(b.tax_amount, 4);
    EXPECT_EQ(b.total, 54);

    // A price of a third of a cent: the line is stored in cents.
    const auto odd = co.order(co.order_record(vendor, "PO-0002", {PurchaseOrdersCompany::po_line("Screws", 3, 0.3333)}));
    // This request is used twice: first for the odd-priced order, then for the fixture's order
    // with no lines named.
    models::BillFromOrderRequest r = request({}, false);
    r.purchase_order_id = odd;
    bill = purchases::bill_purchase_order_lines(co.db(), r);
    ASSERT_TRUE(bill) << bill.error().message();
    b = co.stored(*bill);
    // 3 x 0.3333 = 0.9999 is rounded to 1.00 on the line, and the total is built from that rounded
    // amount.
    EXPECT_EQ(b.line_items.at(0).line_total, 1);
    EXPECT_EQ(b.tax_amount, 0);
    EXPECT_EQ(b.total, 1);

    // Takes account 6000 if the chart has it, so the expected account differs from the 5000 that
    // lines get when the vendor has no default.
    const auto expense = co.account("6000") ? co.account("6000") : co.account("5000");
    co.exec("UPDATE vendors SET default_expense_account_id = " + std::to_string(expense));
    // 2.5 of the 10 are billed already, so the empty list now stands for the remaining 7.5.
    r.purchase_order_id = order;
    bill = purchases::bill_purchase_order_lines(co.db(), r);
    ASSERT_TRUE(bill) << bill.error().message();
    EXPECT_EQ(co.stored(*bill).line_items.at(0).account_id, expense);
}

TEST_F(PoBilling, ClosedPeriodOrCancelledOrderChangesNothing) {
    // The closing date lies after the bill date of 2026-03-10. The request also asks to receive,
    // so the unchanged snapshot shows that no receipt for the missing 6 is left behind either.
    co.close_through("2026-03-31");
    auto before = co.snapshot();
    auto bill = purchases::bill_purchase_order_lines(co.db(), request({}, true));
    ASSERT_FALSE(bill);
    EXPECT_NE(format_app_error(bill.error()).find("a bill dated Mar 10, 2026"), std::string::npos)
        << format_app_error(bill.error());
    EXPECT_EQ(co.snapshot(), before);

    // Moves the closing date far back, so that the refusals below come from their own checks and
    // not from the closed period.
    co.close_through("2000-01-01");
    auto bad_date = request({}, true);
    // Has the right shape but names a day that does not exist, so a check of the pattern alone
    // would let it pass.
    bad_date.bill_date = "2026-02-30";
    before = co.snapshot();
    expect_refused(purchases::bill_purchase_order_lines(co.db(), bad_date),
                   "Validation error: Bill date must be a valid date in YYYY-MM-DD format", before);

    ASSERT_TRUE(purchases::set_purchase_order_status(co.db(), order, PurchaseOrderStatus::Cancelled));
    // Cancelling changes the order itself, so the baseline has to be taken again after it.
    before = co.snapshot();
    expect_refused(purchases::bill_purchase_order_lines(co.db(), request({}, false)),
                   "Validation error: This purchase order was cancelled; it cannot be billed.", before);
}

TEST_F(PoBilling, ReceiveWhenAlreadyReceivedMakesNoReceipt) {
    models::ReceiveItemsRequest r;
    r.purchase_order_id = order;
    r.receipt_date = "2026-03-03";
    // 4 from SetUp plus these 6 complete the line, so the billing below finds 10 - 10 = 0 left to
    // receive.
    r.items = {{line, 6}};
    ASSERT_TRUE(purchases::receive_purchase_order_items_tx(co.db(), r));
    auto bill = purchases::bill_purchase_order_lines(co.db(), request({}, true));
    ASSERT_TRUE(bill) << bill.error().message();
    // The two receipts were made before the bill. Asking to receive with nothing outstanding is
    // accepted without writing an empty receipt, and the earlier ones are not tied to the bill
    // afterwards.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM purchase_order_receipts"), 2);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM purchase_order_receipts WHERE bill_id IS NOT NULL"), 0);
    // The bill's own stock step adds nothing for a bill of an order.
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = 7"), "10.0");
}

}  // namespace
}  // namespace qv
