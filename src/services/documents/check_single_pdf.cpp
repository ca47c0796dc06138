// A single check given field by field, and the alignment test page.
#include <cmath>

#include <fmt/format.h>

#include "repositories/ledger/currency_forms.hpp"
#include "util/money_text.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/banking/check_alignment.hpp"
#include "services/documents/check_documents.hpp"
#include "services/documents/check_face.hpp"
#include "services/documents/layout.hpp"
#include "util/dates.hpp"

namespace qv::documents {

namespace {

// Exclusive upper bound: 999,999,999,999.99 passes and 1,000,000,000,000 does not. The error
// messages of the single and vendor check builders state this limit in words, so they have to
// change with it.
constexpr double kCheckAmountCeiling = 1e12;

// The face and both vouchers of one check, inside the shift (dx, dy).
void draw_single_check_page(PdfLayer layer, PdfFont regular, PdfFont bold, const models::CompanySettings& company,
                            const CheckFace& face, float dx, float dy) {
    // Begin and end must stay paired around all the drawing, so that the face and both vouchers
    // move by the same amount and later drawing on the layer is not shifted.
    begin_check_offset(layer, dx, dy);
    draw_check_face(layer, regular, bold, company, face);
    for (const float top : {kFirstVoucherTopMm, kSecondVoucherTopMm}) {
        draw_check_voucher(layer, regular, bold, company, face.amount, top, face.payee, face.date, face.memo,
                           face.check_number);
    }
    end_check_offset(layer);
}

}  // namespace

// Shared gate of the single and vendor check builders, run before a face is drawn. NaN and
// infinities fail, as do zero and negative amounts.
bool check_amount_printable(double amount) {
    return std::isfinite(amount) && amount > 0.0 && amount < kCheckAmountCeiling;
}

void draw_check_voucher(PdfLayer layer, PdfFont regular, PdfFont bold, const models::CompanySettings& company,
                        double amount, float top_mm, const std::string& payee, const std::string& date,
                        const std::string& memo, const std::string& check_number) {
    const float t = top_mm;
    draw_horizontal_line(layer, 18, 198, t + 3);
    draw_text(layer, bold, 10, 18, t - 2, payee);
    draw_text(layer, regular, 8, 18, t - 6, company.company_name);
    draw_text_right(layer, bold, 10, 198, t - 2, fmt::format("Check No. {}", check_number));
    draw_text_right(layer, regular, 8, 198, t - 6, format_check_date(date));
    // Offsets are subtracted because y grows up the page. With the top at 100 and no memo, the
    // rule lands at 90 and the amount at 86; a memo takes 86 itself and pushes them down to 84 and
    // 80.
    float y = t - 14;
    if (!memo.empty()) {
        draw_text(layer, regular, 9, 18, y, fmt::format("Memo: {}", memo));
        y -= 6;
    }
    draw_horizontal_line(layer, 130, 198, y + 4);
    draw_text(layer, bold, 9, 110, y, "Check amount");
    // The currency form comes from the company's currency code alone, so this function needs no
    // database handle.
    draw_text_right(layer, bold, 9, 198, y, format_money(util::builtin_currency_form(company.currency_code), amount));
}

Result<CheckPdfBytes> build_check_pdf(db::Database& db, const std::string& payee,
                                      const std::optional<std::string>& payee_address, double amount,
                                      const std::string& date, const std::string& memo,
                                      const std::string& check_number) {
    // Refused before the settings are read or a page is made.
    if (!check_amount_printable(amount)) {
        return fail(AppError::validation("The check amount must be more than zero and less than one trillion dollars."));
    }
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    PdfDocument doc(fmt::format("Check {}", check_number));
    const auto layer = doc.add_page(kLetterWidthMm, kLetterHeightMm);
    const auto [dx, dy] = check_alignment_offset(db);
    // The initializer is positional and five neighbouring fields are strings, so swapped arguments
    // would still compile. A missing address becomes an empty string.
    CheckFace face{amount, payee, payee_address.value_or(""), date, memo, check_number, check_labels_enabled(db)};
    draw_single_check_page(layer, doc.font(false), doc.font(true), *company, face, dx, dy);
    return doc.bytes();
}

Result<CheckPdfBytes> build_check_alignment_test_pdf(db::Database& db) {
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    // The whole record is loaded, not just the shift, because the page also prints the offsets in
    // inches and takes its label setting from here.
    auto alignment = banking::load_check_alignment(db);
    if (!alignment) return fail(alignment.error());
    PdfDocument doc("Check alignment test");
    const auto layer = doc.add_page(kLetterWidthMm, kLetterHeightMm);
    const auto regular = doc.font(false);
    const auto bold = doc.font(true);
    // The numbers are millimetres from the top edge: 3.5 x 25.4 = 88.9 and 7 x 25.4 = 177.8.
    // Subtracting from the page height turns them into y from the bottom. These guides are drawn
    // outside the shift, so they mark the nominal paper position whatever the offsets are.
    for (const auto& [inches, label] : {std::pair{88.9f, "Perforation 3.5\" from the top"},
                                        std::pair{177.8f, "Perforation 7\" from the top"}}) {
        const float y = kLetterHeightMm - inches;
        draw_horizontal_line(layer, 6, 210, y);
        draw_text(layer, regular, 7, 150, y + 1.2f, label);
    }
    draw_text(layer, regular, 7, 8, 274,
              "Check alignment test: print on plain paper at 100% / actual size, then hold it against a sheet of "
              "checks in front of a light.");
    draw_text(layer, regular, 7, 8, 6,
              fmt::format("Printing moved {:.2f}\" right and {:.2f}\" down (Settings, Check Printing). Each field "
                          "should sit in its box on the check.",
                          alignment->offset_right, alignment->offset_down));
    // Inches become points at 72 to the inch, and down is negated because y grows upward: 0.25
    // right and 0.10 down give dx 18 and dy -7.2.
    const float dx = static_cast<float>(alignment->offset_right * 72.0);
    const float dy = static_cast<float>(alignment->offset_down * -72.0);
    CheckFace face{1234.56, "Sample Payee", "123 Main Street, Anytown, ST 12345", dates::local_today(),
                   "Alignment test", "0000", alignment->print_labels};
    draw_single_check_page(layer, regular, bold, *company, face, dx, dy);
    return doc.bytes();
}

}  // namespace qv::documents
