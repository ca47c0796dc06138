/*
 * Turns a previewed tax-table file into stored rows, supplies the sample CSV texts, and writes a
 * small built-in set of state tables. A save runs one way: state, then year, then the file's own
 * errors, and only after these does a transaction open. Inside it the table goes in first, because
 * its id is what the brackets are attached to. The rows become brackets in a pure step that
 * carries the filing status from row to row and maps its text to a stored key. The built-in set
 * goes through the same upsert, so an import and an install for one state and year write to the
 * same table.
 */
#include "services/payroll_tax/state_tax_import.hpp"

#include <map>

#include "db/connection.hpp"
#include "repositories/payroll_tax/state_code.hpp"
#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "services/payroll_tax/state_tables.hpp"
#include "services/payroll_tax/tax_file_text.hpp"

namespace qv::payroll_tax {

namespace {

// The reader drops the leading "#" line, takes "type,value" as the header and meets "no_tax,true"
// as a key line, so the spelling here must match read_key_line.
constexpr std::string_view kNoTaxTemplate = "# This state has no income tax\ntype,value\nno_tax,true";
constexpr std::string_view kFlatRateTemplate =
    "# Flat rate tax table template\n# Fill in the values below\ntype,value\nflat_rate,0.04\nstandard_deduction,3360";
// The header holds none of the words that route a CSV, so the figures do it:
// "single,0,10000,0,0.02" has four numbers, more than the two a flat table may show. Each base_tax
// is the tax due at min_income: 200 is 10000 at 0.02, and 1400 is 200 plus 30000 at 0.04.
constexpr std::string_view kBracketedTemplate =
    "# Bracketed tax table template\n# Add rows for each bracket\nfiling_status,min_income,max_income,base_tax,rate\n"
    "single,0,10000,0,0.02\nsingle,10000,40000,200,0.04\nsingle,40000,,1400,0.05\n"
    "married_filing_jointly,0,20000,0,0.02\nmarried_filing_jointly,20000,80000,400,0.04\n"
    "married_filing_jointly,80000,,2800,0.05";
constexpr std::string_view kFederalPercentageTemplate =
    "# Federal percentage tax table\n# State tax is calculated as a percentage of federal tax\ntype,value\n"
    "federal_percentage,0.20";

// Serves both a file without a year and the built-in tables. The notes text of the KY table spells
// the year out, so the two change together.
constexpr std::int32_t kDefaultYear = 2026;

// Brackets of the rows that carry a rate; the status runs on from the row
// before, "single" at first; numbered within each status.
std::vector<models::StateTaxBracket> imported_brackets(const std::vector<models::ParsedTaxTableRow>& rows,
                                                       std::int64_t table_id) {
    std::vector<models::StateTaxBracket> out;
    // One counter per stored status, starting at 0. Three "single" rows get 1, 2, 3, the next
    // status starts at 1 again, and a status that returns later goes on from its last number.
    std::map<std::string, std::int32_t> next_order;
    std::string status = "single";
    for (const models::ParsedTaxTableRow& row : rows) {
        // Read before the rate test below, so a row without a rate still sets the status for the
        // rows after it.
        if (row.filing_status && !row.filing_status->empty()) status = imported_filing_status(*row.filing_status);
        if (!row.rate) continue;
        models::StateTaxBracket b;
        b.state_tax_table_id = table_id;
        b.filing_status = status;
        // A missing lower bound counts as 0. The row's max_income is not carried into the bracket.
        b.threshold = row.min_income.value_or(0.0);
        b.rate = *row.rate;
        b.base_tax = row.base_tax.value_or(0.0);
        b.bracket_order = ++next_order[status];
        out.push_back(std::move(b));
    }
    return out;
}

models::StateTaxTable default_table(std::string code, models::StateTaxType type, std::string notes) {
    models::StateTaxTable t;
    t.state_code = std::move(code);
    t.tax_year = kDefaultYear;
    t.tax_type = type;
    t.notes = std::move(notes);
    t.is_active = true;
    return t;
}

}  // namespace

std::string_view tax_table_template_text(models::StateTaxType type) {
    switch (type) {
        case models::StateTaxType::NoTax: return kNoTaxTemplate;
        case models::StateTaxType::Bracketed: return kBracketedTemplate;
        case models::StateTaxType::FederalPercentage: return kFederalPercentageTemplate;
        // Leaves the switch for the flat-rate text at the end, which also answers a value outside
        // the enum.
        case models::StateTaxType::FlatRate: break;
    }
    return kFlatRateTemplate;
}

std::string imported_filing_status(std::string_view text) {
    using file_text::contains;
    // The order of the tests decides mixed texts: "Single or married filing separately" gives
    // "married_filing_separately", because "single" is tried last. Stored keys map to themselves,
    // and "married" alone matches no test and stays "married".
    std::string lower = file_text::ascii_lower(text);
    if (contains(lower, "married") && contains(lower, "joint")) return "married_filing_jointly";
    if (contains(lower, "married") && contains(lower, "separate")) return "married_filing_separately";
    if (contains(lower, "head")) return "head_of_household";
    if (contains(lower, "single")) return "single";
    for (char& c : lower)
        if (c == ' ') c = '_';
    return lower;
}

Result<models::StateTaxImportResult> save_imported_state_tax_table(db::Database& db,
                                                                   const models::ParsedTaxTableFile& parsed) {
    if (!parsed.state_code || parsed.state_code->empty()) return fail(AppError::validation("State code is required"));
    auto code = repo::checked_state_code(*parsed.state_code);
    if (!code) return fail(code.error());
    models::StateTaxImportResult result;
    result.state_code = *code;
    result.tax_year = parsed.tax_year.value_or(kDefaultYear);
    // The default year passes through the same check as a year from the file.
    if (auto y = check_table_year(result.tax_year); !y) return fail(y.error());
    result.warnings = parsed.warnings;
    // Comes after the state and year checks, so a file with errors still answers with its state,
    // year and warnings, and the database is not touched.
    if (!parsed.errors.empty()) {
        result.errors = parsed.errors;
        return result;
    }
    models::StateTaxTable table;
    table.state_code = *code;
    table.tax_year = result.tax_year;
    table.tax_type = parsed.tax_type.value_or(models::StateTaxType::FlatRate);
    table.flat_rate = parsed.flat_rate;
    // A file carries one deduction, which goes to all four filing statuses; none at all is stored
    // as 0.
    const double deduction = parsed.standard_deduction.value_or(0.0);
    table.standard_deduction_single = deduction;
    table.standard_deduction_married = deduction;
    table.standard_deduction_married_separately = deduction;
    table.standard_deduction_head_of_household = deduction;
    table.is_active = true;

    auto stored = db::with_transaction(db, [&]() -> Status {
        auto id = repo::upsert_state_tax_table(db, table);
        // A failure returned from the lambda ends the transaction as failed, and the half-filled
        // result is dropped with it.
        if (!id) return fail(id.error());
        result.table_id = *id;
        if (table.tax_type != models::StateTaxType::Bracketed || parsed.rows.empty()) return {};
        const std::vector<models::StateTaxBracket> brackets = imported_brackets(parsed.rows, *id);
        if (auto s = repo::replace_state_tax_brackets(db, *id, brackets); !s) return s;
        result.brackets_imported = static_cast<std::int32_t>(brackets.size());
        return {};
    });
    if (!stored) return fail(stored.error());
    result.success = true;
    return result;
}

Result<std::vector<std::string>> install_default_state_tables(db::Database& db) {
    std::vector<models::StateTaxTable> tables;
    models::StateTaxTable ky = default_table("KY", models::StateTaxType::FlatRate,
                                             "Kentucky 2026 - Flat 3.5% rate effective Jan 1, 2026");
    ky.flat_rate = 0.035;
    ky.supplemental_rate = 0.035;
    ky.standard_deduction_single = ky.standard_deduction_married = ky.standard_deduction_married_separately =
        ky.standard_deduction_head_of_household = 3360;
    tables.push_back(std::move(ky));
    for (const char* code : {"AK", "FL", "NV", "SD", "TX", "WA", "WY", "TN", "NH"}) {
        models::StateTaxTable t =
            default_table(code, models::StateTaxType::NoTax, std::string(code) + " - No state income tax");
        t.flat_rate = 0.0;
        tables.push_back(std::move(t));
    }
    std::vector<std::string> labels;
    auto stored = db::with_transaction(db, [&]() -> Status {
        // The tables are complete before the transaction opens, so it holds nothing but the
        // writes. A failed upsert stops the loop, and the labels gathered so far are not returned.
        for (const models::StateTaxTable& t : tables) {
            if (auto id = repo::upsert_state_tax_table(db, t); !id) return fail(id.error());
            labels.push_back(t.state_code + " " + std::to_string(t.tax_year));
        }
        return {};
    });
    if (!stored) return fail(stored.error());
    return labels;
}

}  // namespace qv::payroll_tax
