// The page conventions the federal payroll return drafts share: pages on the
// company's paper, a centred header, the identity line, section headings and
// numbered lines whose value ends near the right margin. Positions are
// millimetres from the bottom-left corner of a 297 mm tall page, moved down
// by `shift_mm` on a shorter page so that the writing keeps its distance from
// the top edge; sizes in points.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/documents/pdf_writer.hpp"

namespace qv::documents {

struct TaxFormPage {
    PdfDocument& doc;
    PdfLayer layer;
    float shift_mm = 0.0f;  // page height - 297 mm; added to every y

    // Heading bold 20 at y 275, title bold `title_size` at 268, period
    // regular 11 at 262 (all centred); the identity line at y 250: "Name:"
    // and the company, "EIN:" and the EIN or "—" when it is empty.
    void header(std::string_view heading, std::string_view title, float title_size, std::string_view period,
                std::string_view company_name, std::string_view ein) const;
    void centred(bool bold, float size_pt, float y_mm, std::string_view text) const;
    void text(bool bold, float size_pt, float x_mm, float y_mm, std::string_view text) const;
    // Bold 11, centred.
    void section(float y_mm, std::string_view heading) const { centred(true, 11.0f, y_mm, heading); }
    // Number bold 10 at x 20 (none when empty), description regular 10 at
    // `description_x`, the value regular 10 from max(190 - 2.1 x bytes, 150).
    void line(float y_mm, std::string_view number, std::string_view description, std::string_view value,
              float description_x = 30.0f) const;
    // The previous-system note, bold 8 wrapped at x 20 from `y_mm`; the y 1 mm
    // below its last line.
    float note(float y_mm, std::string_view text) const;
};

// A new page of `doc` on the company's paper (company_paper).
TaxFormPage add_tax_form_page(PdfDocument& doc, const std::optional<std::string>& company_country);

// "$" and the amount with two decimals, no grouping ("$-5.00"); an amount
// that rounds to zero has no sign.
std::string form_money(double amount);

}  // namespace qv::documents
