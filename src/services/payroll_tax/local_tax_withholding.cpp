/*
 * Figures each local tax an employee is assigned on one paycheck, stores a row for it and adds it
 * to the employee or employer total. An assignment passes through the date check, the choice of
 * wage base, the wage limit and then the flat rate or the brackets, and it drops out without a row
 * as soon as nothing is taxable. The helpers that do the arithmetic read no database, so
 * calculate_local_taxes does the loading and inserting around them.
 */
#include "services/payroll_tax/local_tax_withholding.hpp"

#include <algorithm>
#include <string>

#include "db/connection.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/payroll_tax/builtin_state_tables.hpp"
#include "services/payroll_tax/paycheck_state.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::payroll_tax {

namespace {

// Owns its text, unlike LocalTaxTerms, whose tax_type is a view.
struct StoredLocalTaxTerms {
    std::string tax_type;
    double default_rate = 0.0;
    std::optional<double> wage_base_limit;
    std::optional<double> rate_override;
};

// The column numbers follow the order of the SELECT list in calculate_local_taxes, so the two must
// change together. A null type or rate becomes empty text or 0, while a null limit or override
// stays absent, because absence has its own meaning there.
DbResult<StoredLocalTaxTerms> read_local_tax_terms_row(const db::Stmt& st) {
    rows::RowReader r(st);
    StoredLocalTaxTerms t;
    t.tax_type = r.opt_text(0).value_or("");
    t.default_rate = r.opt_real(1).value_or(0.0);
    t.wage_base_limit = r.opt_real(2);
    t.rate_override = r.opt_real(3);
    return r.finish(std::move(t));
}

// Keeps the ten characters of the date, so a time of day behind it does not affect comparisons.
// The result is a view into the argument, which must outlive it.
std::string_view day_of(std::string_view text) { return util::trim_blanks(text).substr(0, 10); }

}  // namespace

double local_tax_taxable_part(const LocalTaxTerms& t, double gross_wages, double ytd_wages) {
    if (!t.wage_base_limit) return gross_wages;
    const double limit = *t.wage_base_limit;
    if (ytd_wages >= limit) return 0.0;
    // The paycheck that crosses the limit is taxed on the remainder: with a limit of 10000, 9800
    // earlier in the year and 500 now, 200 is taxable.
    if (ytd_wages + gross_wages > limit) return limit - ytd_wages;
    return gross_wages;
}

double local_tax_amount(const LocalTaxTerms& t, const std::vector<models::LocalTaxBracket>& brackets,
                        double taxable_part) {
    // Written as a negated comparison so that NaN also yields 0.
    if (!(taxable_part > 0.0)) return 0.0;
    if (t.tax_type != "graduated") return round_cents(taxable_part * t.rate_override.value_or(t.default_rate));
    double tax = 0.0;
    // The brackets must come in ascending order, since the walk stops at the first one out of
    // reach. With 1 percent up to 500, 2 percent above and no flat amounts, a taxable 800 gives 5
    // + 6 = 11.00.
    for (const auto& b : brackets) {
        if (b.min_income >= taxable_part) break;
        const double upper = b.max_income ? std::min(*b.max_income, taxable_part) : taxable_part;
        tax += (upper - b.min_income) * b.rate + b.flat_amount;
    }
    return round_cents(tax);
}

bool local_tax_assignment_in_force(const models::EmployeeLocalTax& a, std::string_view pay_date) {
    const std::string_view day = day_of(pay_date);
    if (day.empty()) return true;
    // Text comparison orders YYYY-MM-DD dates correctly. Both comparisons are strict, so the start
    // and end days themselves are covered, and a missing or blank bound leaves that side open.
    if (a.effective_date && !day_of(*a.effective_date).empty() && day_of(*a.effective_date) > day) return false;
    if (a.end_date && !day_of(*a.end_date).empty() && day_of(*a.end_date) < day) return false;
    return true;
}

