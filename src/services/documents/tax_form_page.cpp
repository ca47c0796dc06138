/*
 * Draws the fixed parts of a payroll return page. Callers give heights measured on a 297 mm tall
 * sheet; centred, text and note each add shift_mm just before they hand over to the drawing
 * functions. header and line draw through centred and text, so they pass their heights unshifted:
 * adding the shift there too would count it twice.
 */
#include "services/documents/tax_form_page.hpp"
#include "util/money_text.hpp"
#include "util/tax_id_text.hpp"

#include <algorithm>

#include "services/documents/layout.hpp"
#include "services/payroll/form_note.hpp"

namespace qv::documents {

TaxFormPage add_tax_form_page(PdfDocument& doc, const std::optional<std::string>& company_country) {
    const auto paper = company_paper(company_country);
    // A sheet 279.4 mm tall gives a shift of -17.6, so the heading at 275 is drawn at 257.4, still
    // 22 mm below the top edge.
    return TaxFormPage{doc, doc.add_page(paper.width_mm, paper.height_mm), paper.height_mm - 297.0f};
}

void TaxFormPage::centred(bool bold, float size_pt, float y_mm, std::string_view text) const {
    draw_text_centred(layer, doc.font(bold), size_pt, y_mm + shift_mm, text);
}

void TaxFormPage::text(bool bold, float size_pt, float x_mm, float y_mm, std::string_view text) const {
    draw_text(layer, doc.font(bold), size_pt, x_mm, y_mm + shift_mm, text);
}

void TaxFormPage::header(std::string_view heading, std::string_view title, float title_size, std::string_view period,
                         std::string_view company_name, std::string_view ein) const {
    centred(true, 20.0f, 275.0f, heading);
    centred(true, title_size, 268.0f, title);
    centred(false, 11.0f, 262.0f, period);
    text(true, 10.0f, 20.0f, 250.0f, "Name:");
    text(false, 10.0f, 40.0f, 250.0f, company_name);
    text(true, 10.0f, 140.0f, 250.0f, "EIN:");
    text(false, 10.0f, 155.0f, 250.0f, ein.empty() ? std::string("—") : util::ein_text(ein));
}

void TaxFormPage::line(float y_mm, std::string_view number, std::string_view description, std::string_view value,
                       float description_x) const {
    if (!number.empty()) text(true, 10.0f, 20.0f, y_mm, number);
    text(false, 10.0f, description_x, y_mm, description);
    // An 8-byte value starts at 173.2; from 20 bytes on the start stays at 150 and the text grows
    // to the right.
    const float x = std::max(190.0f - 2.1f * static_cast<float>(value.size()), 150.0f);
    text(false, 10.0f, x, y_mm, value);
}

float TaxFormPage::note(float y_mm, std::string_view note_text) const {
    // The shift is taken off again, so the caller can pass the result straight to line or text.
    return payroll::draw_form_note(layer, note_text, doc.font(true), y_mm + shift_mm) - shift_mm - 1.0f;
}

std::string form_money(double amount) { return format_money(util::builtin_currency_form("USD"), amount); }

}  // namespace qv::documents
