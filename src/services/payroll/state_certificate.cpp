/*
 * Builds the description of a state's withholding certificate from fixed per-state texts and the
 * amounts in that state's tax table. describe_state_certificate checks its input, picks one table,
 * and fills the form name and entry fields when that table taxes wages; filing statuses, rate
 * tables and notes depend on the state code alone. The helpers compare codes exactly, so they rely
 * on the upper-cased code that the entry check returns. The keys offered here are the ones that
 * the employee validation and the withholding calculation read back, so the three have to change
 * together.
 */
#include "services/payroll/state_certificate.hpp"

#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "models/payroll_tax/state_tax_table.hpp"
#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

using models::StateCertificateField;
using models::StateCertificateOption;

struct CertificateForm {
    const char* code;
    const char* form;
};
// A state missing here, such as UT, gets no form name, and fields_of then leaves its labels
// without a suffix.
constexpr CertificateForm kCertificateForms[] = {
    {"AL", "A-4"},     {"AR", "AR4EC"},   {"AZ", "A-4"},       {"CA", "DE 4"},         {"CO", "DR 0004"},
    {"CT", "CT-W4"},   {"DC", "D-4"},     {"DE", "Delaware W-4"}, {"GA", "G-4"},       {"HI", "HW-4"},
    {"IA", "IA W-4"},  {"ID", "ID W-4"},  {"IL", "IL-W-4"},    {"IN", "WH-4"},         {"KS", "K-4"},
    {"KY", "K-4"},     {"LA", "L-4"},     {"MA", "M-4"},       {"MD", "MW507"},        {"ME", "W-4ME"},
    {"MI", "MI-W4"},   {"MN", "W-4MN"},   {"MO", "MO W-4"},    {"MS", "89-350"},       {"MT", "MW-4"},
    {"NC", "NC-4"},    {"NE", "W-4N"},    {"NJ", "NJ-W4"},     {"NY", "IT-2104"},      {"OH", "IT 4"},
    {"OK", "OK-W-4"},  {"OR", "OR-W-4"},  {"RI", "RI W-4"},    {"SC", "SC W-4"},       {"VA", "VA-4"},
    {"VT", "W-4VT"},   {"WI", "WT-4"},    {"WV", "WV/IT-104"},
};

// The help texts are whole sentences, because fields_of appends the year's amount after them as a
// further phrase.
struct AllowanceTexts {
    const char* code;
    const char* label;
    const char* help;
    const char* extra_label;
    const char* extra_help;
};
constexpr AllowanceTexts kDefaultAllowanceTexts{"", "Allowances / exemptions", "The count from the state certificate.",
                                                "Additional allowances",
                                                "The second kind of allowance on the state certificate."};
constexpr AllowanceTexts kAllowanceTexts[] = {
    {"GA", "Dependents", "Line 4 of the G-4.", "Georgia adjustments allowances",
     "Line 5 of the G-4, from its worksheet (line G divided by the allowance value, rounded up past half)."},
    {"CA", "Regular withholding allowances", "Line 1 of the DE 4, from Worksheet A.",
     "Estimated-deduction allowances", "Additional allowances for estimated deductions, from DE 4 Worksheet B."},
    {"IL", "Basic allowances", "Line 1 of the IL-W-4.", "Additional allowances",
     "Line 2 of the IL-W-4: age 65 or older, or legally blind."},
    {"IN", "Personal exemptions", "Line 5 of the WH-4.", "Dependent exemptions",
     "Lines 6 and 7 of the WH-4, added together."},
    {"VA", "Personal and dependent exemptions", "From the VA-4, not counting age 65 or blindness.",
     "Age 65 and blind exemptions", "The VA-4's exemptions for age 65 or older and for blindness."},
};

std::optional<std::string> certificate_form_of(const std::string& code) {
    for (const CertificateForm& f : kCertificateForms)
        if (code == f.code) return std::string(f.form);
    return std::nullopt;
}

// The reference points into constant tables that live as long as the program, so the caller may
// hold it without a copy.
const AllowanceTexts& allowance_texts(const std::string& code) {
    for (const AllowanceTexts& t : kAllowanceTexts)
        if (code == t.code) return t;
    return kDefaultAllowanceTexts;
}

// Whole dollars without separators (4400), halves away from zero.
std::string whole_dollars(double v) { return std::to_string(std::llround(v)); }
// An amount off the tax can carry cents: 29.5 shows as 29.50 here, where whole_dollars would show
// 30.
std::string two_decimal_dollars(double v) { return fmt::format("{:.2f}", round_cents(v)); }

