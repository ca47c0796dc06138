// The estimate document: fixed headings, money in the company's currency.
#include <algorithm>

#include <fmt/format.h>

#include "repositories/ledger/currency_forms.hpp"
#include "util/money_text.hpp"
#include "models/sales/customer.hpp"
#include "models/settings/company_settings.hpp"
#include "services/documents/document_blocks.hpp"
#include "services/documents/document_builders.hpp"

namespace qv::documents {

// layout.y carries the drawing height from step to step and falls down the page, so the calls must
// keep their printed order.
Result<PdfBytes> compose_estimate_pdf(db::Database& db, const EstimateDocument& est, const models::Customer& customer,
                                      const models::CompanySettings& company) {
    const auto money_form = repo::currency_form(db, company.currency_code);
    auto layout = start_pdf_document(fmt::format("Estimate {}", est.estimate_number), company.country);
    layout.y = draw_company_header(current_pdf_layer(layout), layout.font_bold, layout.font_regular, company,
                                   layout.y);
    draw_title_lines(layout, "ESTIMATE", est.estimate_number);

    std::vector<DetailRow> details{{"Estimate Date:", util::format_display_date(est.estimate_date)}};
    if (text_filled(est.expiry_date)) details.push_back({"Valid Until:", util::format_display_date(*est.expiry_date)});
    details.push_back({"Status:", estimate_status_text(est.status)});
    const auto layer = current_pdf_layer(layout);
    // The height is kept before anything is drawn, so that the details, the ship-to and the
    // bill-to blocks start level with each other.
    const float top = layout.y;
    const float y_details = draw_detail_rows(layout, details);
    const float y_ship = draw_ship_to_block(layer, layout.font_bold, layout.font_regular, "Ship To:", top, customer);
    const float y_bill =
        draw_customer_block(db, layer, layout.font_bold, layout.font_regular, top, "Bill To:", customer);
    // The smallest y is the lowest block end. With ends at 200, 185 and 190 the table starts at
    // 177. A customer without a ship-to block gives top back, which does not push the table down.
    layout.y = std::min({y_details, y_ship, y_bill}) - 8.0f;

    begin_line_table(layout);
    for (const auto& line : est.line_items) {
        draw_sales_line(layout, line.description, models::format_line_attributes(line.attributes),
                        money_form, line.quantity, line.unit_price, line.discount_percent,
                        line.line_total, line.tax_amount);
    }
    draw_rule(layout);

    const auto money = [&](double v) { return format_money(money_form, v); };
    std::vector<TotalsRow> totals{{"Subtotal:", money(est.subtotal), 10.0f, false}};
    // A discount of half a cent or less gets no row, so a rounding remainder such as 0.004 does
    // not print as a negative zero. The stored discount is positive and the minus sign is added
    // here.
    if (est.discount_amount > 0.005) totals.push_back({"Discount:", "-" + money(est.discount_amount), 10.0f, false});
    // The tax row is printed even when the tax is zero; its label depends on the customer's
    // exemption and the amount.
    totals.push_back({tax_line_label(customer.tax_exempt, est.tax_amount), money(est.tax_amount), 10.0f, false});
    totals.push_back({"Total:", money(est.total), 12.0f, true});
    draw_totals_block(layout, totals);
    layout.y -= 6.0f;

    if (text_filled(est.notes)) draw_labeled_note(layout, "Notes:", *est.notes);
    if (text_filled(est.terms)) draw_labeled_note(layout, "Terms:", *est.terms);
    // The layout is moved away here, so nothing can be drawn after this call.
    return finish_pdf_document(std::move(layout), est.footer);
}

}  // namespace qv::documents
