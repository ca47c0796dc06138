// The sales order document.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "repositories/ledger/currency_forms.hpp"
#include "util/money_text.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/sales_lines.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/document_blocks.hpp"
#include "services/documents/document_builders.hpp"
#include "services/sales/customers.hpp"

namespace qv::documents {

// Needs the database besides the loaded records, for the currency form and for the customer block
// used when the order has no billing address of its own.
Result<PdfBytes> compose_sales_order_pdf(db::Database& db, const models::SalesOrder& order,
                                         const models::Customer& customer, const models::CompanySettings& company) {
    auto layout = start_pdf_document(fmt::format("Sales Order {}", order.order_number), company.country);
    layout.y = draw_company_header(current_pdf_layer(layout), layout.font_bold, layout.font_regular, company,
                                   layout.y);
    draw_title_lines(layout, "SALES ORDER", order.order_number);

    std::vector<DetailRow> details{{"Order Date:", util::format_display_date(order.order_date)}};
    // Only texts that are present add a row, and the test guards the dereference; order date and
    // status frame the list on every order.
    if (text_filled(order.expected_date)) details.push_back({"Expected:", util::format_display_date(*order.expected_date)});
    if (text_filled(order.customer_po_number)) details.push_back({"Your PO:", *order.customer_po_number});
    if (text_filled(order.ship_via)) details.push_back({"Ship Via:", *order.ship_via});
    details.push_back({"Status:", sales_order_status_text(order.status)});

    const auto layer = current_pdf_layer(layout);
    // The height under the title is kept before the detail rows are drawn, so both address blocks
    // begin level with them even if drawing the rows moves the cursor.
    const float top = layout.y;
    const float y_details = draw_detail_rows(layout, details);
    // An address written on the order wins over the customer's record, for delivery and billing
    // separately: an order may print its own delivery address beside the customer's stored billing
    // one. A text of blanks counts as none, so it cannot leave an empty block.
    const float y_ship = text_not_blank(order.ship_to)
                             ? draw_address_text_block(layer, layout.font_bold, layout.font_regular, 76.0f, top,
                                                       "Ship To:", *order.ship_to)
                             : draw_ship_to_block(layer, layout.font_bold, layout.font_regular, "Ship To:", top,
                                                  customer);
    const float y_bill = text_not_blank(order.bill_to)
                             ? draw_address_text_block(layer, layout.font_bold, layout.font_regular, 20.0f, top,
                                                       "Bill To:", *order.bill_to)
                             : draw_customer_block(db, layer, layout.font_bold, layout.font_regular, top, "Bill To:",
                                                   customer);
    // y falls down the page, so the minimum is the end of the longest block; the table starts 8 mm
    // below it.
    layout.y = std::min({y_details, y_ship, y_bill}) - 8.0f;

    // One form, that of the company's currency, serves every amount on the page, in the lines and
    // in the totals alike.
    const auto code = repo::currency_form(db, company.currency_code);
    begin_line_table(layout);
    for (const auto& line : order.line_items) {
        draw_sales_line(layout, line.description, models::format_line_attributes(line.attributes), code,
                        line.quantity, line.unit_price, line.discount_percent, line.line_total, line.tax_amount);
    }
    draw_rule(layout);

    const auto money = [&](double v) { return format_money(code, v); };
    std::vector<TotalsRow> totals{{"Subtotal:", money(order.subtotal), 10.0f, false}};
    // Half a cent is the threshold for showing a row, so a discount of 0.004 left by rounding
    // prints nothing. The amount is stored positive and the minus is put before the whole money
    // text, ahead of any currency symbol.
    if (order.discount_amount > 0.005) {
        totals.push_back({"Discount:", "-" + money(order.discount_amount), 10.0f, false});
    }
    // Freight is tested by magnitude, so a negative charge is shown as well, unlike a negative
    // discount.
    if (std::abs(order.freight_amount) > 0.005) totals.push_back({"Freight:", money(order.freight_amount), 10.0f, false});
    // The tax row is added even for zero tax; its label is chosen from the customer's exemption
    // and the amount.
    totals.push_back({tax_line_label(customer.tax_exempt, order.tax_amount), money(order.tax_amount), 10.0f, false});
    totals.push_back({"Total:", money(order.total), 12.0f, true});
    draw_totals_block(layout, totals);
    layout.y -= 6.0f;

    // Only an empty text is left out: a note of blanks still prints its label.
    if (text_filled(order.notes)) draw_labeled_note(layout, "Notes:", *order.notes);
    if (text_filled(order.terms)) draw_labeled_note(layout, "Terms:", *order.terms);
    return finish_pdf_document(std::move(layout), std::nullopt);
}

// Loads the order first because it holds the customer's id, then the customer and the company. The
// first error ends the work before any page exists, and later steps may dereference the results
// freely.
Result<PdfBytes> build_sales_order_pdf(db::Database& db, std::int64_t order_id) {
    auto order = repo::load_sales_order(db, order_id);
    if (!order) return fail(order.error());
    auto customer = sales::load_customer(db, order->customer_id);
    if (!customer) return fail(customer.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    return compose_sales_order_pdf(db, *order, *customer, *company);
}

}  // namespace qv::documents
