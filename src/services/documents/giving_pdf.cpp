// The statement of giving and the gift receipt.
#include <fmt/format.h>

#include "repositories/ledger/currency_forms.hpp"
#include "util/money.hpp"
#include "util/money_text.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/sales_notices.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/documents/document_labels.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/document_blocks.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/documents/text_measure.hpp"
#include "util/unicode_space.hpp"

namespace qv::documents {

namespace {

// Paragraph text wrapped to 170 mm at 10 pt, a page first whenever a line
// would end below the margin; `after` mm more below the last line.
void draw_giving_paragraph(PdfLayout& layout, const std::string& text, float after) {
    // The 10 pt size given here must match the size drawn below, or the lines no longer fit the
    // 170 mm they were wrapped to.
    const auto lines = wrap_pdf_text(text, 10, 170);
    for (const auto& line : lines) {
        if (layout.y - 6 < kPageBreakMm) add_pdf_page(layout);
        // The layer is asked for again on each line because the check above may just have started
        // a new page.
        draw_text(current_pdf_layer(layout), layout.font_regular, 10, 20, layout.y, line);
        layout.y -= 5;
    }
    // Text that wraps to no lines leaves no gap either.
    if (!lines.empty()) layout.y -= after;
}

// Draws the titles at layout.y and leaves it 8 mm lower, 5 mm under the second rule, ready for the
// first row. The columns at 20, 55, 85 and 190 mm are repeated by hand in draw_giving_body's rows,
// so a moved title needs its column moved there as well.
void draw_giving_table_header(PdfLayout& layout) {
    const auto layer = current_pdf_layer(layout);
    const auto bold = layout.font_bold;
    const float y = layout.y;
    // The rule over the titles clears their tallest letters (10 pt: about 3.5 mm over the baseline).
    draw_horizontal_line(layer, 20, 190, y + 5);
    draw_text(layer, bold, 10, 20, y, "Date");
    draw_text(layer, bold, 10, 55, y, "Ref");
    draw_text(layer, bold, 10, 85, y, "Description");
    draw_text_right(layer, bold, 10, 190, y, "Amount");
    draw_horizontal_line(layer, 20, 190, y - 3);
    layout.y -= 8;
}

// Drawn by draw_giving_body as soon as one gift carries goods or services, ahead of any
// acknowledgment from the labels.
constexpr const char* kQuidProQuoNotice =
    "Where goods or services were provided in exchange for a contribution, the value shown is our good-faith "
    "estimate of their fair market value, and only the amount paid beyond that value is deductible for federal "
    "income tax purposes.";

// What the gifts paid for besides giving: how many carried goods or services,
// the amount paid on all gifts and the goods' value (dollars).
struct GoodsSummary {
    std::size_t count = 0;
    double paid = 0;
    double value = 0;
};

// The paid sum takes in gifts without goods too. A gift of 100.00 with goods worth 30.00 and a
// plain gift of 50.00 give a count of 1, 150.00 paid and 30.00 in value.
GoodsSummary summarise_goods(const models::GivingStatement& doc) {
    GoodsSummary s;
    for (const auto& g : doc.gifts) {
        s.paid += g.amount;
        s.value += g.goods_value;
        if (g.goods_value > 0) ++s.count;
    }
    // Rounded once after the sum, because adding doubles can leave a total slightly off a whole
    // cent.
    s.paid = round_cents(s.paid);
    s.value = round_cents(s.value);
    return s;
}

// The line under a gift that paid for goods or services too: what they were,
// their estimated value and the part that is a gift (wrapped at 9 pt to 105 mm).
void draw_goods_provided(PdfLayout& layout, const util::CurrencyForm& code, const models::GivingGift& g) {
    const std::string what = g.goods_provided.value_or("goods or services");
    const std::string text = fmt::format("Goods or services provided: {}, estimated value {}. Deductible: {}.", what,
                                         format_money(code, g.goods_value), format_money(code, g.deductible));
    // Starting at 85 mm, a width of 105 mm ends at 190, the right edge of the table.
    for (const auto& line : wrap_pdf_text(text, 9, 105)) {
        if (layout.y - 6 < kPageBreakMm) add_pdf_page(layout);
        draw_text(current_pdf_layer(layout), layout.font_regular, 9, 85, layout.y, line);
        layout.y -= 4.5f;
    }
    layout.y -= 1.5f;
}

}  // namespace

// Compares the dates as text, which gives calendar order when they are written year first, as in
// 2024-01-31 before 2024-12-31. Equal dates pass as a period of one day, and an empty date fails
// on its length.
Status validate_period(std::string_view start, std::string_view end) {
    if (start.size() >= 10 && end.size() >= 10 && start <= end) return {};
    return fail(AppError::validation("Choose a period with a start and an end, start first"));
}

// Draws onto a layout that is already started and leaves it open, with layout.y under the last
// thing drawn; build_giving_pdf starts and finishes it. The receipt flag changes the title and the
// subtitle, while the table, totals and closing text follow the gifts and the labels.
void draw_giving_body(PdfLayout& layout, const models::CompanySettings& company, const models::GivingLabels& labels,
                      const models::GivingStatement& doc, bool receipt) {
    const auto code = util::builtin_currency_form(company.currency_code);
    const auto regular = layout.font_regular;
    const auto bold = layout.font_bold;
    layout.y = draw_company_header(current_pdf_layer(layout), bold, regular, company, layout.y);
    const auto& title = receipt ? labels.receipt_title : labels.statement_title;
    // A receipt is dated by its first gift, and front() may not be called on an empty list, so a
    // receipt without gifts gets an empty subtitle.
    const std::string subtitle = receipt ? (doc.gifts.empty() ? std::string() : util::format_display_date(doc.gifts.front().date))
                                         : fmt::format("{} to {}", util::format_display_date(doc.start_date),
                                                       util::format_display_date(doc.end_date));
    draw_title_lines(layout, title, subtitle);

    {
        // This layer lives only inside the block, since a page added further down would leave it
        // pointing at the earlier page.
        const auto layer = current_pdf_layer(layout);
        draw_text(layer, bold, 10, 20, layout.y, fmt::format("{}:", labels.donor));
        layout.y -= 5;
        draw_text(layer, regular, 10, 20, layout.y, doc.customer_name);
        for (const auto& line : doc.address_lines) {
            // Steps down before drawing, so layout.y ends on the last address line. With two lines
            // the name is at y, the lines at y - 4.5 and y - 9, and the next part starts at y -
            // 19.5.
            layout.y -= 4.5f;
            draw_text(layer, regular, 10, 20, layout.y, line);
        }
        layout.y -= 4.5f + 6;
    }
    if (!labels.intro.empty()) draw_giving_paragraph(layout, labels.intro, 3);

    const GoodsSummary goods = summarise_goods(doc);
    // The titles take 8 mm and a gift row asks for 6, so 24 mm keeps at least the first gift on
    // the same page as its titles.
    if (layout.y - 24 < kPageBreakMm) add_pdf_page(layout);
    draw_giving_table_header(layout);
    for (const auto& g : doc.gifts) {
        if (layout.y - 6 < kPageBreakMm) {
            add_pdf_page(layout);
            // The titles must be drawn by hand here: add_pdf_page repeats only the line table's
            // heading, and that stays switched off in this document.
            draw_giving_table_header(layout);
        }
        const auto layer = current_pdf_layer(layout);
        draw_text(layer, regular, 9, 20, layout.y, util::format_display_date(g.date));
        draw_text(layer, regular, 9, 55, layout.y, g.reference.value_or(g.document_number));
        // A memo of white space only counts as none.
        const bool has_memo = g.description && !util::trim_unicode_space(*g.description).empty();
        // Falls back from the memo to the income account, and to an empty description when there
        // is neither.
        const std::string description = has_memo ? *g.description : g.income_account.value_or("");
        const auto wrapped = wrap_pdf_text(description, 9, 75);
        // Only the first wrapped line is printed, which keeps the row at a fixed 6 mm. The check
        // guards front() when there is no text.
        if (!wrapped.empty()) draw_text(layer, regular, 9, 85, layout.y, wrapped.front());
        draw_text_right(layer, regular, 9, 190, layout.y, format_money(code, g.amount));
        layout.y -= 6;
        if (g.goods_value > 0) draw_goods_provided(layout, code, g);
    }

    if (layout.y - 14 < kPageBreakMm) add_pdf_page(layout);
    {
        const auto layer = current_pdf_layer(layout);
        draw_horizontal_line(layer, 20, 190, layout.y + 2);
        layout.y -= 4;
        const auto n = doc.gifts.size();
        draw_text(layer, regular, 10, 20, layout.y, fmt::format("{} gift{}", n, n == 1 ? "" : "s"));
        // Without goods layout.y does not move here, so the total shares its row with the gift
        // count. With goods, two rows come first and the total sits 11 mm lower.
        if (goods.count > 0) {
            draw_text(layer, regular, 10, 105, layout.y, "Amount paid:");
            draw_text_right(layer, regular, 10, 190, layout.y, format_money(code, goods.paid));
            layout.y -= 5;
            draw_text(layer, regular, 10, 105, layout.y, "Goods or services provided:");
            draw_text_right(layer, regular, 10, 190, layout.y, format_money(code, goods.value));
            layout.y -= 6;
        }
        draw_text(layer, bold, 12, 105, layout.y, goods.count > 0 ? "Deductible total:" : "Total:");
        // The total is printed as the document carries it; it is not worked out here from the paid
        // and goods sums.
        draw_text_right(layer, bold, 12, 190, layout.y, format_money(code, doc.total));
        layout.y -= 12;
    }
    // The standard sentence says nothing was given in return: true only of the
    // gifts without goods or services.
    if (goods.count > 0) {
        draw_giving_paragraph(layout, kQuidProQuoNotice, 3);
        // With one of three gifts carrying goods, both the notice and the prefixed acknowledgment
        // appear. With three of three only the notice does, as there are no other contributions to
        // speak of.
        if (goods.count < doc.gifts.size() && !labels.acknowledgment.empty())
            draw_giving_paragraph(layout, "For the other contributions listed: " + labels.acknowledgment, 4);
    } else if (!labels.acknowledgment.empty()) {
        draw_giving_paragraph(layout, labels.acknowledgment, 4);
    }
    if (!labels.closing.empty()) {
        // Room for both lines is checked at once, so the closing words and the company name stay
        // on one page and can share a layer.
        if (layout.y - 12 < kPageBreakMm) add_pdf_page(layout);
        const auto layer = current_pdf_layer(layout);
        draw_text(layer, regular, 10, 20, layout.y, labels.closing);
        layout.y -= 5;
        draw_text(layer, bold, 10, 20, layout.y, company.company_name);
        layout.y -= 5;
    }
}

// Both settings are loaded before the layout is started, so a failed load returns its error with
// nothing drawn.
Result<StatementPdfBytes> build_giving_pdf(db::Database& db, const models::GivingStatement& document, bool receipt) {
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    auto labels = settings::load_giving_labels(db);
    if (!labels) return fail(labels.error());
    const auto& title = receipt ? labels->receipt_title : labels->statement_title;
    auto layout = start_pdf_document(fmt::format("{} \u2014 {}", title_case(title), document.customer_name), company->country);
    draw_giving_body(layout, *company, *labels, document, receipt);
    // The layout owns its document through a unique_ptr, so it has to be moved in. No footer text
    // is passed, but page numbers still appear when there is more than one page.
    return finish_pdf_document(std::move(layout), std::nullopt);
}

}  // namespace qv::documents
