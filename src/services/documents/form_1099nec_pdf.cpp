/*
 * Produces one recipient page for each vendor that the year's 1099 report puts at or above the
 * threshold. The report is read and filtered first, and the company settings are loaded only when
 * there is someone to print. The pages are then drawn at fixed positions from pointers into the
 * report, which has to stay alive and unchanged until the last page is done.
 */
#include "services/documents/form_1099nec_pdf.hpp"

#include <fmt/format.h>

#include "models/settings/company_settings.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/layout.hpp"
#include "services/documents/pdf_writer.hpp"
#include "services/purchases/form_1099.hpp"
#include "util/money_text.hpp"
#include "util/tax_id_text.hpp"

namespace qv::documents {

namespace {

// A missing value and an empty one count alike; a value of spaces counts as text.
bool nec_has_text(const std::optional<std::string>& s) { return s && !s->empty(); }

void draw_copy_b_page(PdfDocument& doc, PdfLayer layer, std::int32_t year, const models::CompanySettings& payer,
                      const models::Report1099Vendor& v) {
    const auto bold = doc.font(true);
    const auto regular = doc.font(false);
    // 108 mm is the middle of the 216 mm wide page.
    const auto centred = [&](PdfFont font, float size, float y, const std::string& text) {
        draw_text_centred_on(layer, font, size, 108.0f, y, text);
    };
    centred(bold, 13, 260, fmt::format("Form 1099-NEC — Nonemployee Compensation ({})", year));
    centred(regular, 9, 254, "Copy B — For Recipient");
    doc.text(layer, bold, 9, 20, 242, "Payer:");
    doc.text(layer, regular, 9, 40, 242, payer.company_name);
    doc.text(layer, bold, 9, 140, 242, "Payer TIN:");
    doc.text(layer, regular, 9, 165, 242, nec_has_text(payer.tax_id) ? util::ein_text(*payer.tax_id) : "—");
    doc.text(layer, bold, 9, 20, 234, "Recipient:");
    doc.text(layer, regular, 9, 40, 234, v.company_name);
    doc.text(layer, bold, 9, 140, 234, "Recipient TIN:");
    // Only the exact type "ssn" gets the social security layout; any other type is printed as an
    // EIN.
    const auto recipient_tin = [&](const std::string& tin) {
        return v.tax_id_type == "ssn" ? util::ssn_text(tin) : util::ein_text(tin);
    };
    doc.text(layer, regular, 9, 172, 234, nec_has_text(v.tax_id) ? recipient_tin(*v.tax_id) : "—");
    std::string address;
    // Blank parts are skipped without leaving a double space: a street, no city, "OH" and "44101"
    // give the street followed by "OH 44101".
    for (const auto* part : {&v.address_line1, &v.city, &v.state, &v.postal_code}) {
        if (!nec_has_text(*part)) continue;
        if (!address.empty()) address += ' ';
        address += **part;
    }
    if (!address.empty()) doc.text(layer, regular, 9, 40, 228, address);
    doc.text(layer, bold, 11, 25, 214, "Box 1 — Nonemployee compensation");
    const std::string amount = util::format_money(util::CurrencyForm{}, v.total_payments);
    // The amount is roughly right-aligned at 190 mm by allowing 2.4 mm a character: nine
    // characters start at 168.4.
    doc.text(layer, bold, 12, 190.0f - 2.4f * static_cast<float>(amount.size()), 214, amount);
    doc.text(layer, regular, 8, 20, 200,
             "Prepared draft — verify against your records. Copy A/1096 to the IRS must be filed on the official "
             "form or e-filed.");
}

}  // namespace

Result<std::vector<std::uint8_t>> build_1099nec_copy_b_pdf(db::Database& db, std::int32_t tax_year) {
    // The same threshold goes to the report and to the filter below, where a vendor exactly on it
    // is included.
    const double threshold = models::default_1099_threshold(tax_year);
    auto report = purchases::build_1099_report(db, tax_year, threshold);
    if (!report) return fail(report.error());
    std::vector<const models::Report1099Vendor*> recipients;
    for (const auto& v : report->vendors)
        if (v.total_payments >= threshold) recipients.push_back(&v);
    if (recipients.empty())
        return fail(AppError::not_found(fmt::format("No 1099-NEC recipients for {}", tax_year)));
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    PdfDocument doc(fmt::format("1099-NEC {}", tax_year));
    for (const auto* v : recipients) draw_copy_b_page(doc, doc.add_page(216.0f, 279.0f), tax_year, *company, *v);
    return doc.bytes();
}

}  // namespace qv::documents
