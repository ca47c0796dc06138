/*
 * Builds invoice lines from sales order lines and works out how much of an order is still
 * unbilled. order_invoice_line gives each line a provisional tax: charge_order_invoice_lines
 * reprices it for a real invoice, while order_left_to_invoice sums it as it is. Freight is netted
 * separately, and its result is passed in as freight_left.
 */
#include "services/sales/order_invoice_lines.hpp"

#include <algorithm>
#include <cmath>

#include "db/connection.hpp"
#include "models/documents/line_tags.hpp"
#include "repositories/sales/sales_order_rows.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/money.hpp"

namespace qv::sales {

double remaining_quantity(const models::SalesOrderLineItem& l) {
    return std::max(0.0, l.quantity - l.quantity_invoiced);
}

models::InvoiceLineItem order_invoice_line(const models::SalesOrderLineItem& l, double quantity) {
    models::InvoiceLineItem line;
    models::copy_line_tags(l, line);
    line.tax_rate_id = l.tax_rate_id;
    line.description = l.description;
    line.attributes = l.attributes;
    line.unit_price = l.unit_price;
    line.discount_percent = l.discount_percent;
    line.line_order = l.line_order;
    line.quantity = quantity;
    line.sales_order_line_item_id = l.id;
    // Billing 3 of 10 with a stored tax of 2.50 gives 0.75. The guard keeps a zero-quantity line
    // from dividing by zero.
    line.tax_amount = l.quantity > 0 ? round_cents(quantity / l.quantity * l.tax_amount) : 0.0;
    line.line_total = 0;
    return line;
}

Status charge_order_invoice_lines(db::Database& /*db*/, const SalesTaxChain& chain,
                                  std::vector<models::InvoiceLineItem>& lines, double discount_percent) {
    reprice_line_taxes(chain, lines, invoice_line_net, discount_percent);
    return {};
}

double order_total_left_to_invoice(double order_total, double invoiced_total) {
    // Subtracting whole cents keeps binary fractions out: 100.10 less 33.37 is 10010 - 3337 =
    // 6673, so 66.73.
    const std::int64_t left = to_cents(order_total) - to_cents(invoiced_total);
    return left > 0 ? from_cents(left) : 0.0;
}

double order_left_to_invoice(const std::vector<models::SalesOrderLineItem>& lines, double discount_percent,
                             double freight_left) {
    double net = 0, tax = 0;
    for (const auto& l : lines) {
        const double rest = remaining_quantity(l);
        if (!(rest > repo::kOrderQuantityTolerance)) continue;
        net += round_cents((1.0 - l.discount_percent / 100.0) * (rest * l.unit_price));
        tax += order_invoice_line(l, rest).tax_amount;
    }
    net = round_cents(net);
    // The discount comes off the nets alone: nets 200, 10 percent, tax 16 and freight 5 leave 200
    // - 20 + 16 + 5 = 201.
    const double discount = round_cents(discount_percent / 100.0 * net);
    return round_cents(net - discount + round_cents(tax) + freight_left);
}

Result<double> unbilled_order_freight(db::Connection& conn, std::int64_t order_id, double order_freight) {
    const double freight = round_cents(order_freight);
    if (std::fabs(freight) < 0.005) return 0.0;
    // SUM over no rows is NULL, so COALESCE makes an order without invoices count as 0 billed.
    auto billed = conn.query_row(
        "SELECT COALESCE(SUM(freight_amount), 0) FROM invoices WHERE sales_order_id = ?1 AND status <> 'void'",
        [](db::Stmt& st) { return st.get_double(0); }, order_id);
    if (!billed) return fail(AppError::from_sqlite(billed.error()));
    return freight_left_to_bill(freight, *billed);
}

double freight_left_to_bill(double order_freight, double invoiced) {
    const double freight = round_cents(order_freight);
    // Freight 20 with 25 invoiced gives -5, returned as 0; freight -10 with -4 invoiced leaves -6.
    const double left = round_cents(freight - invoiced);
    // What is left has the order freight's sign or is nothing.
    if (std::fabs(left) < 0.005 || (left > 0) != (freight > 0)) return 0.0;
    return left;
}

}  // namespace qv::sales