double county_taxable_income(const models::Employee& e, double state_wages,
                             const std::optional<payroll::LoadedStateTaxTable>& maryland) {
    if (e.state_withholding_exempt) return 0.0;
    if (!maryland) return state_wages;
    payroll::StateTaxTables tables;
    tables.emplace(std::string(kMarylandCountyTaxState), *maryland);
    payroll::StateWithholdingInput in;
    in.state_code = kMarylandCountyTaxState;
    in.wages = state_wages;
    in.tables = &tables;
    in.employee = &e;
    in.filing_status = state_filing_status_of(e);
    in.certificate_state = kMarylandCountyTaxState;
    // The state formula gives a yearly amount while the tax is figured per paycheck, so 26000 a
    // year over 26 periods becomes 1000.
    return payroll::state_taxable_income_annual(in) / payroll::pay_periods_per_year(e.pay_frequency);
}

Result<LocalTaxTotals> calculate_local_taxes(db::Database& db, std::int64_t payroll_item_id,
                                             std::int64_t employee_id, const LocalTaxPaycheck& paycheck,
                                             double ytd_wages, std::string_view pay_date) {
    auto assignments = repo::load_employee_local_taxes(db, employee_id);
    if (!assignments) return fail(assignments.error());
    LocalTaxTotals totals;
    for (const models::EmployeeLocalTax& a : *assignments) {
        if (!local_tax_assignment_in_force(a, pay_date)) continue;
        auto definition = repo::load_local_tax_definition(db, a.local_tax_id);
        if (!definition) return fail(definition.error());
        const bool on_state_income = paycheck.employee && definition->name == kMarylandCountyTaxName;
        // base is what the tax is figured on and row_wages is what the stored row reports. They
        // differ for the county tax, whose base has deductions and exemptions taken out.
        double base = paycheck.gross_wages, row_wages = paycheck.gross_wages;
        if (on_state_income) {
            auto maryland = load_paycheck_state_table(db, kMarylandCountyTaxState, pay_date);
            if (!maryland) return fail(maryland.error());
            base = county_taxable_income(*paycheck.employee, paycheck.state_wages, *maryland);
            row_wages = paycheck.state_wages;
        }

        auto guard = db::lock_connection(db);
        // The is_active test belongs in the join condition. In the WHERE clause it would drop the
        // definition when no active assignment matches, instead of just leaving the override null
        // and the default rate in use.
        auto stored = guard->query_row(
            "SELECT d.tax_type, d.default_rate, d.wage_base_limit, et.rate_override\n"
            "FROM local_tax_definitions d\n"
            "LEFT JOIN employee_local_taxes et ON et.local_tax_id = d.id AND et.employee_id = ?2 AND et.is_active = 1\n"
            "WHERE d.id = ?1",
            read_local_tax_terms_row, a.local_tax_id, employee_id);
        if (!stored) return fail(AppError::not_found("Local tax " + std::to_string(a.local_tax_id) + " not found"));
        // terms.tax_type points into stored, so stored has to stay alive and unchanged until the
        // amount is worked out.
        const LocalTaxTerms terms{stored->tax_type, stored->default_rate, stored->wage_base_limit,
                                  stored->rate_override};

        const double taxable = local_tax_taxable_part(terms, base, ytd_wages);
        if (!(taxable > 0.0)) continue;
        std::vector<models::LocalTaxBracket> brackets;
        if (terms.tax_type == "graduated") {
            auto loaded = repo::load_local_tax_brackets(db, a.local_tax_id);
            if (!loaded) return fail(loaded.error());
            brackets = std::move(*loaded);
        }
        const double amount = local_tax_amount(terms, brackets, taxable);
        if (!(amount > 0.0)) continue;
        // The row records the wages before any wage base limit, so tax_amount need not equal
        // taxable_wages times the rate.
        auto ins = guard->execute(
            "INSERT INTO payroll_local_taxes (payroll_item_id, local_tax_id, taxable_wages, tax_amount, "
            "is_employer_paid)\nVALUES (?1, ?2, ?3, ?4, ?5)",
            payroll_item_id, a.local_tax_id, row_wages, amount, std::int64_t{definition->is_employer_paid ? 1 : 0});
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
        (definition->is_employer_paid ? totals.employer_paid : totals.employee_withheld) += amount;
    }
    return totals;
}

}  // namespace qv::payroll_tax
