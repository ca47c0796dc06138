// The purchase order document: the vendor on the left, the delivery address
// beside it.
#include <algorithm>

#include <fmt/format.h>

#include "repositories/ledger/currency_forms.hpp"
#include "util/money_text.hpp"
#include "db/connection.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/purchases/vendor.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/purchases/purchase_order_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/document_blocks.hpp"
#include "services/documents/document_builders.hpp"
#include "services/purchases/vendors.hpp"

namespace qv::documents {

namespace {

// Measures are millimetres and y falls as the text goes down. Each draw returns the height for the
// next line, so a skipped optional line leaves no gap. The returned height is where this column
// ended; the caller needs it to place the item table. The city line has no blank test here, unlike
// the lines around it.
float draw_vendor_block(PdfLayout& layout, float y, const models::Vendor& v) {
    const auto layer = current_pdf_layer(layout);
    const auto regular = layout.font_regular;
    constexpr float x = 20.0f;
    constexpr float w = 52.0f;
    y = draw_wrapped_lines(layer, layout.font_bold, "Vendor:", x, y, w) - 0.5f;
    y = draw_wrapped_lines(layer, regular, v.company_name, x, y, w);
    if (text_not_blank(v.address_line1)) y = draw_wrapped_lines(layer, regular, *v.address_line1, x, y, w);
    if (text_not_blank(v.address_line2)) y = draw_wrapped_lines(layer, regular, *v.address_line2, x, y, w);
    y = draw_wrapped_lines(layer, regular, city_state_postal_line(v.city, v.state, v.postal_code), x, y, w);
    if (text_not_blank(v.phone)) y = draw_wrapped_lines(layer, regular, fmt::format("Phone: {}", *v.phone), x, y, w);
    if (text_not_blank(v.email)) y = draw_wrapped_lines(layer, regular, *v.email, x, y, w);
    return y;
}

// The order's own shipping address wins, printed as the free text it is; a missing or blank one
// falls back to the company's name and address. The column starts at 76 mm, 4 mm right of where
// the vendor's ends (20 + 52 = 72), so widening either block must keep that gap. Returns the
// height reached, as the vendor block does.
float draw_delivery_block(PdfLayout& layout, float y, const models::PurchaseOrder& po,
                          const models::CompanySettings& company) {
    const auto layer = current_pdf_layer(layout);
    if (text_not_blank(po.shipping_address)) {
        return draw_address_text_block(layer, layout.font_bold, layout.font_regular, 76.0f, y, "Ship To:",
                                       *po.shipping_address);
    }
    constexpr float x = 76.0f;
    constexpr float w = 50.0f;
    y = draw_wrapped_lines(layer, layout.font_bold, "Ship To:", x, y, w) - 0.5f;
    y = draw_wrapped_lines(layer, layout.font_regular, company.company_name, x, y, w);
    if (text_not_blank(company.address_line1)) {
        y = draw_wrapped_lines(layer, layout.font_regular, *company.address_line1, x, y, w);
    }
    return draw_wrapped_lines(layer, layout.font_regular,
                              city_state_postal_line(company.city, company.state, company.postal_code), x, y, w);
}

}  // namespace

// Works only on the records passed in and reads no database, so loading stays with
// build_purchase_order_pdf. Drawing runs from the top down through the layout's cursor: company
// header, title, the three blocks side by side, item table, totals, notes.
Result<PdfBytes> compose_purchase_order_pdf(const models::PurchaseOrder& po, const models::Vendor& vendor,
                                            const models::CompanySettings& company) {
    auto layout = start_pdf_document(fmt::format("Purchase Order {}", po.po_number), company.country);
    layout.y = draw_company_header(current_pdf_layer(layout), layout.font_bold, layout.font_regular, company,
                                   layout.y);
    const float y0 = draw_title_lines(layout, "PURCHASE ORDER", po.po_number);

    std::vector<DetailRow> details{{"Order Date:", util::format_display_date(po.order_date)}};
    // The text_filled test comes before the dereference, so a missing date or method adds no row,
    // while order date and status are printed for every order.
    if (text_filled(po.expected_date)) details.push_back({"Expected:", util::format_display_date(*po.expected_date)});
    if (text_filled(po.shipping_method)) details.push_back({"Ship Method:", *po.shipping_method});
    details.push_back({"Status:", purchase_order_status_text(po.status)});
    const float yd = draw_detail_rows(layout, details);
    // Both address blocks start at y0, the height the title returned, and not at one another's
    // end, so they stand side by side.
    const float yv = draw_vendor_block(layout, y0, vendor);
    const float ys = draw_delivery_block(layout, y0, po, company);
    // The longest block has the lowest y, so the smallest of the three clears them all. Blocks
    // ending at 200, 195 and 210 put the table at 195 − 8 = 187.
    layout.y = std::min({yv, ys, yd}) - 8.0f;

    // The form is looked up from the currency code alone, with no database to hand.
    const auto code = util::builtin_currency_form(company.currency_code);
    begin_line_table(layout);
    for (const auto& line : po.line_items) {
        // The vendor's part number goes ahead of the attributes in the extra lines of the item.
        // The list is made anew for each line, so nothing carries over to the next.
        std::vector<std::string> extra;
        if (text_filled(line.vendor_item_number)) extra.push_back("Vendor part #: " + *line.vendor_item_number);
        for (auto& a : models::format_line_attributes(line.attributes)) extra.push_back(std::move(a));
        draw_line_item(layout, line.description, extra, code, line.quantity, line.unit_price, line.line_total);
    }
    draw_rule(layout);

    const auto money = [&](double v) { return format_money(code, v); };
    draw_totals_block(layout, {{"Subtotal:", money(po.subtotal), 10.0f, false},
                               {"Tax:", money(po.tax_amount), 10.0f, false},
                               {"Total:", money(po.total), 12.0f, true}});
    layout.y -= 6.0f;

    // Only an empty text is left out: a note of blanks still prints its label.
    if (text_filled(po.notes)) draw_labeled_note(layout, "Notes:", *po.notes);
    if (text_filled(po.terms)) draw_labeled_note(layout, "Terms:", *po.terms);
    return finish_pdf_document(std::move(layout), std::nullopt);
}

Result<PdfBytes> build_purchase_order_pdf(db::Database& db, std::int64_t order_id) {
    // The guard lives inside the lambda, so the connection is unlocked again before the vendor and
    // settings are loaded. Those calls are given the database itself, and none of them runs under
    // this lock.
    auto po = [&] {
        auto guard = db::lock_connection(db);
        return repo::load_purchase_order(guard.conn(), order_id);
    }();
    // Each load is tested before the next one uses it: the vendor's id comes from the order, so
    // the order must be first. The first failure is returned as it is and nothing is drawn.
    if (!po) return fail(po.error());
    auto vendor = purchases::load_vendor(db, po->vendor_id);
    if (!vendor) return fail(vendor.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    return compose_purchase_order_pdf(*po, *vendor, *company);
}

}  // namespace qv::documents
