/*
 * Puts argument checks in front of the repository's state table reads and writes. Lookups replace
 * the caller's state code with the one the check returns and pass a repository failure through
 * unchanged. Saves use a different year check from lookups, and it is the only test made here
 * before the table is handed on.
 */
#include "services/payroll_tax/state_tables.hpp"

#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "repositories/payroll_tax/suta_rate_rows.hpp"
#include "util/field_checks.hpp"

namespace qv::payroll_tax {

// Both limit years are themselves accepted.
Status check_table_year(std::int64_t year) {
    if (year < kFirstTaxYear || year > kLastTaxYear)
        return fail(AppError::validation("Enter the year the table is for."));
    return {};
}

// The shared entry point for state codes here, so that lookups refuse a bad code with the same
// wording.
Result<std::string> state_table_state(std::string_view code) { return us_state_code(code, "State code"); }

Status state_table_year(std::int64_t year) { return require_tax_year(year, "Tax year"); }

Result<std::optional<models::StateTaxTable>> find_state_tax_table(db::Database& db, std::string_view code,
                                                                  std::int64_t year) {
    auto state = state_table_state(code);
    if (!state) return fail(state.error());
    if (auto y = state_table_year(year); !y) return fail(y.error());
    // The year arrives as 64 bits and must be checked before this cast, or an oversized value
    // could be narrowed into a different year.
    return repo::load_state_tax_table(db, *state, static_cast<std::int32_t>(year));
}

Result<std::optional<models::StateTaxTable>> find_active_state_tax_table(db::Database& db, std::string_view code) {
    auto state = state_table_state(code);
    if (!state) return fail(state.error());
    // An empty optional means the state has no active table; a code that fails the check is an
    // error instead.
    return repo::find_active_state_tax_table(db, *state);
}

Result<std::vector<std::int32_t>> tax_years_of_state(db::Database& db, std::string_view code) {
    auto state = state_table_state(code);
    if (!state) return fail(state.error());
    return repo::list_tax_years_for_state(db, *state);
}

Result<std::optional<models::StateSutaTable>> find_active_state_suta(db::Database& db, std::string_view code) {
    auto state = state_table_state(code);
    if (!state) return fail(state.error());
    return repo::find_active_state_suta_table(db, *state);
}

Result<std::vector<std::string>> states_missing_suta_rate(db::Database& db, std::int64_t year) {
    if (auto y = state_table_year(year); !y) return fail(y.error());
    // The narrowing relies on the year check just above.
    return repo::states_missing_suta_rate(db, static_cast<std::int32_t>(year));
}

Result<std::int64_t> add_state_tax_table(db::Database& db, const models::StateTaxTable& table) {
    if (auto y = check_table_year(table.tax_year); !y) return fail(y.error());
    return repo::insert_state_tax_table(db, table);
}

Status change_state_tax_table(db::Database& db, const models::StateTaxTable& table) {
    // The check already returns a Status, so its failure can be passed on without rewrapping.
    if (auto y = check_table_year(table.tax_year); !y) return y;
    return repo::store_state_tax_table(db, table);
}

}  // namespace qv::payroll_tax
