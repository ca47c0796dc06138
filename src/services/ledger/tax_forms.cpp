/*
 * Holds a fixed table of five returns, built the first time one is asked for, and looks up returns
 * and their lines by exact code. tax_form_definition hands out a copy of a return, and callers
 * pass that copy on to find_tax_form_line, whose answer points into it. The table is not changed
 * after it is built. default_tax_form turns the company's entity type into one of the table's
 * codes. A line code means something only together with its return: "8" is advertising on
 * schedule_c and contributions on 990.
 */
#include "services/ledger/tax_forms.hpp"

#include <array>
#include <initializer_list>
#include <string>

#include "repositories/settings/settings_rows.hpp"

namespace qv::ledger {

namespace {

using models::TaxFormLineKind;
// The kind decides which total of the tax summary a line adds to, and which accounts count
// negative on it: an expense account on an Income line, a revenue account on a Deduction line.
constexpr TaxFormLineKind kTaxFormIncome = TaxFormLineKind::Income;
constexpr TaxFormLineKind kTaxFormDeduction = TaxFormLineKind::Deduction;

// One row of the tables below. It keeps bare pointers, so it may be filled only from text that
// outlives it, such as the string literals used here.
struct TaxFormLineSpec {
    // Text rather than a number, since returns have lines such as "1a" and "16b". It must be
    // unique within its return, because a lookup stops at the first match.
    const char* code;
    const char* label;
    TaxFormLineKind kind;
};

// Keeps the rows in the order given. The tax summary lists its lines in that same order, so a new
// row belongs where the return has it, not at the end.
models::TaxForm make_tax_form(const char* code, const char* name, std::initializer_list<TaxFormLineSpec> lines) {
    models::TaxForm form{code, name, {}};
    for (const auto& l : lines) form.lines.push_back(models::TaxFormLine{l.code, l.label, l.kind});
    // Added here so that no table can leave it out. It has to be a Deduction: the tax summary
    // skips "none" only while adding up deductions, so as Income it would raise total income. As a
    // result, a revenue account with 500.00 placed on it is shown there as -500.00.
    form.lines.push_back(models::TaxFormLine{"none", "Not on the return", kTaxFormDeduction});
    return form;
}

// A sixth return needs the array size raised here and on the static below, and a branch of its own
// in pick_line_for_form. Without that branch its proposals come from the column that serves 990.
const std::array<models::TaxForm, 5>& built_in_tax_forms() {
    // Built once, even if several threads arrive together, and kept until the program ends. A code
    // that suggest_tax_line can propose for a return must be in that return's list. Otherwise
    // apply_tax_line_suggestions fails as a whole, and the tax summary counts the account as
    // unmapped.
    static const std::array<models::TaxForm, 5> forms = {
        make_tax_form("schedule_c", "Schedule C (Form 1040)",
                      {{"1", "Gross receipts or sales", kTaxFormIncome},
                       {"2", "Returns and allowances", kTaxFormIncome},
                       {"4", "Cost of goods sold", kTaxFormDeduction},
                       {"6", "Other income", kTaxFormIncome},
                       {"8", "Advertising", kTaxFormDeduction},
                       {"9", "Car and truck expenses", kTaxFormDeduction},
                       {"10", "Commissions and fees", kTaxFormDeduction},
                       {"11", "Contract labor", kTaxFormDeduction},
                       {"13", "Depreciation and section 179", kTaxFormDeduction},
                       {"14", "Employee benefit programs", kTaxFormDeduction},
                       {"15", "Insurance (other than health)", kTaxFormDeduction},
                       {"16a", "Interest: mortgage", kTaxFormDeduction},
                       {"16b", "Interest: other", kTaxFormDeduction},
                       {"17", "Legal and professional services", kTaxFormDeduction},
                       {"18", "Office expense", kTaxFormDeduction},
                       {"19", "Pension and profit-sharing plans", kTaxFormDeduction},
                       {"20a", "Rent or lease: vehicles, machinery, equipment", kTaxFormDeduction},
                       {"20b", "Rent or lease: other business property", kTaxFormDeduction},
                       {"21", "Repairs and maintenance", kTaxFormDeduction},
                       {"22", "Supplies", kTaxFormDeduction},
                       {"23", "Taxes and licenses", kTaxFormDeduction},
                       {"24a", "Travel", kTaxFormDeduction},
                       {"24b", "Deductible meals", kTaxFormDeduction},
                       {"25", "Utilities", kTaxFormDeduction},
                       {"26", "Wages", kTaxFormDeduction},
                       {"27a", "Other expenses", kTaxFormDeduction}}),
        make_tax_form("1120", "Form 1120",
                      {{"1a", "Gross receipts or sales", kTaxFormIncome},
                       {"1b", "Returns and allowances", kTaxFormIncome},
                       {"2", "Cost of goods sold", kTaxFormDeduction},
                       {"5", "Interest", kTaxFormIncome},
                       {"6", "Gross rents", kTaxFormIncome},
                       {"8", "Capital gain net income", kTaxFormIncome},
                       {"10", "Other income", kTaxFormIncome},
                       {"12", "Compensation of officers", kTaxFormDeduction},
                       {"13", "Salaries and wages", kTaxFormDeduction},
                       {"14", "Repairs and maintenance", kTaxFormDeduction},
                       {"15", "Bad debts", kTaxFormDeduction},
                       {"16", "Rents", kTaxFormDeduction},
                       {"17", "Taxes and licenses", kTaxFormDeduction},
                       {"18", "Interest", kTaxFormDeduction},
                       {"20", "Depreciation", kTaxFormDeduction},
                       {"22", "Advertising", kTaxFormDeduction},
                       {"23", "Pension, profit-sharing plans", kTaxFormDeduction},
                       {"24", "Employee benefit programs", kTaxFormDeduction},
                       {"26", "Other deductions", kTaxFormDeduction}}),
        make_tax_form("1120s", "Form 1120-S",
                      {{"1a", "Gross receipts or sales", kTaxFormIncome},
                       {"1b", "Returns and allowances", kTaxFormIncome},
                       {"2", "Cost of goods sold", kTaxFormDeduction},
                       {"4", "Net gain (loss) from Form 4797", kTaxFormIncome},
                       {"5", "Other income", kTaxFormIncome},
                       {"7", "Compensation of officers", kTaxFormDeduction},
                       {"8", "Salaries and wages", kTaxFormDeduction},
                       {"9", "Repairs and maintenance", kTaxFormDeduction},
                       {"10", "Bad debts", kTaxFormDeduction},
                       {"11", "Rents", kTaxFormDeduction},
                       {"12", "Taxes and licenses", kTaxFormDeduction},
                       {"13", "Interest", kTaxFormDeduction},
                       {"14", "Depreciation", kTaxFormDeduction},
                       {"16", "Advertising", kTaxFormDeduction},
                       {"17", "Pension, profit-sharing plans", kTaxFormDeduction},
                       {"18", "Employee benefit programs", kTaxFormDeduction},
                       {"20", "Other deductions", kTaxFormDeduction}}),
        make_tax_form("1065", "Form 1065",
                      {{"1a", "Gross receipts or sales", kTaxFormIncome},
                       {"1b", "Returns and allowances", kTaxFormIncome},
                       {"2", "Cost of goods sold", kTaxFormDeduction},
                       {"6", "Net gain (loss) from Form 4797", kTaxFormIncome},
                       {"7", "Other income", kTaxFormIncome},
                       {"9", "Salaries and wages", kTaxFormDeduction},
                       {"10", "Guaranteed payments to partners", kTaxFormDeduction},
                       {"11", "Repairs and maintenance", kTaxFormDeduction},
                       {"12", "Bad debts", kTaxFormDeduction},
                       {"13", "Rent", kTaxFormDeduction},
                       {"14", "Taxes and licenses", kTaxFormDeduction},
                       {"15", "Interest", kTaxFormDeduction},
                       {"16a", "Depreciation", kTaxFormDeduction},
                       {"18", "Retirement plans", kTaxFormDeduction},
                       {"19", "Employee benefit programs", kTaxFormDeduction},
                       {"21", "Other deductions", kTaxFormDeduction}}),
        make_tax_form("990", "Form 990",
                      {{"8", "Contributions and grants", kTaxFormIncome},
                       {"9", "Program service revenue", kTaxFormIncome},
                       {"10", "Investment income", kTaxFormIncome},
                       {"11", "Other revenue", kTaxFormIncome},
                       {"13", "Grants and similar amounts paid", kTaxFormDeduction},
                       {"15", "Salaries, other compensation, employee benefits", kTaxFormDeduction},
                       {"16a", "Professional fundraising fees", kTaxFormDeduction},
                       {"17", "Other expenses", kTaxFormDeduction}}),
    };
    return forms;
}

}  // namespace

// Also serves as the check on a return code: the mapping and summary functions call it before they
// take the database lock.
Result<models::TaxForm> tax_form_definition(std::string_view code) {
    // Returning `form` copies the return with all its lines, so what a caller does to the result
    // does not reach the table.
    for (const auto& form : built_in_tax_forms())
        if (form.code == code) return form;
    // An empty code matches no entry and ends here as well, with nothing after the colon.
    return fail(AppError::validation("Unknown tax form: " + std::string(code)));
}

// The result points into form.lines. It holds only while that form lives and its lines are not
// added to or removed, so keep the form in a variable and do not pass a temporary.
const models::TaxFormLine* find_tax_form_line(const models::TaxForm& form, std::string_view line) {
    // "none" is found like the other lines, which is what lets an account be stored as kept off
    // the return. A code with a blank in front, as " 8", is not found, so store_tax_line trims
    // before it asks.
    for (const auto& l : form.lines)
        if (l.code == line) return &l;
    // Not an error in itself: store_tax_line turns null into a validation failure, while the tax
    // summary lists the account as unmapped.
    return nullptr;
}

// The codes returned here must be spelled as in the table above, or tax_form_definition would not
// know them.
std::string default_tax_form(db::Database& db) {
    auto settings = settings::load_company_settings(db);
    // The error is not passed on, so a caller cannot tell a failed read from a company whose
    // entity type is not listed below.
    if (!settings) return "schedule_c";
    const std::string& entity = settings->entity_type;
    // The whole text is compared, so "llc_s_corp" gives 1120s while a plain "llc" matches none of
    // these tests and falls through to schedule_c.
    if (entity == "s_corp" || entity == "llc_s_corp") return "1120s";
    if (entity == "c_corp" || entity == "llc_c_corp") return "1120";
    if (entity == "partnership") return "1065";
    if (entity == "nonprofit") return "990";
    return "schedule_c";
}

}  // namespace qv::ledger
