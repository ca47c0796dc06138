// The layout kit of the A4 business documents (invoices, estimates, credit
// memos, sales and purchase orders, statements): the state of one document
// under construction and its building blocks, drawn top to bottom.
//
// Geometry: millimetres from the bottom-left corner of a 210 × 297 mm page,
// font sizes in points, text placed by its baseline start. The cursor `y` is
// the baseline of the next line; it starts at 270 mm on the first page and
// 282 mm on every later one. A block that would go below 22 mm starts a new
// page first; page footers live below that, at 15 and 10 mm.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "services/documents/pdf_writer.hpp"
#include "util/money_text.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CompanySettings;
struct Customer;
}  // namespace qv::models

namespace qv::documents {

inline constexpr float kPageBreakMm = 22.0f;

// A page's size in millimetres.
struct PaperSize {
    float width_mm = 215.9f;
    float height_mm = 279.4f;
};

// The one paper rule of every document a company prints: US Letter
// (215.9 x 279.4 mm, 612 x 792 pt) when the company's country is blank or the
// United States (as shown_country reads it), A4 (210 x 297 mm) otherwise.
PaperSize company_paper(const std::optional<std::string>& company_country);

// Where a page's writing starts: 27 mm below the top edge of the first page
// of a document (a new party of a batch too), 15 mm on a continued page.
float first_page_top(const PaperSize& paper);
float continued_page_top(const PaperSize& paper);

// A pay run as its paper names it, by the day it pays: "Pay run of Dec 24,
// 2026" ("Off-cycle pay run of ..." for an off-cycle run).
std::string paper_pay_run_name(std::string_view pay_date, bool off_cycle);

// One document under construction, owned by its builder from
// start_pdf_document to finish_pdf_document.
struct PdfLayout {
    std::unique_ptr<PdfDocument> document;
    std::vector<PdfLayer> pages;  // in page order; the last is current
    PdfFont font_regular;
    PdfFont font_bold;
    std::string title;  // the PDF title and the prefix of the page footers
    PaperSize paper;
    float y = 270.0f;
    bool table_header_active = false;  // a page break repeats the column header
};

struct DetailRow {
    std::string label;
    std::string value;
};

struct TotalsRow {
    std::string label;
    std::string value;
    float size = 10.0f;  // points
    bool bold = false;
};

// ---- primitives ----------------------------------------------------------

void draw_text(PdfLayer layer, PdfFont font, float size_pt, float x_mm, float y_mm, std::string_view text);
// Right-aligned on `right_mm`: the text's last letter ends there, by the
// width `font` draws it (pdf_text_width).
void draw_text_right(PdfLayer layer, PdfFont font, float size_pt, float right_mm, float y_mm, std::string_view text);
// Centred on `centre_mm` by the same width.
void draw_text_centred_on(PdfLayer layer, PdfFont font, float size_pt, float centre_mm, float y_mm,
                          std::string_view text);
// Centred on 105 mm.
void draw_text_centred(PdfLayer layer, PdfFont font, float size_pt, float y_mm, std::string_view text);
// A line from (x1, y) to (x2, y), RGB 0.6 grey, 0.5 pt wide.
void draw_horizontal_line(PdfLayer layer, float x1_mm, float x2_mm, float y_mm);
// wrap_text_to_width of `text` (measured in `font`) drawn at 10 pt from (x, y), 4.5 mm per line;
// the y below the last line (y unchanged when there is no line).
float draw_wrapped_lines(PdfLayer layer, PdfFont font, std::string_view text, float x_mm, float y_mm,
                         float width_mm);
// One text that must not be broken inside a word (an e-mail address) drawn
// from (x, y) within `width_mm`: at 10 pt, or smaller down to 7 pt when that
// fits it on one line; still too wide at 7 pt, it is broken only after an
// "@" or a "." (a piece without one overruns rather than breaking). 4.5 mm
// per line; the y below the last line.
float draw_unbroken_text(PdfLayer layer, PdfFont font, std::string_view text, float x_mm, float y_mm,
                         float width_mm);

// ---- texts -----------------------------------------------------------------

// True when `s` holds at least one byte (a text of blanks counts).
bool text_filled(const std::optional<std::string>& s);
// True when `s` holds something besides Unicode white space (util::trim_unicode_space).
bool text_not_blank(const std::optional<std::string>& s);

// Money on paper is the screens' money (util::format_money): "$1,234.50",
// "-$5.00", "¥150,000"; builders take the form from the currencies table
// (repo::currency_form).
using util::format_money;
// A unit price as format_money writes money, but with the decimals the price
// needs, the currency's own up to four (rounded to four), so quantity × price
// reads as the line's amount: 0.125 -> "$0.125", 10 -> "$10.00", 1.23456 ->
// "$1.2346".
std::string format_unit_price(const util::CurrencyForm& form, double price);
// Four decimals with thousands grouping, trailing zeros (and a bare point)
// removed: 1234.5 -> "1,234.5", -3 -> "-3", 0.00004 -> "0" (never "-0").
std::string format_quantity(double quantity);
// "Tax (exempt):" for an exempt document with tax ≤ 0.005, else "Tax:".
std::string tax_line_label(bool exempt, double tax_amount);
// The place line: city, ", " and state, " " and postal code; absent or empty
// parts are left out with their separators.
std::string city_state_postal_line(const std::optional<std::string>& city, const std::optional<std::string>& state,
                                   const std::optional<std::string>& postal_code);
// The country line of an address: none when the country is blank or the
// United States ("US", "USA", any case), else the country as written.
std::optional<std::string> shown_country(const std::optional<std::string>& country);

// ---- the document -----------------------------------------------------------

// A document titled `title` with its first page on the company's paper
// (company_paper), y = first_page_top.
PdfLayout start_pdf_document(std::string_view title, const std::optional<std::string>& company_country);
PdfLayer current_pdf_layer(const PdfLayout& layout);
// Appends a page of the layout's paper, y = continued_page_top, then the column header while a table is open.
void add_pdf_page(PdfLayout& layout);
// Page footers "{title} — Page {n} of {m}" (8 pt, y 10) on documents of two
// pages or more, `footer` (8 pt, y 15) on the last page when not empty, and
// the bytes; "Failed to save PDF: {}" (validation) when writing fails.
Result<std::vector<std::uint8_t>> finish_pdf_document(PdfLayout layout, const std::optional<std::string>& footer);

// ---- blocks ----------------------------------------------------------------

// Company name (bold 18), address, place line, "Phone: ", "Email: ", "Tax ID: "
// at x 20 from `y`, and the logo right-aligned on 190 mm (see logo_image.hpp;
// a logo that cannot be used is left out). The y below the block; the
// layout's cursor is not changed.
float draw_company_header(PdfLayer layer, PdfFont bold, PdfFont regular, const models::CompanySettings& company,
                          float y);
// Title (bold 24) 15 mm down and subtitle (12 pt) 10 mm below it, centred;
// stores and gives the y 12 mm below the subtitle.
float draw_title_lines(PdfLayout& layout, std::string_view title, std::string_view subtitle);
// Label/value rows at x 130 (bold, 28 mm) and 160 (30 mm) from the cursor;
// the y below them, not stored.
float draw_detail_rows(PdfLayout& layout, const std::vector<DetailRow>& rows);
// The addressee block at x 20 (52 mm wide) under `label`: company name with
// an attention line, or the person's name; billing address, place line,
// phone and e-mail. Reads the customer's contacts for the attention line.
float draw_customer_block(db::Database& db, PdfLayer layer, PdfFont bold, PdfFont regular, float y,
                          std::string_view label, const models::Customer& customer);
// Opens the line table (a page first when y is below 46 mm) and draws its
// column header.
void begin_line_table(PdfLayout& layout);
// Rules, "Description", "Qty", "Unit Price", "Amount" (bold 10) and y 8 mm
// lower.
void draw_line_table_header(PdfLayout& layout);
// One row of the line table, moved whole to a new page when it would end
// below 22 mm; the unit price through format_unit_price, the amount through
// format_money.
void draw_line_item(PdfLayout& layout, std::string_view description, const std::vector<std::string>& details,
                    const util::CurrencyForm& money, double quantity, double unit_price, double amount);
// Closes the table and draws its bottom rule; the new y.
float draw_rule(PdfLayout& layout);
// The totals with values right-aligned on 190 mm, never split: the labels
// start at 140 mm, or as far left as the widest row (label, 4 mm, figure,
// each measured) needs, so a label is never overprinted by its figure.
void draw_totals_block(PdfLayout& layout, const std::vector<TotalsRow>& rows);
// A bold label and the text wrapped at 9 pt to 165 mm, flowing onto the next
// pages line by line; stores and gives the new y.
float draw_labeled_note(PdfLayout& layout, std::string_view label, std::string_view text);

}  // namespace qv::documents
