// The Form 940 (federal unemployment tax) draft on one page: Parts 2, 4 and
// 5 of the return as numbered lines.
#include <string>

#include "models/payroll_tax/tax_returns.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/tax_form_page.hpp"
#include "services/documents/tax_form_pdfs.hpp"
#include "services/payroll_tax/form_940.hpp"

namespace qv::documents {

// The page does no tax arithmetic: the amounts come from compute_form_940, and the rates, limits
// and line formulas in the labels are plain text that must be kept in step with it.
Result<std::vector<std::uint8_t>> build_form_940_pdf(db::Database& db, std::int32_t year) {
    auto f = payroll_tax::compute_form_940(db, year);
    if (!f) return fail(f.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    PdfDocument doc("Form 940 " + std::to_string(year));
    const TaxFormPage page = add_tax_form_page(doc, company->country);
    page.header("Form 940", "Employer's Annual Federal Unemployment (FUTA) Tax Return", 11.0f,
                "Tax year " + std::to_string(year), f->company_name, f->ein);

    page.section(238.0f, "Part 2: FUTA tax before adjustments");
    page.line(230.0f, "3", "Total payments to all employees", form_money(f->total_payments));
    page.line(223.0f, "4", "Payments exempt from FUTA", form_money(f->exempt_payments));
    float y = 216.0f;
    if (f->exempt_fringe_benefits > 0) {
        page.line(y, "", "4a Fringe benefits (Sec. 125 health, dental, vision, HSA)",
                  form_money(f->exempt_fringe_benefits));
        y -= 7.0f;
    }
    if (f->exempt_other > 0) {
        page.line(y, "", "4e Other (employees exempt from FUTA)", form_money(f->exempt_other));
        y -= 7.0f;
    }
    page.line(y, "5", "Total payments over $7,000", form_money(f->excess_payments));
    y -= 7.0f;
    page.line(y, "6", "Subtotal (line 4 + line 5)", form_money(f->subtotal));
    y -= 7.0f;
    page.line(y, "7", "Total taxable FUTA wages (line 3 - line 6)", form_money(f->taxable_futa_wages));
    y -= 7.0f;
    page.line(y, "8", "FUTA tax before adjustments (line 7 x 0.006)", form_money(f->futa_tax));
    y -= 10.0f;

    page.section(y, "Part 4: FUTA tax and balance due");
    y -= 8.0f;
    page.line(y, "12", "Total FUTA tax after adjustments", form_money(f->total_futa_after));
    page.line(y - 7.0f, "13", "FUTA tax deposited for the year", form_money(f->deposits));
    page.line(y - 14.0f, "14", "Balance due", form_money(f->balance_due));
    page.line(y - 21.0f, "15", "Overpayment", form_money(f->overpayment));
    y -= 31.0f;

    page.section(y, "Part 5: FUTA tax liability by quarter");
    y -= 8.0f;
    for (std::size_t q = 0; q < 4; ++q) {
        // A quarter missing from the figures prints as zero, so four rows always appear.
        const double amount = q < f->quarterly_futa.size() ? f->quarterly_futa[q] : 0.0;
        // The sum of 'a' and q is an integer; the cast makes it a letter, giving 16a to 16d.
        page.line(y, std::string("16") + static_cast<char>('a' + q), "Quarter " + std::to_string(q + 1) + " FUTA liability",
                  form_money(amount));
        // The last row leaves y on itself, so the 13 mm below is measured from quarter 4.
        if (q < 3) y -= 7.0f;
    }
    y -= 13.0f;
    // The note returns the height beneath it, which lets the closing line follow a note of varying
    // length.
    if (f->prior_payroll_note) y = page.note(y, *f->prior_payroll_note);
    page.text(false, 9.0f, 20.0f, y, "Prepared draft from your recorded payroll — review each line before filing.");
    return doc.bytes();
}

}  // namespace qv::documents
