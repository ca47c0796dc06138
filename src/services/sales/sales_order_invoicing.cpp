/*
 * Turns all or part of a sales order into an invoice within one transaction. The request is
 * reduced to picks of order line and quantity, which are checked against what is still uninvoiced
 * and become invoice lines; the header is copied from the order and the invoice saved. The same
 * picks then raise the invoiced quantities on the order, and the order's status is worked out
 * afresh from the stored result. The save must come before these updates, and a failure at any
 * step fails the whole request.
 */
#include "services/sales/sales_order_invoicing.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_order_args.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/sales_order_rows.hpp"
#include "services/sales/invoice_time.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/order_invoice_lines.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/money.hpp"
#include "util/word_list.hpp"

namespace qv::sales {

namespace {

using repo::kOrderQuantityTolerance;

// One order line and the quantity to bill from it. The list is walked twice, to build the invoice
// and later to update the order, so both use the same numbers.
struct OrderPick {
    std::int64_t line_id = 0;
    double quantity = 0;
};

// True when no line of the order has more than the tolerance left to invoice.
bool fully_invoiced(const models::SalesOrder& order) {
    // all_of is true for an empty list, so without this test an order with no lines would count as
    // fully invoiced.
    return !order.line_items.empty() &&
           std::all_of(order.line_items.begin(), order.line_items.end(),
                       [](const models::SalesOrderLineItem& l) { return remaining_quantity(l) <= kOrderQuantityTolerance; });
}

// The refusal of a request to invoice an order nothing is left of, naming the
// invoices (not void) that took it, oldest first; without such invoices (the
// quantities were stored invoiced) the plain "nothing left" words.
Result<models::Invoice> refuse_invoiced_order(db::Connection& c, std::int64_t order_id,
                                              const models::SalesOrder& order) {
    // Void invoices are left out because they no longer bill anything, so naming one would mislead
    // the user.
    auto numbers = c.query_all(
        "SELECT invoice_number FROM invoices WHERE sales_order_id = ?1 AND status <> 'void' ORDER BY invoice_date, id",
        [](db::Stmt& st) { return st.get_text(0); }, order_id);
    if (!numbers) return fail(AppError::from_sqlite(numbers.error()));
    if (numbers->empty()) return fail(AppError::validation("There is nothing left to invoice on this order."));
    return fail(AppError::validation("Sales order " + order.order_number + " is already fully invoiced on " +
                                     util::word_list(*numbers) + "."));
}

Result<models::Invoice> invoice_order_in_transaction(db::Database& db, db::Connection& c,
                                                     const models::InvoiceFromOrderRequest& request) {
    auto order = repo::load_sales_order_on(c, request.sales_order_id);
    if (!order) return fail(order.error());
    if (order->status == models::SalesOrderStatus::Cancelled)
        return fail(AppError::validation("This order was cancelled; it cannot be invoiced."));

    // A request sent again after the order was invoiced in full is refused
    // before any line is read; one asking for nothing keeps its own refusal.
    if (fully_invoiced(*order) &&
        (request.lines.empty() || std::any_of(request.lines.begin(), request.lines.end(),
                                              [](const auto& r) { return r.quantity > 0; })))
        return refuse_invoiced_order(c, request.sales_order_id, *order);

    std::vector<OrderPick> picks;
    // No lines in the request means "invoice the rest": each stored line with more than the
    // tolerance left is picked at its full remainder. Explicit lines are taken as sent and checked
    // below.
    if (request.lines.empty()) {
        for (const auto& l : order->line_items)
            if (l.id && remaining_quantity(l) > kOrderQuantityTolerance) picks.push_back({*l.id, remaining_quantity(l)});
        if (picks.empty()) return fail(AppError::validation("There is nothing left to invoice on this order."));
    } else {
        for (const auto& r : request.lines) picks.push_back({r.sales_order_line_item_id, r.quantity});
    }

    models::Invoice invoice;
    for (const auto& pick : picks) {
        // The line id is optional, and an empty one equals no number, so an unsaved line cannot
        // match.
        auto it = std::find_if(order->line_items.begin(), order->line_items.end(),
                               [&](const models::SalesOrderLineItem& l) { return l.id == pick.line_id; });
        // Tested before the quantity, so a foreign line refuses the request even when it asks for
        // 0.
        if (it == order->line_items.end())
            return fail(AppError::validation("That line is not on this sales order"));
        // Lines left at 0 are skipped rather than refused; the negated comparison also skips
        // negative and NaN quantities. If nothing remains, the request is refused after the loop.
        if (!(pick.quantity > 0)) continue;
        const double left = remaining_quantity(*it);
        // The tolerance forgives floating-point residue from earlier part invoices. With 4 left,
        // asking for 4 gives an excess of 0 and passes.
        if (pick.quantity - left > kOrderQuantityTolerance)
            return fail(AppError::validation(
                "Cannot invoice " + shortest_quantity_text(pick.quantity) + " of \"" + it->description +
                "\" \u2014 only " + shortest_quantity_text(left) + " of the " + shortest_quantity_text(it->quantity) +
                " ordered is still uninvoiced. Change the order if the customer wants more."));
        invoice.line_items.push_back(order_invoice_line(*it, pick.quantity));
    }
    if (invoice.line_items.empty()) return fail(AppError::validation("No quantities were selected to invoice."));
    // Tax is worked out from the order's customer, once all lines are known, and the order's
    // discount percent goes into the charge along with them.
    auto chain = load_sales_tax_chain(db, order->customer_id, std::nullopt);
    if (!chain) return fail(chain.error());
    if (auto s = charge_order_invoice_lines(db, *chain, invoice.line_items, order->discount_percent); !s)
        return fail(s.error());

    std::string due_date;
    // A due date in the request is used as given; otherwise it is derived from the customer and
    // the invoice date.
    if (request.due_date) {
        due_date = *request.due_date;
    } else {
        auto due = sales::invoice_due_date(db, order->customer_id, request.invoice_date);
        if (!due) return fail(due.error());
        due_date = std::move(*due);
    }
    invoice.customer_id = order->customer_id;
    invoice.project_id = order->project_id;
    invoice.notes = order->notes;
    invoice.terms = order->terms;
    invoice.ship_via = order->ship_via;
    invoice.customer_po_number = order->customer_po_number;
    invoice.expected_date = order->expected_date;
    invoice.bill_to = order->bill_to;
    invoice.ship_to = order->ship_to;
    invoice.discount_percent = order->discount_percent;
    // Billed once across the order's invoices; save_new_invoice taxes it.
    auto freight = unbilled_order_freight(c, request.sales_order_id, order->freight_amount);
    if (!freight) return fail(freight.error());
    invoice.freight_amount = *freight;
    invoice.sales_order_id = order->id;
    // An empty number means the request did not choose one.
    invoice.invoice_number = request.invoice_number.value_or("");
    invoice.invoice_date = request.invoice_date;
    invoice.due_date = std::move(due_date);
    invoice.status = models::InvoiceStatus::Sent;
    invoice.currency_code.clear();
    invoice.exchange_rate = 0;

    auto saved = sales::save_new_invoice(db, std::move(invoice));
    if (!saved) return saved;
    // Applies the same quantity filter as the loop that built the lines, so what is counted as
    // invoiced is what was billed.
    for (const auto& pick : picks) {
        if (!(pick.quantity > 0)) continue;
        if (auto r = repo::add_quantity_invoiced(c, pick.line_id, pick.quantity); !r)
            return fail(AppError::from_sqlite(r.error()));
    }
    // The order in memory still holds the quantities from before the update; judging progress from
    // it would miss this invoice.
    auto reloaded = repo::load_sales_order_on(c, request.sales_order_id);
    if (!reloaded) return fail(reloaded.error());
    if (auto s = repo::set_sales_order_status_row(c, request.sales_order_id, sales::sales_order_progress(*reloaded));
        !s)
        return fail(AppError::from_sqlite(s.error()));
    return saved;
}

}  // namespace

// Gives the shortest digits that read back as the same number, without an exponent: 3 becomes "3"
// and 2.5 becomes "2.5". The largest double needs 309 digits in this form, which is why the buffer
// is so large.
std::string shortest_quantity_text(double quantity) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, quantity, std::chars_format::fixed);
    if (r.ec != std::errc()) return std::to_string(quantity);
    return std::string(buf, r.ptr);
}

Result<models::Invoice> invoice_from_sales_order(db::Database& db, const models::InvoiceFromOrderRequest& request) {
    // Reading what is left and adding to it share one transaction, so two requests for the same
    // order cannot both work from the old remainder.
    return db::with_transaction(db, [&](db::Connection& c) { return invoice_order_in_transaction(db, c, request); });
}

}  // namespace qv::sales
