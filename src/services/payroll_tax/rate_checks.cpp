/*
 * Checks unemployment and local tax settings before they are saved. The store functions run their
 * checks in turn, return the first failure and reach the repository only when all have passed. The
 * bracket and assignment checks only report a status, so their callers must run them before
 * saving. Rates share one fraction test, while amounts and dates go through the payroll figure
 * checks.
 */
#include "services/payroll_tax/rate_checks.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "repositories/payroll_tax/suta_rate_rows.hpp"
#include "services/payroll/payroll_figures.hpp"
#include "services/payroll_tax/state_tables.hpp"
#include "util/field_checks.hpp"

namespace qv::payroll_tax {

namespace {

// A tax rate is stored as a fraction (0.054 for 5.4 %).
Status check_rate_fraction(double rate, std::string_view label) {
    // Both ends are allowed. A rate typed as a percentage, such as 5.4, is refused where 0.054
    // passes, and NaN is refused because it fails both comparisons.
    if (rate >= 0.0 && rate <= 1.0) return {};
    return fail(AppError::validation(std::string(label) + " must be a fraction between 0 and 1"));
}

}  // namespace

Result<std::int64_t> store_state_suta_table(db::Database& db, const models::StateSutaTable& t) {
    if (auto y = check_table_year(t.tax_year); !y) return fail(y.error());
    if (auto r = payroll::check_payroll_figure(t.wage_base, "Wage base"); !r) return fail(r.error());
    // The rates are checked in the order listed, so if several are wrong the message names the
    // first.
    for (const auto& [rate, label] : {std::pair{t.min_rate, "Minimum rate"}, std::pair{t.max_rate, "Maximum rate"},
                                      std::pair{t.new_employer_rate, "New employer rate"}})
        if (auto r = check_rate_fraction(rate, label); !r) return fail(r.error());
    return repo::save_state_suta_table(db, t);
}

Result<std::int64_t> store_employer_suta_rate(db::Database& db, const models::EmployerSutaRate& rate) {
    if (auto r = payroll::check_payroll_limit(rate.wage_base, "Wage base"); !r) return fail(r.error());
    return repo::store_employer_suta_rate(db, rate);
}

Result<std::int64_t> store_local_tax_definition(db::Database& db, const models::LocalTaxDefinition& d) {
    if (auto r = require_non_empty(d.name, "Name"); !r) return fail(r.error());
    if (auto r = check_rate_fraction(d.default_rate, "Default rate"); !r) return fail(r.error());
    // The limit is optional; a definition without one skips this check.
    if (d.wage_base_limit)
        if (auto r = payroll::check_payroll_figure(*d.wage_base_limit, "Wage base limit"); !r) return fail(r.error());
    // The existence check and the update run in one transaction, so the row can't disappear
    // between them. A definition without an id is inserted and gets its id from the insert.
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (!d.id) return repo::insert_local_tax_definition(db, d);
        if (auto r = db::require_row(c, "local_tax_definitions", *d.id, "Local tax definition"); !r)
            return fail(r.error());
        if (auto s = repo::amend_local_tax_definition(db, d); !s) return fail(s.error());
        return *d.id;
    });
}

// Judges each bracket on its own and stops at the first problem. Messages count from 1, so index 1
// is reported as "Bracket 2".
Status check_local_tax_brackets(const std::vector<models::LocalTaxBracket>& brackets) {
    for (std::size_t i = 0; i < brackets.size(); ++i) {
        const auto& b = brackets[i];
        const std::string n = "Bracket " + std::to_string(i + 1) + " ";
        const std::string low = n + "minimum income", high = n + "maximum income", base = n + "base amount",
                          rate = n + "rate";
        if (auto r = payroll::check_payroll_figures({{b.min_income, low}, {b.flat_amount, base}}); !r) return r;
        if (b.max_income) {
            if (auto r = payroll::check_payroll_figure(*b.max_income, high); !r) return r;
            // Compared only when a maximum is present. Equal minimum and maximum pass.
            if (*b.max_income < b.min_income)
                return fail(AppError::validation(n + "ends below where it starts: its maximum income is less than "
                                                     "its minimum income"));
        }
        if (auto r = check_rate_fraction(b.rate, rate); !r) return r;
    }
    return {};
}

Status check_local_tax_assignment(const models::EmployeeLocalTax& a) {
    if (a.rate_override)
        if (auto r = check_rate_fraction(*a.rate_override, "Rate override"); !r) return r;
    if (auto r = payroll::check_optional_record_date(a.effective_date, "Effective date"); !r) return r;
    if (auto r = payroll::check_optional_record_date(a.end_date, "End date"); !r) return r;
    // The order is compared only when both dates are given, and after each has passed its own
    // check, so a malformed date is reported as such and not as a wrong order.
    if (a.effective_date && a.end_date)
        return require_dates_in_order(*a.effective_date, *a.end_date, "The assignment");
    return {};
}

}  // namespace qv::payroll_tax
