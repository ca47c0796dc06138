/*
 * Copies the constant withholding data into a company's database, once, as ordinary rows. The
 * public function opens a transaction, stops if a state table is already there, and otherwise
 * hands over to write_builtin_set, which turns each constant into a model record and stores it
 * through the repository functions. Each table is stored before its brackets, because the brackets
 * carry the id that the store returns. The local tax comes last and is matched by name.
 */
#include "services/payroll_tax/default_tax_tables.hpp"

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/payroll_tax/local_tax.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "services/payroll_tax/builtin_state_tables.hpp"

namespace qv::payroll_tax {

namespace {

models::StateTaxTable table_record(const BuiltinStateTable& b) {
    models::StateTaxTable t;
    t.state_code = std::string(b.state_code);
    t.tax_year = 2026;
    t.tax_type = b.tax_type;
    t.flat_rate = b.flat_rate;
    t.standard_deduction_single = b.deduction_single;
    t.standard_deduction_married = b.deduction_married;
    // The constants have no separate amount for this status, so a change to the single deduction
    // changes both columns.
    t.standard_deduction_married_separately = b.deduction_single;
    t.standard_deduction_head_of_household = b.deduction_head_of_household;
    t.allowance_value = b.allowance_value;
    t.additional_exemption = b.additional_exemption;
    t.additional_allowance_value = b.additional_allowance_value;
    t.minimum_withholding_threshold = b.minimum_withholding_threshold;
    t.exempt_income_threshold = b.exempt_income_threshold;
    t.supplemental_rate = b.supplemental_rate;
    t.notes = std::string(b.notes);
    t.is_active = true;
    return t;
}

// The state's brackets, numbered from 1 within each filing status.
std::vector<models::StateTaxBracket> brackets_of(std::string_view code, std::int64_t table_id) {
    std::vector<models::StateTaxBracket> out;
    std::string_view status;
    std::int32_t order = 0;
    for (const BuiltinBracket& b : builtin_state_brackets()) {
        if (b.state_code != code) continue;
        // Numbering restarts whenever the status changes, so a status's brackets must stand
        // together in the constant data: single, single, married is numbered 1, 2, 1, while a
        // status split into two runs would get number 1 twice.
        if (b.filing_status != status) {
            status = b.filing_status;
            order = 0;
        }
        models::StateTaxBracket sb;
        sb.state_tax_table_id = table_id;
        sb.filing_status = std::string(b.filing_status);
        sb.threshold = b.threshold;
        sb.rate = b.rate;
        sb.base_tax = b.base_tax;
        sb.bracket_order = ++order;
        out.push_back(std::move(sb));
    }
    return out;
}

models::LocalTaxDefinition maryland_county_tax() {
    models::LocalTaxDefinition d;
    d.name = std::string(kMarylandCountyTaxName);
    d.description = std::string(kMarylandCountyTaxDescription);
    d.jurisdiction = std::string(kMarylandCountyTaxJurisdiction);
    d.tax_type = models::LocalTaxType::Flat;
    d.default_rate = kMarylandCountyTaxRate;
    d.is_employer_paid = false;
    d.is_active = true;
    d.display_order = 0;
    return d;
}

Status write_builtin_set(db::Database& db) {
    for (const BuiltinStateTable& b : builtin_state_tables()) {
        auto id = repo::upsert_state_tax_table(db, table_record(b));
        if (!id) return fail(id.error());
        // Flat-rate and no-tax tables end here; their brackets, if any are stored, are neither
        // written nor cleared.
        if (b.tax_type != models::StateTaxType::Bracketed) continue;
        if (auto s = repo::replace_state_tax_brackets(db, *id, brackets_of(b.state_code, *id)); !s) return s;
    }
    auto definitions = repo::list_local_tax_definitions(db, models::LocalTaxFilter{});
    if (!definitions) return fail(definitions.error());
    // A definition that already has the name counts as success and stays as it is, so a rate
    // changed by the user is not overwritten.
    for (const models::LocalTaxDefinition& d : *definitions)
        if (d.name == kMarylandCountyTaxName) return {};
    auto inserted = repo::insert_local_tax_definition(db, maryland_county_tax());
    if (!inserted) return fail(inserted.error());
    return {};
}

}  // namespace

Status seed_builtin_tax_tables(db::Database& db) {
    return db::with_transaction(db, [&]() -> Status {
        // The check runs inside the writing transaction, so a set that failed halfway is rolled
        // back and can't make the next call believe the company is already seeded.
        auto tables = repo::list_state_tax_tables(db);
        if (!tables) return fail(tables.error());
        if (!tables->empty()) return {};
        return write_builtin_set(db);
    });
}

}  // namespace qv::payroll_tax
