/*
 * Turns an order's lines into one vendor bill in two stages: a plan that only reads and checks,
 * then the writes. bill_purchase_order_lines loads the order, turns away cancelled or finished
 * ones, has plan_po_bill build the bill, and hands the plan to record_bill_from_order. Billing
 * what was received takes the same path, with the quantities worked out first. One transaction
 * spans the reading and the writing. The state they share is billed_quantity on the order's lines:
 * the plan measures against it and the recording raises it.
 */
#include "services/purchases/purchase_order_billing.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/purchases/purchase_order_requests.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/generated_bill_checks.hpp"
#include "models/documents/line_tags.hpp"
#include "services/purchases/purchase_order_receiving.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "services/purchases/quantity_text.hpp"
#include "services/purchases/vendors.hpp"
#include "util/money.hpp"
#include "util/word_list.hpp"

namespace qv::purchases {

namespace {

// The pointer leads into the order's own line_items, so it holds only while that order is alive
// and its lines are unchanged. Lines without an id never match, and null means the id belongs to
// no line of this order.
const models::PurchaseOrderLineItem* find_billed_order_line(const models::PurchaseOrder& order, std::int64_t line_id) {
    for (const auto& l : order.line_items)
        if (l.id && *l.id == line_id) return &l;
    return nullptr;
}

// The account every bill line of the order goes to.
Result<std::int64_t> po_bill_account(db::Database& db, std::int64_t vendor_id) {
    auto vendor = load_vendor(db, vendor_id);
    if (!vendor) return fail(vendor.error());
    // The vendor's own default wins. Only without one is the account looked up by its system role.
    if (vendor->default_expense_account_id) return *vendor->default_expense_account_id;
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_row("SELECT id FROM accounts WHERE system_role = 'cost_of_goods_sold'",
                                     [](const db::Stmt& st) { return rows::read_integer(st, 0); }));
}

// The numbers of the bills made from the order, oldest first, "a, b and c".
Result<std::string> order_bill_numbers(db::Database& db, std::int64_t order_id) {
    auto g = db::lock_connection(db);
    auto numbers = g->query_all("SELECT bill_number FROM bills WHERE purchase_order_id = ?1 ORDER BY bill_date, id",
                                [](db::Stmt& st) { return st.get_text(0); }, order_id);
    if (!numbers) return fail(AppError::from_sqlite(numbers.error()));
    return util::word_list(*numbers);
}

// True when no line of the order has more than the tolerance left to bill.
bool fully_billed(const models::PurchaseOrder& order) {
    // all_of is true for an empty list, so an order without lines is excluded explicitly and gets
    // the "nothing left to bill" refusal instead. A line billed beyond its quantity has a negative
    // remainder and counts as billed.
    return !order.line_items.empty() &&
           std::all_of(order.line_items.begin(), order.line_items.end(), [](const models::PurchaseOrderLineItem& l) {
               return l.quantity - l.billed_quantity <= kBillFromOrderTolerance;
           });
}

// The pairs to bill: the request's, or the whole unbilled order.
std::vector<models::BillFromOrderLine> po_billing_selection(const models::PurchaseOrder& order,
                                                         const models::BillFromOrderRequest& req) {
    // Returned as sent, zeros and repeated lines included; plan_po_bill sorts those out.
    if (!req.lines.empty()) return req.lines;
    std::vector<models::BillFromOrderLine> all;
    for (const auto& l : order.line_items) {
        const double unbilled = l.quantity - l.billed_quantity;
        // The tolerance drops remainders left by fractional arithmetic: 10 ordered with 9.9996
        // billed leaves 0.0004, which is not worth a bill line.
        if (l.id && unbilled > kBillFromOrderTolerance) all.push_back({*l.id, unbilled});
    }
    return all;
}

// What plan_po_bill hands to record_bill_from_order. The bill has no number yet. The pairs in
// billed match its line items one to one, and drive the quantity updates and the receipt.
struct PoBillPlan {
    models::Bill bill;
    std::vector<models::BillFromOrderLine> billed;   // pairs above 0, in selection order
};

// Builds the complete bill without writing anything, so every refusal here leaves the books
// untouched. It chooses the quantities, finds the account, checks and prices each line, adds the
// share of tax and runs the bill checks.
Result<PoBillPlan> plan_po_bill(db::Database& db, const models::PurchaseOrder& order,
                                      const models::BillFromOrderRequest& req) {
    const auto selection = po_billing_selection(order, req);
    bool any = false;
    // One quantity above 0 is enough to go on. Zero rows beside it are skipped in the loop, not
    // refused.
    for (const auto& p : selection) any = any || p.quantity > 0;
    if (!any) return fail(AppError::validation("There is nothing left to bill on this purchase order."));
    auto account = po_bill_account(db, order.vendor_id);
    if (!account) return fail(account.error());

    PoBillPlan plan;
    std::map<std::int64_t, double> asked;
    double subtotal = 0.0;
    for (const auto& p : selection) {
        // Written as a negated comparison so that a NaN, which is not greater than 0, is skipped
        // too.
        if (!(p.quantity > 0)) continue;
        const auto* line = find_billed_order_line(order, p.line_item_id);
        if (!line) return fail(AppError::validation("That line is not on this purchase order"));
        // A request may name a line more than once, so the limit applies to the running sum. With
        // 10 ordered and 4 billed, rows of 4 and 3 are fine one by one, but the second brings the
        // sum to 7 against 6 unbilled and is refused.
        double& sum = asked[p.line_item_id];
        sum += p.quantity;
        const double unbilled = line->quantity - line->billed_quantity;
        if (sum > unbilled + kBillFromOrderTolerance)
            return fail(AppError::validation("Cannot bill " + plain_quantity(sum) + " of \"" + line->description +
                                             "\" — only " + plain_quantity(unbilled) + " of the " +
                                             plain_quantity(line->quantity) +
                                             " ordered is still unbilled. Change the order if the vendor is "
                                             "invoicing more."));
        models::BillLineItem bl;
        bl.account_id = *account;
        models::copy_line_tags(*line, bl);
        bl.description = line->description;
        bl.quantity = p.quantity;
        bl.unit_price = line->unit_price;
        // Cents, as the posting carries them: the bill's figures and its
        // entry then agree to the cent.
        bl.line_total = round_cents(p.quantity * line->unit_price);
        bl.line_order = line->line_order;
        subtotal += bl.line_total;
        plan.bill.line_items.push_back(std::move(bl));
        plan.billed.push_back(p);
    }
    subtotal = round_cents(subtotal);
    // Tax follows the share of the order being billed. An order of 200.00 with 16.00 tax, billed
    // for 50.00, gives 50 / 200 * 16 = 4.00. An order subtotal of about zero gives no tax, which
    // also avoids dividing by zero.
    const double tax =
        std::fabs(order.subtotal) > 0.005 ? round_cents(subtotal / order.subtotal * order.tax_amount) : 0.0;

    models::Bill& b = plan.bill;
    b.vendor_id = order.vendor_id;
    b.vendor_name = order.vendor_name;
    b.bill_date = req.bill_date;
    b.due_date = req.due_date;
    b.reference_number = req.reference_number;
    // The link by which order_bill_numbers later finds this bill.
    b.purchase_order_id = order.id;
    b.project_id = order.project_id;
    b.subtotal = subtotal;
    b.tax_amount = tax;
    b.total = round_cents(subtotal + tax);
    b.balance_due = b.total;
    b.status = models::BillStatus::Unpaid;
    b.currency_code.clear();  // the home currency at rate 1
    b.exchange_rate = 0.0;
    // The number is drawn only when the bill is recorded, so the variant of the checks that
    // ignores it is used.
    if (auto v = validate_generated_bill(b); !v) return fail(v.error());
    return plan;
}

// The writes of a bill from an order, in one transaction.
Result<std::int64_t> record_bill_from_order(db::Database& db, const models::PurchaseOrder& order,
                                            PoBillPlan plan, bool receive) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // Drawn here, so a bill numbered meanwhile cannot make this one collide.
        auto number = repo::compute_next_bill_number(c);
        if (!number) return fail(number.error());
        plan.bill.bill_number = *number;
        auto bill_id = create_bill_tx(db, plan.bill);
        if (!bill_id) return bill_id;
        // Adds to the stored quantity rather than setting it, so two pairs for the same line both
        // count.
        for (const auto& p : plan.billed)
            if (auto w = rows::written(c.execute(
                    "UPDATE purchase_order_line_items SET billed_quantity = COALESCE(billed_quantity, 0) + ?1 "
                    "WHERE id = ?2",
                    p.quantity, p.line_item_id));
                !w)
                return fail(w.error());
        if (!receive) return bill_id;