// The first text of each pair is the stored key, the second is what the user sees. A key added
// here must also be in kStateFilingStatuses, or validate_state_certificate_fields refuses the
// choice that was offered. The same key can mean different things by state: married_filing_jointly
// is one income in CA but table B in NJ.
std::vector<StateCertificateOption> filing_statuses_of(const std::string& code) {
    if (code == "NJ")
        return {{"single", "Single (table A)"},
                {"married_filing_jointly",
                 "Married/civil union couple filing jointly, or qualifying widow(er) (table B)"},
                {"married_filing_separately", "Married/civil union partner filing separately (table A)"},
                {"head_of_household", "Head of household (table B)"}};
    if (code == "CA")
        return {{"single", "Single"},
                {"married_two_incomes", "Married, two or more incomes"},
                {"married_filing_jointly", "Married, one income"},
                {"head_of_household", "Head of household"}};
    if (code == "GA")
        return {{"single", "A \u2014 Single"},
                {"married_two_incomes", "B \u2014 Married filing joint, both spouses working"},
                {"married_filing_jointly", "C \u2014 Married filing joint, one spouse working"},
                {"married_filing_separately", "D \u2014 Married filing separate"},
                {"head_of_household", "E \u2014 Head of household"}};
    return {{"single", "Single"},
            {"married_filing_jointly", "Married"},
            {"married_filing_separately", "Married filing separately"},
            {"head_of_household", "Head of household"}};
}

// The letters must match those that validate_state_certificate_fields accepts: A to E for NJ, and
// A to F or N for CT. An empty list means that the state has no table to choose.
std::vector<StateCertificateOption> rate_tables_of(const std::string& code) {
    if (code == "NJ")
        return {{"A", "Rate table A"}, {"B", "Rate table B"}, {"C", "Rate table C"}, {"D", "Rate table D"},
                {"E", "Rate table E"}};
    if (code == "CT")
        return {
            {"A", "A \u2014 Married filing jointly, both working (combined income $100,500 or less), or married "
                  "filing separately"},
            {"B", "B \u2014 Head of household"},
            {"C", "C \u2014 Married filing jointly, spouse not working (combined income over $24,000), or "
                  "qualifying surviving spouse"},
            {"D", "D \u2014 No exemption or credit (married filing jointly with combined income over $100,500, "
                  "significant nonwage income, a nonresident with substantial other income, or by choice)"},
            {"E", "E \u2014 No withholding necessary"},
            {"F", "F \u2014 Single"},
            {"N", "No CT-W4 on file \u2014 6.99% with no exemption, as Connecticut requires"}};
    return {};
}

std::vector<std::string> notes_of(const std::string& code) {
    if (code == "NJ")
        return {"With no NJ-W4 on file, withholding uses rate table A with no exemptions: the NJ-WT says not to use "
                "the federal W-4. Enter the NJ-W4's status, exemptions and any line 3 table when the employee "
                "files one."};
    if (code == "CT")
        return {"Withholding follows the CT-W4 code and Connecticut's employer tables (exemption, add-back, "
                "recapture and personal tax credit), on annual wages."};
    return {};
}

