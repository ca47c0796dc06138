/*
 * Supplies pieces shared by the document builders: address blocks, status wording, title casing
 * and the sales line row. The address blocks take a starting y and return the y below what they
 * drew, so a caller can stack blocks or compare column ends. The status functions map each
 * enumerator to its printed words. The sales line adjusts its figures and passes them on to the
 * general line item drawing.
 */
#include "services/documents/document_blocks.hpp"

#include <fmt/format.h>

#include "models/purchases/purchase_args.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/sales_lines.hpp"
#include "services/documents/utf8_walk.hpp"
#include "util/money.hpp"
#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::documents {

namespace {

// Matches the Unicode White_Space code points, including the no-break spaces; the zero width space
// U+200B is not among them.
bool is_space_cp(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

float draw_ship_to_block(PdfLayer layer, PdfFont bold, PdfFont regular, std::string_view label, float y,
                         const models::Customer& c) {
    // With no street line, or when shipping equals billing, nothing is drawn and y comes back
    // unchanged. The test also guards the unchecked dereference of the street line below.
    if (!text_not_blank(c.shipping_address_line1) || c.shipping_same_as_billing) return y;
    constexpr float x = 76.0f;
    constexpr float width = 50.0f;
    y = draw_wrapped_lines(layer, bold, label, x, y, width) - 0.5f;
    if (text_not_blank(c.shipping_contact_name)) y = draw_wrapped_lines(layer, regular, *c.shipping_contact_name, x, y, width);
    y = draw_wrapped_lines(layer, regular, *c.shipping_address_line1, x, y, width);
    if (text_not_blank(c.shipping_address_line2)) y = draw_wrapped_lines(layer, regular, *c.shipping_address_line2, x, y, width);
    y = draw_wrapped_lines(layer, regular,
                           city_state_postal_line(c.shipping_city, c.shipping_state, c.shipping_postal_code), x, y,
                           width);
    if (const auto country = shown_country(c.shipping_country)) y = draw_wrapped_lines(layer, regular, *country, x, y, width);
    return y;
}

float draw_address_text_block(PdfLayer layer, PdfFont bold, PdfFont regular, float x, float y,
                              std::string_view label, std::string_view text) {
    // The left column gets 52: a block at x 20 ends at 72, 4 short of the column that starts at
    // 76.
    const float width = x < 76.0f ? 52.0f : 50.0f;
    y = draw_wrapped_lines(layer, bold, label, x, y, width) - 0.5f;
    std::size_t start = 0;
    // Splits at newlines and skips blank pieces, so they leave no gap: "A", an empty line and "B"
    // draw as two lines. The test allows start to equal the size, which gives a harmless empty
    // last piece after a trailing newline; empty text draws just the label.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const auto piece = util::trim_unicode_space(text.substr(start, end - start));
        if (!piece.empty()) y = draw_wrapped_lines(layer, regular, piece, x, y, width);
        start = end + 1;
    }
    return y;
}

// Whitespace alone starts a new word, and the other letters are lowered: "ACME smith-jones LLC"
// becomes "Acme Smith-jones Llc". The walk goes by code point so that a multibyte letter reaches
// the case functions whole.
std::string title_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool word_start = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto cp = next_code_point(text, pos);
        const auto ch = text.substr(pos, cp.length);
        if (is_space_cp(cp.value)) {
            out += ch;
            word_start = true;
        } else {
            out += word_start ? util::to_upper_utf8(ch) : util::to_lower_utf8(ch);
            word_start = false;
        }
        // The loop ends only if the reported length is never zero.
        pos += cp.length;
    }
    return out;
}

std::string invoice_status_text(models::InvoiceStatus s) {
    using S = models::InvoiceStatus;
    switch (s) {
        case S::Draft: return "Draft";
        case S::Sent: return "Sent";
        case S::Viewed: return "Viewed";
        case S::Partial: return "Partial";
        case S::Paid: return "Paid";
        case S::Overdue: return "Overdue";
        case S::Void: return "Void";
    }
    // Reached for a value outside the enumerators. With no default in the switch, compilers can
    // warn when a new status has no case; the other status functions follow the same pattern.
    return "Draft";
}

std::string estimate_status_text(models::EstimateStatus s) {
    using S = models::EstimateStatus;
    switch (s) {
        case S::Draft: return "Draft";
        case S::Sent: return "Sent";
        case S::Accepted: return "Accepted";
        case S::Rejected: return "Rejected";
        case S::Converted: return "Converted";
        case S::Expired: return "Expired";
    }
    return "Draft";
}

std::string sales_order_status_text(models::SalesOrderStatus s) {
    using S = models::SalesOrderStatus;
    switch (s) {
        case S::Open: return "Open";
        // Printed wording differs from the enumerator name here, as it does for a partial purchase
        // order.
        case S::PartiallyInvoiced: return "Partly Invoiced";
        case S::Closed: return "Closed";
        case S::Cancelled: return "Cancelled";
    }
    return "Open";
}

std::string purchase_order_status_text(models::PurchaseOrderStatus s) {
    using S = models::PurchaseOrderStatus;
    switch (s) {
        case S::Draft: return "Draft";
        case S::Sent: return "Sent";
        case S::Partial: return "Partly Received";
        case S::Received: return "Received";
        case S::Cancelled: return "Cancelled";
    }
    return "Draft";
}

// The details are taken by value because a discount line may be added to them, which leaves the
// caller's list alone.
void draw_sales_line(PdfLayout& layout, std::string_view description, std::vector<std::string> details,
                     const util::CurrencyForm& money, double quantity, double unit_price, double discount_percent,
                     double line_total, double tax_amount) {
    // A 12.5 discount adds "Discount: 12.5%" after the caller's details; zero adds nothing.
    if (discount_percent > 0) details.push_back(fmt::format("Discount: {}%", discount_percent));
    // The line total comes in with tax and is shown without it: 108.25 less 8.25 prints 100.00.
    // Rounding removes the floating point residue of the subtraction.
    draw_line_item(layout, description, details, money, quantity, unit_price,
                   round_cents(line_total - tax_amount));
}

}  // namespace qv::documents