        // What of each billed quantity has not arrived yet, against the
        // order as read before billing (summed per line like the billing).
        std::map<std::int64_t, double> left;
        // Billing does not change received quantities, so the order as read is still right here.
        for (const auto& l : order.line_items)
            if (l.id) left[*l.id] = l.quantity - l.received_quantity;
        models::ReceiveItemsRequest r;
        r.purchase_order_id = *order.id;
        r.receipt_date = plan.bill.bill_date;
        r.notes = "Received with the vendor's invoice";
        for (const auto& p : plan.billed) {
            double& remaining = left[p.line_item_id];
            // Receives no more than is still to arrive. With 10 ordered and 7 received, billing 5
            // receives 3. Lowering remaining makes a second pair for that line see 0.
            const double take = std::min(p.quantity, remaining);
            if (take > kBillFromOrderTolerance) {
                r.items.push_back({p.line_item_id, take});
                remaining -= take;
            }
        }
        // Everything billed had already arrived, so no empty receipt is created.
        if (r.items.empty()) return bill_id;
        auto receipt = receive_purchase_order_items_tx(db, r);
        if (!receipt) return fail(receipt.error());
        // The receipt is written by the receiving code, which knows nothing of the bill, so the
        // link is set afterwards.
        if (auto w = rows::written(
                c.execute("UPDATE purchase_order_receipts SET bill_id = ?1 WHERE id = ?2", *bill_id, *receipt));
            !w)
            return fail(w.error());
        return bill_id;
    });
}

}  // namespace

