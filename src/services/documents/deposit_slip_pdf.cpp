/*
 * Lays out a deposit slip from top to bottom: header and details, the item table, the fees and
 * total, then the signature lines. The layout's y is the shared cursor; it falls as content is
 * added, and each section checks the room left above the page break limit before drawing. A page
 * break changes the current layer, so layers are fetched again after a possible break. Amounts are
 * printed in the company's currency, with a foreign payment's own amount beneath. The totals come
 * from the deposit record and are not summed from the items here.
 */
#include "repositories/ledger/currency_forms.hpp"
#include "util/money_text.hpp"
#include "services/documents/deposit_slip_pdf.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "models/settings/company_settings.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/layout.hpp"
#include "services/documents/text_measure.hpp"

namespace qv::documents {

namespace {

// Draws at the cursor of the current page and leaves the cursor 8 lower, on the baseline of the
// first row. After a break it has to run after add_pdf_page, or the heading would land on the old
// page.
void draw_deposit_item_heading(PdfLayout& layout) {
    const auto layer = current_pdf_layer(layout);
    const auto bold = layout.font_bold;
    const float y = layout.y;
    draw_horizontal_line(layer, 20, 190, y + 2);
    draw_text(layer, bold, 10, 20, y, "#");
    draw_text(layer, bold, 10, 30, y, "Received from");
    draw_text(layer, bold, 10, 120, y, "Check / Ref");
    draw_text_right(layer, bold, 10, 190, y, "Amount");
    draw_horizontal_line(layer, 20, 190, y - 3);
    layout.y -= 8;
}

// Keeps a long text to one row by dropping what wraps past the width. The empty check matters
// because front() on an empty list is undefined.
std::string first_wrapped_line(const std::string& text, float size, float width) {
    const auto lines = wrap_pdf_text(text, size, width);
    return lines.empty() ? std::string() : lines.front();
}

}  // namespace

Result<std::vector<std::uint8_t>> compose_deposit_slip_pdf(db::Database& db, const models::Deposit& d) {
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    const auto code = repo::currency_form(db, company->currency_code);
    auto layout = start_pdf_document(fmt::format("Deposit {}", d.deposit_number), company->country);
    const auto regular = layout.font_regular;
    const auto bold = layout.font_bold;
    layout.y = draw_company_header(current_pdf_layer(layout), bold, regular, *company, layout.y);
    draw_title_lines(layout, "DEPOSIT SLIP", d.deposit_number);
    const float details_end = draw_detail_rows(layout, {{"Date:", util::format_display_date(d.deposit_date)},
                                                        {"Deposit to:", d.bank_account_name.value_or("")},
                                                        {"Items:", std::to_string(d.item_count)}});
    if (d.memo && !d.memo->empty()) {
        const auto layer = current_pdf_layer(layout);
        draw_text(layer, bold, 10, 20, layout.y, "Memo:");
        draw_text(layer, regular, 10, 34, layout.y, *d.memo);
    }
    // Takes the lower of the memo side and the detail rows, then leaves a gap: a cursor at 220 and
    // details ending at 208 give min(215, 208) - 8 = 200.
    layout.y = std::min(layout.y - 5, details_end) - 8;
    // 24 covers the heading's 8 and the tallest row's 9.5, so the heading is not left alone at the
    // foot of a page.
    if (layout.y - 24 < kPageBreakMm) add_pdf_page(layout);

    draw_deposit_item_heading(layout);
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        const auto& item = d.items[i];
        // Both optionals must be set, since both are dereferenced below.
        const bool foreign = item.currency_code && item.foreign_amount;
        // A foreign row needs 3.5 for its second amount plus the usual 6. Testing before drawing
        // keeps the two amounts on one page.
        if (layout.y - (foreign ? 9.5f : 6.0f) < kPageBreakMm) {
            add_pdf_page(layout);
            draw_deposit_item_heading(layout);
        }
        const auto layer = current_pdf_layer(layout);
        draw_text(layer, regular, 9, 20, layout.y, std::to_string(i + 1));
        // Width 86 from x 30 ends at 116, which leaves 4 before the reference column at 120.
        draw_text(layer, regular, 9, 30, layout.y, first_wrapped_line(item.payer.value_or(""), 9, 86));
        if (item.reference) draw_text(layer, regular, 9, 120, layout.y, *item.reference);
        draw_text_right(layer, regular, 9, 190, layout.y, format_money(code, item.amount));
        // A payment in another currency: its own amount under the home one.
        if (foreign) {
            draw_text_right(layer, regular, 7.5f, 190, layout.y - 3.5f,
                            format_money(repo::currency_form(db, *item.currency_code), *item.foreign_amount));
            layout.y -= 3.5f;
        }
        layout.y -= 6;
    }

    if (layout.y - 16 < kPageBreakMm) add_pdf_page(layout);
    draw_horizontal_line(current_pdf_layer(layout), 20, 190, layout.y + 2);
    layout.y -= 4;
    draw_text(current_pdf_layer(layout), regular, 10, 20, layout.y,
              fmt::format("{} item{}", d.item_count, d.item_count == 1 ? "" : "s"));
    if (!d.fees.empty()) {
        draw_text(current_pdf_layer(layout), regular, 10, 120, layout.y, "Items total:");
        // The deposit total is net of fees, so they are added back: 970.00 with 30.00 in fees
        // shows 1,000.00 for the items.
        draw_text_right(current_pdf_layer(layout), regular, 10, 190, layout.y, format_money(code, d.total + d.fee_total));
        for (const auto& fee : d.fees) {
            layout.y -= 5.5f;
            // Tested for each fee after stepping down, so a long fee list can continue on a new
            // page, and 16 leaves room for the total 7 below the last fee.
            if (layout.y - 16 < kPageBreakMm) add_pdf_page(layout);
            // An empty memo counts as missing and falls through to the account name, then to the
            // plain word.
            const std::string what = fee.memo && !fee.memo->empty() ? *fee.memo
                                     : fee.account_name && !fee.account_name->empty() ? *fee.account_name
                                                                                      : std::string("Fee");
            const auto layer = current_pdf_layer(layout);
            draw_text(layer, regular, 9, 120, layout.y, first_wrapped_line(fmt::format("Less: {}", what), 9, 42));
            draw_text_right(layer, regular, 9, 190, layout.y, "-" + format_money(code, fee.amount));
        }
        layout.y -= 7;
    }
    // Without fees the total stands on the item count line.
    {
        const auto layer = current_pdf_layer(layout);
        draw_text(layer, bold, 12, 120, layout.y, "Total deposit:");
        draw_text_right(layer, bold, 12, 190, layout.y, format_money(code, d.total));
    }
    layout.y -= 14;
    // Keeps both signature rules and their captions, 4 below, together on one page.
    if (layout.y - 20 < kPageBreakMm) add_pdf_page(layout);
    const auto layer = current_pdf_layer(layout);
    draw_horizontal_line(layer, 20, 90, layout.y);
    draw_text(layer, regular, 8, 20, layout.y - 4, "Prepared by");
    draw_horizontal_line(layer, 120, 190, layout.y);
    draw_text(layer, regular, 8, 120, layout.y - 4, "Deposited by / date");
    return finish_pdf_document(std::move(layout), std::nullopt);
}

}  // namespace qv::documents
