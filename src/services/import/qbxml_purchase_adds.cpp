// BillAdd and PurchaseOrderAdd: a document pushed by the remote service
// becomes a bill (numbered and posted by the bill service) or a purchase
// order, with its external key in the same transaction, so a RefNumber sent
// again answers with the document created the first time.
#include <cmath>

#include "db/connection.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/purchases/vendor.hpp"
#include "models/items/product.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/banking/external_refs.hpp"
#include "services/import/qbxml_document_steps.hpp"
#include "services/import/qbxml_handlers.hpp"
#include "services/import/qbxml_refs.hpp"
#include "services/import/qbxml_writers.hpp"
#include "services/import/xml_paths.hpp"
#include "services/items/products.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "services/purchases/vendors.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::imports {

namespace {

// Looks up the last-resort account for bill item lines. A missing row is a success holding an
// empty optional, so the caller can tell it from a database failure, which comes back as an error.
Result<std::optional<std::int64_t>> cost_of_goods_account(db::Database& db) {
    auto g = db::lock_connection(db);
    auto r = g->query_optional("SELECT id FROM accounts WHERE system_role = 'cost_of_goods_sold'",
                               [](db::Stmt& st) { return db::read_int64(st, 0); });
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

// A refusal is an answer meant for the remote service and travels inside a successful Result; a
// database failure is the Result's error instead. When refusal is set, lines may already hold the
// lines read before it, so callers must test refusal first.
struct BillLinesOrRefusal {
    std::vector<models::BillLineItem> lines;
    std::optional<RequestOutcome> refusal;
};

// Works in two passes over the children, expense lines first and item lines second, and line_order
// follows that grouping: an ItemLineAdd sent before an ExpenseLineAdd ends up with order 1 and the
// expense line with order 0. The fallback account serves item lines only; an expense line has to
// name its own.
Result<BillLinesOrRefusal> read_bill_lines(db::Database& db, const XmlElement& record,
                                           std::optional<std::int64_t> fallback_account) {
    BillLinesOrRefusal out;
    std::int32_t order = 0;
    for (const XmlElement& child : record.children) {
        if (!util::ascii_iequal(child.name, "ExpenseLineAdd")) continue;
        auto account = resolve_account_ref(db, child, "AccountRef");
        if (!account) return fail(account.error());
        if (!*account) {
            // The reference is read a second time just to quote its full name in the message;
            // without one the quoted name is empty.
            const auto ref = read_qbxml_ref(child, "AccountRef");
            const std::string shown = ref && ref->full_name ? *ref->full_name : "";
            out.refusal =
                qbxml_refusal(3140, "There is an invalid reference to QuickBooks Account \"" + shown + "\" in the bill.");
            return out;
        }
        models::BillLineItem l;
        l.account_id = **account;
        l.description = xml_path_text(child, {"Memo"}).value_or("Expense");
        // An expense line carries one amount, so it is stored as quantity 1 at that price, and a
        // missing Amount counts as 0. Rounding applies to the line total, while unit_price keeps
        // the value as sent.
        l.quantity = 1;
        l.unit_price = read_number_child(child, "Amount").value_or(0);
        l.line_total = round_cents(l.unit_price);
        l.line_order = order++;
        out.lines.push_back(std::move(l));
    }
    for (const XmlElement& child : record.children) {
        if (!util::ascii_iequal(child.name, "ItemLineAdd")) continue;
        const auto ref = read_qbxml_ref(child, "ItemRef");
        // A line without an ItemRef is passed over and uses up no line_order. If nothing else
        // yields a line, the emptiness check at the end refuses the bill.
        if (!ref) continue;
        auto item = resolve_item_ref(db, ref->id, ref->full_name);
        if (!item) return fail(item.error());
        if (!item->found()) {
            const std::string shown = ref->full_name ? *ref->full_name : ref->id.value_or("");
            out.refusal =
                qbxml_refusal(3140, "There is an invalid reference to QuickBooks Item \"" + shown + "\" in the bill.");
            return out;
        }
        models::BillLineItem l;
        l.quantity = read_number_child(child, "Quantity").value_or(1);
        // Cost wins over Amount when both are sent. From Amount the unit price is derived and left
        // unrounded, so the total comes back to what was sent: quantity 3 and amount 10 give
        // 3.333..., and 3 times that rounds to 10.00. The test for quantity 0 avoids a division by
        // zero.
        if (auto cost = read_number_child(child, "Cost")) {
            l.unit_price = *cost;
        } else if (auto amount = read_number_child(child, "Amount")) {
            l.unit_price = l.quantity != 0 ? *amount / l.quantity : *amount;
        }
        // The account is chosen per line, from the most specific source down: the product's own
        // expense account, then the caller's fallback. A service item has no product to load and
        // takes the fallback directly.
        std::optional<std::int64_t> account = fallback_account;
        if (item->kind == ItemRefKind::Kind::Product) {
            auto p = items::load_product(db, item->id);
            if (!p) return fail(p.error());
            if (p->expense_account_id) account = p->expense_account_id;
            l.product_id = item->id;
        }
        // Reached when neither the product nor the fallback supplies an account. This ends the
        // handler with an error rather than a refusal, and the whole bill is dropped, not just
        // this line.
        if (!account)
            return fail(AppError::validation(
                "The bill's item lines need an expense account: give the vendor a default expense account or the "
                "product an expense account."));
        l.account_id = *account;
        if (auto desc = xml_path_text(child, {"Desc"})) l.description = std::move(*desc);
        else l.description = ref->full_name.value_or("Item");
        l.line_total = round_cents(l.quantity * l.unit_price);
        l.line_order = order++;
        out.lines.push_back(std::move(l));
    }
    if (out.lines.empty()) out.refusal = qbxml_refusal(3000, "The bill has no lines.");
    return out;
}

}  // namespace

// Runs its checks from cheap to costly: size, vendor, earlier delivery, lines, dates. The bill is
// written in the single import_bill_tx call near the end, so a refusal at an earlier step leaves
// no bill behind.
Result<RequestOutcome> qbxml_bill_add(QbxmlContext& ctx, const XmlElement& request) {
    const XmlElement& record = qbxml_record_element(request);
    if (auto too_big = qbxml_oversized(record)) return std::move(*too_big);
    auto vendor = resolve_document_vendor(ctx.db, record, "bill");
    if (!vendor) return fail(vendor.error());
    if (!vendor->id) return vendor->refusal;

    const auto ref = xml_path_text(record, {"RefNumber"});
    std::optional<std::string> key;
    if (ref) {
        key = qbxml_external_key(ctx.connection_id, "bill", *ref);
        auto found = find_by_external_ref(ctx.db, "bills", *key);
        if (!found) return fail(found.error());
        // A repeated document is answered from the stored bill before its lines and dates are
        // read, so differing content in the repeat changes nothing. Without a RefNumber there is
        // no key, and this lookup is skipped.
        if (*found) {
            auto ret = write_bill_ret(ctx.db, **found);
            if (!ret) return fail(ret.error());
            return already_added_outcome(std::move(*ret), "bill", **found,
                                         "Bill for their " + *ref + " (already added)");
        }
    }
    auto v = purchases::load_vendor(ctx.db, *vendor->id);
    if (!v) return fail(v.error());
    // The vendor's default expense account comes first, and the cost of goods account is queried
    // only when the vendor has none. The result may still be empty, which read_bill_lines
    // tolerates until an item line needs it.
    std::optional<std::int64_t> fallback = v->default_expense_account_id;
    if (!fallback) {
        auto cogs = cost_of_goods_account(ctx.db);
        if (!cogs) return fail(cogs.error());
        fallback = *cogs;
    }
    auto lines = read_bill_lines(ctx.db, record, fallback);
    if (!lines) return fail(lines.error());
    if (lines->refusal) return std::move(*lines->refusal);

    DateOrRefusal txn = read_qbxml_date(record, "TxnDate");
    if (txn.refusal) return std::move(*txn.refusal);
    DateOrRefusal due = read_qbxml_date(record, "DueDate");
    if (due.refusal) return std::move(*due.refusal);
    const std::string bill_date = txn_date_or_today(txn.date);
    // Needs the resolved bill_date, not the raw TxnDate, because a request may omit TxnDate and
    // the due date still has to be worked out from something.
    const std::string due_date = due_date_from_terms(due.date, bill_date, v->payment_terms);
    // Adds up line totals that are already rounded, so the bill total equals the sum of its stored
    // lines. The second rounding removes the small binary residue of adding doubles.
    double total = 0;
    for (const auto& l : lines->lines) total += l.line_total;
    total = round_cents(total);

    const Result<std::int64_t> created = purchases::import_bill_tx(ctx.db, *vendor->id, bill_date, due_date, total, ref,
                                                                   xml_path_text(record, {"Memo"}), lines->lines, key);
    if (!created) return fail(created.error());
    // The bill is stored by now, so a label that can't be read becomes an empty text instead of
    // failing the request.
    auto label = bill_label(ctx.db, created);
    auto ret = write_bill_ret(ctx.db, *created);
    if (!ret) return fail(ret.error());
    return added_outcome(std::move(*ret), "bill", *created, label ? *label : std::string());
}

// Follows the same order of checks as qbxml_bill_add, but chooses the order number and inserts the
// row inside its own transaction. The answer is written from the stored record afterwards.
Result<RequestOutcome> qbxml_purchase_order_add(QbxmlContext& ctx, const XmlElement& request) {
    const XmlElement& record = qbxml_record_element(request);
    if (auto too_big = qbxml_oversized(record)) return std::move(*too_big);
    auto vendor = resolve_document_vendor(ctx.db, record, "purchase order");
    if (!vendor) return fail(vendor.error());
    if (!vendor->id) return vendor->refusal;

    const auto ref = xml_path_text(record, {"RefNumber"});
    std::optional<std::string> key;
    if (ref) {
        key = qbxml_external_key(ctx.connection_id, "purchaseorder", *ref);
        auto found = find_by_external_ref(ctx.db, "purchase_orders", *key);
        if (!found) return fail(found.error());
        if (*found) {
            auto ret = write_purchase_order_ret(ctx.db, **found);
            if (!ret) return fail(ret.error());
            return already_added_outcome(std::move(*ret), "purchase_order", **found,
                                         "Purchase order " + *ref + " (already added)");
        }
    }
    auto lines = read_document_lines(ctx.db, record, "PurchaseOrderLineAdd");
    if (!lines) return fail(lines.error());
    if (lines->refusal) return std::move(*lines->refusal);
    DateOrRefusal txn = read_qbxml_date(record, "TxnDate");
    if (txn.refusal) return std::move(*txn.refusal);
    DateOrRefusal expected = read_qbxml_date(record, "ExpectedDate");
    if (expected.refusal) return std::move(*expected.refusal);
    // DueDate stands in only when ExpectedDate is absent. The refusal is tested again because this
    // assignment replaces the whole result, and an unreadable DueDate must also stop the request.
    if (!expected.date) expected = read_qbxml_date(record, "DueDate");
    if (expected.refusal) return std::move(*expected.refusal);

    models::PurchaseOrder po;
    po.vendor_id = *vendor->id;
    po.order_date = txn_date_or_today(txn.date);
    po.expected_date = expected.date;
    po.status = models::PurchaseOrderStatus::Draft;
    po.line_items = to_purchase_order_lines(lines->lines);
    double subtotal = 0;
    for (const DocumentLine& l : lines->lines) subtotal += l.quantity * l.rate;
    // The products are summed unrounded and rounded once, unlike in the bill: two lines of 1 at
    // 0.333 give 0.666 and so 0.67, where rounding each line first would give 0.66.
    po.subtotal = po.total = round_cents(subtotal);
    if (auto ship = read_qbxml_ref(record, "ShipMethodRef")) po.shipping_method = ship->full_name;
    if (auto terms = read_qbxml_ref(record, "TermsRef")) po.terms = terms->full_name;
    po.notes = xml_path_text(record, {"Memo"});

    // What the transaction hands back: either a refusal, with id 0 and no number, or the new
    // order's id and the number it got.
    struct Stored {
        std::optional<RequestOutcome> refusal;
        std::int64_t id = 0;
        std::string number;
    };
    // Checking or computing the number and inserting the order share one transaction, so the
    // number that was checked is the one stored with the row.
    auto stored = db::with_transaction(ctx.db, [&](db::Connection& conn) -> Result<Stored> {
        if (ref) {
            auto used = count_po_number(conn, *ref);
            if (!used) return fail(used.error());
            // The key lookup above found no order, so a match here is an order that this key
            // doesn't lead to. It is refused rather than answered as already added, and nothing
            // has been inserted at this point.
            if (*used > 0)
                return Stored{qbxml_refusal(3000, "Purchase order number " + *ref + " is already used in Quorvane."), 0,
                              {}};
            po.po_number = *ref;
        } else {
            auto next = purchases::compute_next_po_number(ctx.db);
            if (!next) return fail(next.error());
            po.po_number = std::move(*next);
        }
        auto id = banking::insert_purchase_order_with_ref(ctx.db, po, key);
        if (!id) return fail(id.error());
        return Stored{std::nullopt, *id, po.po_number};
    });
    if (!stored) return fail(stored.error());
    if (stored->refusal) return std::move(*stored->refusal);
    auto ret = write_purchase_order_ret(ctx.db, stored->id);
    if (!ret) return fail(ret.error());
    return added_outcome(std::move(*ret), "purchase_order", stored->id, "Purchase order " + stored->number);
}

}  // namespace qv::imports