Result<std::int64_t> bill_purchase_order_lines(db::Database& db, const models::BillFromOrderRequest& req) {
    // The checks read inside the writing transaction, so two bills of one
    // order cannot both take what was still unbilled.
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto order = load_purchase_order(db, req.purchase_order_id);
        if (!order) return fail(order.error());
        if (order->status == models::PurchaseOrderStatus::Cancelled)
            return fail(AppError::validation("This purchase order was cancelled; it cannot be billed."));
        // Sent again once the order was billed in full: the refusal names the
        // bills that took it. A request of nothing keeps its own refusal.
        if (fully_billed(*order) &&
            (req.lines.empty() ||
             std::any_of(req.lines.begin(), req.lines.end(), [](const auto& p) { return p.quantity > 0; }))) {
            auto bills = order_bill_numbers(db, req.purchase_order_id);
            if (!bills) return fail(bills.error());
            // With no bill linked to the order there is nothing to name, and the request goes on
            // to the checks of plan_po_bill.
            if (!bills->empty())
                return fail(AppError::validation("Purchase order " + order->po_number + " is already fully billed on " +
                                                 *bills + "."));
        }
        auto plan = plan_po_bill(db, *order, req);
        if (!plan) return fail(plan.error());
        return record_bill_from_order(db, *order, std::move(*plan), req.receive);
    });
}

namespace {

// Bills every line's received − billed quantity, inside the caller's transaction.
Result<std::int64_t> bill_unbilled_receipts_tx(db::Database& db, const models::ConvertToBillRequest& req) {
    auto order = load_purchase_order(db, req.purchase_order_id);
    if (!order) return fail(order.error());
    models::BillFromOrderRequest bill_req;
    bill_req.purchase_order_id = req.purchase_order_id;
    bill_req.bill_date = req.bill_date;
    bill_req.due_date = req.due_date;
    bill_req.reference_number = req.reference_number;
    // These goods have already been received; receiving them again would count them twice.
    bill_req.receive = false;
    for (const auto& l : order->line_items) {
        // Goods billed ahead of delivery give a negative difference, taken as 0. With 6 received
        // and 4 billed, 2 are billed now; with 6 received and 8 billed, none.
        const double unbilled = std::max(0.0, l.received_quantity - l.billed_quantity);
        if (l.id && unbilled > kBillFromOrderTolerance) bill_req.lines.push_back({*l.id, unbilled});
    }
    // Must stop here: bill_purchase_order_lines takes an empty list as the whole unbilled order,
    // and would bill goods that have not arrived.
    if (bill_req.lines.empty()) {
        auto bills = order_bill_numbers(db, req.purchase_order_id);
        if (!bills) return fail(bills.error());
        if (!bills->empty())
            return fail(AppError::validation("Everything received on purchase order " + order->po_number +
                                             " is already billed on " + *bills + "."));
        return fail(AppError::validation("Everything received on this purchase order has already been billed."));
    }
    // This loads the order again and repeats the limits against ordered quantities, all within the
    // caller's transaction.
    return bill_purchase_order_lines(db, bill_req);
}

}  // namespace

Result<std::int64_t> bill_unbilled_receipts(db::Database& db, const models::ConvertToBillRequest& req) {
    // The quantities are read in the transaction that bills them, so a request
    // sent twice bills what was received once.
    return db::with_transaction(db, [&]() { return bill_unbilled_receipts_tx(db, req); });
}

}  // namespace qv::purchases
