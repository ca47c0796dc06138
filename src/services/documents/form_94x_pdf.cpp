// The annual federal return draft (Form 944, or 943 for agricultural
// employers) on one page.
#include <string>

#include "models/payroll/tax_liability.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/tax_form_page.hpp"
#include "services/documents/tax_form_pdfs.hpp"
#include "services/payroll/tax_liability.hpp"

namespace qv::documents {

// Draws the annual draft in a fixed order: the form name is checked first, then the year's figures
// are computed, then the company settings are loaded, and a failure at any of these returns before
// a document is started. The form name changes only the wording of the page, since
// compute_form_94x is given the year alone.
Result<std::vector<std::uint8_t>> build_form_94x_pdf(db::Database& db, std::int32_t year,
                                                     std::string_view form_name) {
    // The two annual returns this page is drawn for; any other number is no form.
    if (form_name != "943" && form_name != "944")
        return fail(AppError::validation("Form " + std::string(form_name) +
                                         " is not an annual payroll return this program makes: choose 943 or 944."));
    auto f = payroll::compute_form_94x(db, year);
    if (!f) return fail(f.error());
    const std::string name(form_name);
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    PdfDocument doc("Form " + name + " " + std::to_string(year));
    // The company settings serve only to pick the page by country; the name and EIN in the header
    // come from the computed figures.
    const TaxFormPage page = add_tax_form_page(doc, company->country);
    page.header("Form " + name,
                name == "943" ? "Employer's Annual Federal Tax Return for Agricultural Employees"
                              : "Employer's ANNUAL Federal Tax Return",
                11.0f, "Tax year " + std::to_string(year), f->company_name, f->ein);
    struct Row {
        const char* description;
        std::string value;
    };
    const Row rows[] = {
        {"Number of employees", std::to_string(f->employee_count)},
        {"Total wages, tips, and other compensation", form_money(f->wages)},
        {"Federal income tax withheld", form_money(f->federal_income_tax)},
        {"Taxable social security & Medicare taxes", form_money(f->total_ss_medicare)},
        {"Total taxes before adjustments", form_money(f->total_taxes_before)},
        {"Total deposits for the year", form_money(f->total_deposits)},
        {"Balance due", form_money(f->balance_due)},
        {"Overpayment", form_money(f->overpayment)},
    };
    // Eight rows 7 mm apart run from 238 down to 189. The note below starts at a fixed 177, so a
    // longer list needs that start moved down too.
    float y = 238.0f;
    for (const auto& r : rows) {
        page.line(y, "", r.description, r.value, 25.0f);
        y -= 7.0f;
    }
    y = 177.0f;
    // The note returns the height beneath itself, so the closing sentence moves down after a note
    // and stays at 177 without one.
    if (f->prior_payroll_note) y = page.note(y, *f->prior_payroll_note);
    page.text(false, 9.0f, 20.0f, y, "Prepared draft from your recorded payroll — review before filing.");
    return doc.bytes();
}

}  // namespace qv::documents
