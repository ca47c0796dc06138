/*
 * Builds the storable form of a bill from the one given, stopping at the first refusal. The bill's
 * own figures are checked and rounded first, then its lines, then the vendor row is looked up;
 * only new bills go on to the linked rows, the bill number and the starting balance. The lookups
 * use the caller's connection, so their answers hold for the write that follows in the same
 * transaction.
 */
#include "services/purchases/bill_checks.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "util/amount_limit.hpp"
#include "util/money.hpp"

namespace qv::purchases {

namespace {

// Each line's figures inside the limit, its total in cents, its rows found.
Status check_bill_lines(db::Connection& c, std::vector<models::BillLineItem>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto& l = lines[i];
        const std::string n = "Line " + std::to_string(i + 1) + " ";
        const std::pair<double, std::string> figures[] = {
            {l.quantity, n + "quantity"}, {l.unit_price, n + "unit price"}, {l.line_total, n + "total"}};
        for (const auto& [value, label] : figures)
            if (auto r = check_amount_limit(value, label); !r) return r;
        // Rounded after the limit check. Quantity and unit price are only checked, so a unit price
        // of 0.3333 stays as sent.
        l.line_total = round_cents(l.line_total);
        const std::string account = n + "account", klass = n + "class", location = n + "location",
                          product = n + "product";
        if (auto r = db::require_rows(c, {{"accounts", l.account_id, account},
                                          {"classes", l.class_id, klass},
                                          {"locations", l.location_id, location},
                                          {"products", l.product_id, product}});
            !r)
            return r;
    }
    return {};
}

}  // namespace

Result<models::Bill> checked_bill(db::Connection& c, const models::Bill& given) {
    models::Bill b = given;
    if (b.vendor_id <= 0) return fail(AppError::validation("Choose a vendor"));
    // Pointers, so that the loop can write each rounded value back into `b`.
    const std::pair<double*, const char*> figures[] = {
        {&b.subtotal, "Subtotal"}, {&b.tax_amount, "Tax amount"}, {&b.total, "Total"}};
    for (const auto& [value, label] : figures) {
        if (auto r = check_amount_limit(*value, label); !r) return fail(r.error());
        *value = round_cents(*value);
    }
    if (auto r = check_bill_lines(c, b.line_items); !r) return fail(r.error());
    if (auto r = db::require_row(c, "vendors", b.vendor_id, "Vendor"); !r) return fail(r.error());
    // An existing bill leaves here with its amount paid, balance and status as given; setting them
    // as for a new bill would wipe out payments already recorded.
    if (b.id) return b;
    if (auto r = db::require_rows(c, {{"invoices", b.related_invoice_id, "Invoice"},
                                      {"purchase_orders", b.purchase_order_id, "Purchase order"},
                                      {"projects", b.project_id, "Project"}});
        !r)
        return fail(r.error());
    if (auto r = db::require_unused(c, "bills", "bill_number", b.bill_number, "Bill number"); !r)
        return fail(r.error());
    b.amount_paid = 0.0;
    b.balance_due = b.total;
    if (b.status != models::BillStatus::Void) b.status = models::BillStatus::Unpaid;
    return b;
}

}  // namespace qv::purchases
