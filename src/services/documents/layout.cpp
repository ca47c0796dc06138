// The document's pages, the line table, the totals, the notes, the footers
// and the number texts of the layout kit.
#include "services/documents/layout.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "models/payroll/pay_run.hpp"
#include "services/documents/text_measure.hpp"
#include "util/unicode_space.hpp"

namespace qv::documents {

namespace {

// Sizes are in millimetres. The layout kit draws its tables between 20 and 190 mm on both, which
// leaves 20 mm at the right on A4 and 25.9 mm on US Letter.
constexpr PaperSize kA4{210.0f, 297.0f};
constexpr PaperSize kUsLetter{215.9f, 279.4f};

}  // namespace

// Rests on shown_country: a missing or blank country, "US" or "usa" gives US Letter, and any other
// text, such as "Canada", gives A4.
PaperSize company_paper(const std::optional<std::string>& company_country) {
    return shown_country(company_country) ? kA4 : kUsLetter;
}

// Heights count up from the bottom edge, so the top of the first page is 270 mm on A4 and 252.4 mm
// on US Letter.
float first_page_top(const PaperSize& paper) { return paper.height_mm - 27.0f; }

// Starts 12 mm higher than the first page does: 282 mm on A4 and 264.4 mm on US Letter.
float continued_page_top(const PaperSize& paper) { return paper.height_mm - 15.0f; }

std::string paper_pay_run_name(std::string_view pay_date, bool off_cycle) {
    std::string name = models::pay_run_name(pay_date, off_cycle);
    // Raises only a plain a to z first letter, and checks for an empty name before front() is
    // used.
    if (!name.empty() && name.front() >= 'a' && name.front() <= 'z') name.front() = static_cast<char>(name.front() - 'a' + 'A');
    return name;
}

// Spaces count as filled here but not in text_not_blank below: for "  " this returns true and that
// one false.
bool text_filled(const std::optional<std::string>& s) { return s && !s->empty(); }

bool text_not_blank(const std::optional<std::string>& s) { return s && !util::trim_unicode_space(*s).empty(); }

void draw_text(PdfLayer layer, PdfFont font, float size_pt, float x_mm, float y_mm, std::string_view text) {
    // A layer without a document draws nothing. The other text helpers in the kit draw through
    // here and so share this rule.
    if (layer.doc) layer.doc->text(layer, font, size_pt, x_mm, y_mm, text);
}

void draw_text_right(PdfLayer layer, PdfFont font, float size_pt, float right_mm, float y_mm, std::string_view text) {
    // Measured at the same size and weight as it is drawn, otherwise the right edges would not
    // line up. A text 30 mm wide that ends at 190 starts at 160.
    draw_text(layer, font, size_pt, right_mm - pdf_text_width_mm(text, size_pt, font.bold), y_mm, text);
}

void draw_text_centred_on(PdfLayer layer, PdfFont font, float size_pt, float centre_mm, float y_mm,
                          std::string_view text) {
    draw_text(layer, font, size_pt, centre_mm - pdf_text_width_mm(text, size_pt, font.bold) / 2.0f, y_mm, text);
}

void draw_text_centred(PdfLayer layer, PdfFont font, float size_pt, float y_mm, std::string_view text) {
    // 105 mm is midway between the 20 and 190 mm margins on either paper.
    draw_text_centred_on(layer, font, size_pt, 105.0f, y_mm, text);
}

void draw_horizontal_line(PdfLayer layer, float x1_mm, float x2_mm, float y_mm) {
    if (layer.doc) layer.doc->line(layer, x1_mm, y_mm, x2_mm, y_mm, 0.6f, 0.6f, 0.6f, 0.5f);
}

// Returns the height for the next line, which is y_mm itself when there were no lines. It is given
// a layer and not the layout, so it cannot start a page; the caller has to have the room.
float draw_wrapped_lines(PdfLayer layer, PdfFont font, std::string_view text, float x_mm, float y_mm,
                         float width_mm) {
    for (const auto& line : wrap_text_to_width(text, width_mm, font.bold)) {
        draw_text(layer, font, 10.0f, x_mm, y_mm, line);
        y_mm -= 4.5f;
    }
    return y_mm;
}

// Keeps text such as an e-mail address whole for as long as it can: first at 10 pt, then smaller
// down to 7 pt, and only then split over several lines. Returns the height under what was drawn,
// or y_mm unchanged for blank text.
float draw_unbroken_text(PdfLayer layer, PdfFont font, std::string_view text, float x_mm, float y_mm,
                         float width_mm) {
    const std::string_view trimmed = util::trim_unicode_space(text);
    if (trimmed.empty()) return y_mm;
    constexpr float kLargest = 10.0f, kSmallest = 7.0f;
    const float at_largest = pdf_text_width_mm(trimmed, kLargest, font.bold);
    float size = kLargest;
    // Rounded down to a tenth of a point so the result does not exceed the width. Text 72 mm wide
    // at 10 pt for a 60 mm space gives 8.3 pt; at 120 mm it would give 5, which is raised to 7 and
    // goes on to be split.
    if (at_largest > width_mm) size = std::max(kSmallest, std::floor(kLargest * width_mm / at_largest * 10.0f) / 10.0f);
    if (pdf_text_width_mm(trimmed, size, font.bold) <= width_mm) {
        draw_text(layer, font, size, x_mm, y_mm, trimmed);
        return y_mm - 4.5f;
    }
    // Pieces ending after each "@" or ".", filled onto lines.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == '@' || trimmed[i] == '.') {
            pieces.push_back(trimmed.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    // The tail after the last mark, absent when the text ends in "@" or ".".
    if (start < trimmed.size()) pieces.push_back(trimmed.substr(start));
    std::string line;
    for (const auto piece : pieces) {
        const std::string candidate = line + std::string(piece);
        // The check for an empty line lets a piece that is too wide by itself take a line of its
        // own, with no blank line drawn before it.
        if (!line.empty() && pdf_text_width_mm(candidate, kSmallest, font.bold) > width_mm) {
            draw_text(layer, font, kSmallest, x_mm, y_mm, line);
            y_mm -= 4.5f;
            line = std::string(piece);
        } else {
            line = candidate;
        }
    }
    // The loop draws a line only when the next piece does not fit, so the last one is still
    // waiting here.
    if (!line.empty()) {
        draw_text(layer, font, kSmallest, x_mm, y_mm, line);
        y_mm -= 4.5f;
    }
    return y_mm;
}

// Empty means a United States address or no country given, and company_paper relies on that
// meaning too. Other countries come back trimmed but otherwise as typed.
std::optional<std::string> shown_country(const std::optional<std::string>& country) {
    if (!country) return std::nullopt;
    const std::string c(util::trim_unicode_space(*country));
    std::string upper;
    // Changes only the letters a to z, so the bytes of accented characters pass through untouched.
    // The upper-case copy is used for the comparison alone.
    for (const char ch : c) upper += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    if (c.empty() || upper == "US" || upper == "USA") return std::nullopt;
    return c;
}

std::string format_unit_price(const util::CurrencyForm& form, double price) {
    // The fewest decimals, from the currency's own up to four, that write the
    // price as it reads at four.
    const std::string at_four = util::format_money({form.symbol, 4}, price);
    // With a two-decimal currency, 12.5 matches at once: "12.50" plus "00" equals "12.5000". For
    // 0.125, "0.13" plus "00" differs from "0.1250", so three decimals are tried and "0.125" is
    // returned. A currency with four or more decimals skips the loop.
    for (int d = std::max(form.decimals, 0); d < 4; ++d) {
        const std::string text = util::format_money({form.symbol, d}, price);
        // With no decimals the text has no point of its own, so one is added before the zeros are
        // compared.
        if (text + (d == 0 ? "." : "") + std::string(static_cast<std::size_t>(4 - d), '0') == at_four) return text;
    }
    return at_four;
}

// Writes up to four decimals without trailing zeros and groups the thousands: 1234.5 becomes
// "1,234.5" and 3 becomes "3". The sign is left off until the end so it does not upset the
// grouping.
std::string format_quantity(double quantity) {
    const auto fixed = fmt::format("{:.4f}", std::fabs(quantity));
    const auto point = fixed.find('.');
    const std::string whole = fixed.substr(0, point);
    std::string decimals = fixed.substr(point + 1);
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in "1234567",
        // before the 2 and before the 5.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    if (!decimals.empty()) grouped += "." + decimals;
    // Tested on the finished text, so a tiny negative such as -0.00001, which rounds to zero, is
    // not shown as "-0".
    if (quantity < 0 && grouped != "0") grouped.insert(0, "-");
    return grouped;
}

std::string tax_line_label(bool exempt, double tax_amount) {
    // An exempt customer whose document still carries tax gets the plain label, so the words do
    // not contradict the amount beside them.
    return exempt && tax_amount <= 0.005 ? "Tax (exempt):" : "Tax:";
}

// A separator is added only when something stands before it: "Austin, TX 78701" in full, "TX
// 78701" without the city, and "78701" alone.
std::string city_state_postal_line(const std::optional<std::string>& city, const std::optional<std::string>& state,
                                   const std::optional<std::string>& postal_code) {
    std::string line = text_filled(city) ? *city : std::string();
    if (text_filled(state)) line += (line.empty() ? "" : ", ") + *state;
    if (text_filled(postal_code)) line += (line.empty() ? "" : " ") + *postal_code;
    return line;
}

// Gives the layout its first page, so current_pdf_layer has a page to return from then on. The
// layout owns the document, and the layers handed out draw into it, so they must not be used once
// it is gone.
PdfLayout start_pdf_document(std::string_view title, const std::optional<std::string>& company_country) {
    PdfLayout layout;
    layout.title = std::string(title);
    layout.paper = company_paper(company_country);
    layout.document = std::make_unique<PdfDocument>(title);
    layout.pages.push_back(layout.document->add_page(layout.paper.width_mm, layout.paper.height_mm));
    layout.font_regular = layout.document->font(false);
    layout.font_bold = layout.document->font(true);
    layout.y = first_page_top(layout.paper);
    layout.table_header_active = false;
    return layout;
}

// A layer fetched before add_pdf_page still draws on the earlier page, so callers fetch it again
// after any step that may add one.
PdfLayer current_pdf_layer(const PdfLayout& layout) { return layout.pages.back(); }

void add_pdf_page(PdfLayout& layout) {
    layout.pages.push_back(layout.document->add_page(layout.paper.width_mm, layout.paper.height_mm));
    layout.y = continued_page_top(layout.paper);
    // Redrawing the heading also moves layout.y down 8 mm, so the caller continues below it.
    if (layout.table_header_active) draw_line_table_header(layout);
}

void begin_line_table(PdfLayout& layout) {
    if (layout.y - 24.0f < kPageBreakMm) add_pdf_page(layout);
    // Set after the room check on purpose: set earlier, a page added there would draw the heading
    // and the next line would draw it a second time.
    layout.table_header_active = true;
    draw_line_table_header(layout);
}

void draw_line_table_header(PdfLayout& layout) {
    const auto layer = current_pdf_layer(layout);
    const float y = layout.y;
    draw_text(layer, layout.font_bold, 10.0f, 20.0f, y, "Description");
    draw_text_right(layer, layout.font_bold, 10.0f, 130.0f, y, "Qty");
    draw_text_right(layer, layout.font_bold, 10.0f, 158.0f, y, "Unit Price");
    draw_text_right(layer, layout.font_bold, 10.0f, 190.0f, y, "Amount");
    draw_horizontal_line(layer, 20.0f, 190.0f, y - 3.0f);
    layout.y = y - 8.0f;
}

// Measures the whole item before drawing, so that an item that does not fit in the space left
// moves to the next page in one piece.
void draw_line_item(PdfLayout& layout, std::string_view description, const std::vector<std::string>& details,
                    const util::CurrencyForm& money, double quantity, double unit_price, double amount) {
    // Descriptions run from 20 mm and details from 22.5 mm, and the two widths both end at 105 mm,
    // leaving 25 mm for a quantity set right at 130.
    const auto desc_lines = wrap_pdf_text(description, 9.0f, 85.0f);
    std::vector<std::string> detail_lines;
    for (const auto& d : details) {
        for (auto& l : wrap_pdf_text(d, 8.0f, 82.5f)) detail_lines.push_back(std::move(l));
    }
    const float extra_desc = desc_lines.empty() ? 0.0f : static_cast<float>(desc_lines.size() - 1);
    // Three description lines and one detail line need 5 + 8 + 4 = 17 mm.
    const float height = 5.0f + 4.0f * extra_desc + 4.0f * static_cast<float>(detail_lines.size());
    if (layout.y - height < kPageBreakMm) add_pdf_page(layout);

    const auto layer = current_pdf_layer(layout);
    const auto regular = layout.font_regular;
    if (!desc_lines.empty()) draw_text(layer, regular, 9.0f, 20.0f, layout.y, desc_lines.front());
    draw_text_right(layer, regular, 9.0f, 130.0f, layout.y, format_quantity(quantity));
    draw_text_right(layer, regular, 9.0f, 158.0f, layout.y, format_unit_price(money, unit_price));
    draw_text_right(layer, regular, 9.0f, 190.0f, layout.y, format_money(money, amount));
    layout.y -= 5.0f;
    for (std::size_t i = 1; i < desc_lines.size(); ++i) {
        draw_text(layer, regular, 9.0f, 20.0f, layout.y, desc_lines[i]);
        layout.y -= 4.0f;
    }
    for (const auto& l : detail_lines) {
        draw_text(layer, regular, 8.0f, 22.5f, layout.y, l);
        layout.y -= 4.0f;
    }
    if (!detail_lines.empty()) layout.y -= 1.0f;
}

float draw_rule(PdfLayout& layout) {
    // Ends what begin_line_table started; pages added after this carry no table heading.
    layout.table_header_active = false;
    draw_horizontal_line(current_pdf_layer(layout), 20.0f, 190.0f, layout.y - 1.0f);
    layout.y -= 2.0f;
    return layout.y;
}

void draw_totals_block(PdfLayout& layout, const std::vector<TotalsRow>& rows) {
    float height = 6.0f;
    // Mirrors the steps of the drawing loop below, 2 + 6 mm for a large row and 5 for the others,
    // so a change to one needs the other. Three small rows and one large need 6 + 15 + 8 = 29 mm.
    for (const auto& r : rows) height += r.size > 10.5f ? 8.0f : 5.0f;
    if (layout.y - height < kPageBreakMm) add_pdf_page(layout);
    const auto layer = current_pdf_layer(layout);
    // The labels start at 140 mm unless a row's label and figure need more
    // room: then they all start further left, each row keeping 4 mm between
    // its label and its figure (never left of the 20 mm margin).
    float labels_x = 140.0f;
    for (const auto& r : rows) {
        // A row that needs 62 mm pulls all the labels left to 128 mm.
        const float needed = pdf_text_width_mm(r.label, r.size, r.bold) + 4.0f + pdf_text_width_mm(r.value, r.size, r.bold);
        labels_x = std::min(labels_x, 190.0f - needed);
    }
    labels_x = std::max(labels_x, 20.0f);
    layout.y -= 4.0f;
    for (const auto& r : rows) {
        const bool large = r.size > 10.5f;
        if (large) layout.y -= 2.0f;
        const auto font = r.bold ? layout.font_bold : layout.font_regular;
        draw_text(layer, font, r.size, labels_x, layout.y, r.label);
        draw_text_right(layer, font, r.size, 190.0f, layout.y, r.value);
        layout.y -= large ? 6.0f : 5.0f;
    }
}

float draw_labeled_note(PdfLayout& layout, std::string_view label, std::string_view text) {
    // The label takes 5 mm and the first line asks for 5 more, so 12 mm keeps the label from being
    // left alone at the foot of a page.
    if (layout.y - 12.0f < kPageBreakMm) add_pdf_page(layout);
    draw_text(current_pdf_layer(layout), layout.font_bold, 10.0f, 20.0f, layout.y, label);
    layout.y -= 5.0f;
    for (const auto& line : wrap_pdf_text(text, 9.0f, 165.0f)) {
        if (layout.y - 5.0f < kPageBreakMm) add_pdf_page(layout);
        draw_text(current_pdf_layer(layout), layout.font_regular, 9.0f, 20.0f, layout.y, line);
        layout.y -= 4.5f;
    }
    layout.y -= 3.0f;
    return layout.y;
}

// Takes the layout by value, so the caller gives it up and nothing more can be added. The page
// lines wait until here because the number of pages is not known sooner.
Result<std::vector<std::uint8_t>> finish_pdf_document(PdfLayout layout, const std::optional<std::string>& footer) {
    const auto count = layout.pages.size();
    // A document of one page gets no page line.
    if (count > 1) {
        for (std::size_t i = 0; i < count; ++i) {
            draw_text_centred(layout.pages[i], layout.font_regular, 8.0f, 10.0f,
                              fmt::format("{} \u2014 Page {} of {}", layout.title, i + 1, count));
        }
    }
    if (footer && !footer->empty()) {
        // Drawn on the last page only, 5 mm above the page line, so the two do not overlap.
        draw_text_centred(layout.pages.back(), layout.font_regular, 8.0f, 15.0f, *footer);
    }
    return layout.document->bytes();
}

}  // namespace qv::documents