// An entry appears only when it has an effect in the given table or the state's form has its own
// line for it. The amounts in the help therefore follow the table that was picked, which may be of
// another year than the one asked for.
std::vector<StateCertificateField> fields_of(const std::string& code, const std::optional<std::string>& form,
                                             const models::StateTaxTable& t) {
    std::vector<StateCertificateField> fields;
    const AllowanceTexts& texts = allowance_texts(code);
    if (t.allowance_value > 0 || t.additional_exemption > 0) {
        std::string help = texts.help;
        // A wage allowance and a tax credit are worded differently because they act at different
        // points: an allowance value of 2500 reads "$2500 each off annual wages.", while a credit
        // of 40 with no allowance value reads "$40.00 each off the annual tax."
        if (t.allowance_value > 0) help += " $" + whole_dollars(t.allowance_value) + " each off annual wages.";
        else help += " $" + two_decimal_dollars(t.additional_exemption) + " each off the annual tax.";
        fields.push_back({"allowances", texts.label, help});
    }
    if (t.additional_allowance_value > 0)
        fields.push_back({"additional_allowances", texts.extra_label,
                          std::string(texts.extra_help) + " $" + whole_dollars(t.additional_allowance_value) + " each."});
    if (code == "MS")
        fields.push_back({"exemption_amount", "Total exemption claimed",
                          "Line 6 of the 89-350, in dollars. With no 89-350 on file, withholding takes no exemption."});
    // The two defaults quoted are the table's standard deductions. standard_deduction_for_state
    // drops them once an amount above 0 is entered, which is why the text says "in place of the
    // default".
    if (code == "CO")
        fields.push_back({"exemption_amount", "Annual withholding allowance",
                          "Line 2 of the DR 0004, in dollars, in place of the default. With no DR 0004, the default "
                          "from the W-4: $" +
                              whole_dollars(t.standard_deduction_single) + ", or $" + whole_dollars(t.standard_deduction_married) +
                              " married filing jointly."});
    if (code == "NJ")
        fields.push_back({"rate_table", "Rate table",
                          "Line 3 of the NJ-W4, if the employee chose a table from the wage chart. Left blank, the "
                          "filing status picks table A or B."});
    // The default codes named in this help repeat the choice made by ct_code in the withholding
    // calculation; a change to one needs the other.
    if (code == "CT") {
        fields.push_back({"rate_table", "Withholding code",
                          "Line 1 of the CT-W4. Left blank, the filing status picks one: single F, married filing "
                          "jointly A, married filing separately A, head of household B (code C, spouse not working, "
                          "has to be chosen). Choose \"No CT-W4 on file\" to withhold 6.99% with no exemption, as "
                          "Connecticut requires when none is filed."});
        fields.push_back({"reduced_withholding", "Reduced withholding per check",
                          "Line 3 of the CT-W4: taken off each check's Connecticut withholding, never below zero. "
                          "Line 2's additional amount goes in Extra State Withholding."});
    }
    if (code == "AZ")
        fields.push_back({"elected_rate", "Withholding percentage",
                          "The percentage of gross wages chosen on the A-4. With no A-4 on file, 2.0%."});
    // Runs after the fields are collected, so every label gets the suffix, as in "Dependents
    // (G-4)".
    if (form)
        for (StateCertificateField& f : fields) f.label += " (" + *form + ")";
    return fields;
}

}  // namespace

// certificate_deductions uses this to decide whether the stored amount counts, so the states here
// must be the ones for which fields_of offers exemption_amount. Blanks are not trimmed: " MS"
// gives false.
bool uses_exemption_amount(std::string_view state_code) {
    std::string code(state_code);
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return code == "MS" || code == "CO";
}

Result<models::StateCertificate> describe_state_certificate(db::Database& db, std::string_view state_code,
                                                            std::int32_t tax_year) {
    auto checked = us_state_code(state_code, "State");
    if (!checked) return fail(checked.error());
    if (auto y = require_tax_year(tax_year, "Tax year"); !y) return fail(y.error());
    models::StateCertificate c;
    c.state = std::move(*checked);
    // A reference into c, so c.state must stay unchanged while the rest is filled in.
    const std::string& code = c.state;
    std::optional<models::StateTaxTable> table;
    {
        // Both lookups run even when the year has its own table, so a database error in the second
        // fails the call as well. The year's table wins; the active one only fills the gap.
        auto year_table = repo::load_state_tax_table(db, code, tax_year);
        if (!year_table) return fail(year_table.error());
        auto active = repo::find_active_state_tax_table(db, code);
        if (!active) return fail(active.error());
        table = *year_table ? std::move(*year_table) : std::move(*active);
    }
    // Also proves that table holds a value before fields_of reads it. Without any table the state
    // is described as having no income tax, with no form and no fields.
    c.has_income_tax = table && table->tax_type != models::StateTaxType::NoTax;
    if (c.has_income_tax) {
        c.form = certificate_form_of(code);
        c.fields = fields_of(code, c.form, *table);
        c.uses_federal_w4 = code == "ND" || code == "NM" || code == "UT";
    }
    // Fractions of wages, so 0.025 is 2.5%. They repeat kArizonaElectedRates, which validation
    // compares against; a rate added in one place only would be offered and then refused.
    if (code == "AZ") c.elected_rates = {0, 0.005, 0.01, 0.015, 0.02, 0.025, 0.03, 0.035};
    c.filing_statuses = filing_statuses_of(code);
    c.rate_tables = rate_tables_of(code);
    c.notes = notes_of(code);
    return c;
}

}  // namespace qv::payroll
