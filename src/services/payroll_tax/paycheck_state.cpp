/*
 * Works out the state taxes of one paycheck. Much of it turns on the primary state, which gets a
 * table lookup, takes the wages no allocation claims and is the certificate state in the formula
 * calls. Tables are collected from the database first and then handed to the tax calculation,
 * which splits the state wages by state, runs the formula on each part and sums the results. The
 * split and the table map both key on the state text as written, so the two must go on using the
 * same text. The employer's unemployment tax stands apart: a rate is read, then applied to the
 * year's wages.
 */
#include "services/payroll_tax/paycheck_state.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "db/connection.hpp"
#include "repositories/payroll_tax/state_code.hpp"
#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::payroll_tax {

namespace {

// Absent, empty and all-blank text count alike as not set. Only the test trims; callers go on to
// use the original text.
bool has_text(const std::optional<std::string>& s) { return s && !util::trim_blanks(*s).empty(); }

// Compares without regard to case. The sizes are compared first because this form of std::equal
// would otherwise read past the end of a shorter b, and the casts are needed because std::toupper
// is undefined for negative char values.
bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool any_allocation_state(const models::PayrollInput& in) {
    return std::any_of(in.wage_allocations.begin(), in.wage_allocations.end(),
                       [](const auto& a) { return has_text(a.work_state); });
}

}  // namespace

std::string paycheck_primary_state(const models::Employee& e, const models::PayrollInput& in) {
    if (has_text(in.work_state)) return *in.work_state;
    if (has_text(e.work_state)) return *e.work_state;
    if (has_text(e.state)) return *e.state;
    return "XX";
}

double allocation_cash_pay(const models::WageAllocationInput& a) {
    double rate = a.base_rate;
    if (a.health_welfare_as_cash) rate += a.health_welfare_rate;
    if (a.pension_as_cash) rate += a.pension_rate;
    if (a.training_as_cash) rate += a.training_rate;
    if (a.other_fringe_as_cash) rate += a.other_fringe_rate;
    return a.hours * rate;
}

void adjust_georgia_table(models::StateTaxTable& t, std::string_view pay_date) {
    // The exact match on the rate picks out the one table to replace; a Georgia table holding
    // another rate is left as it is. Since the rate changes below, a second call on the same table
    // does nothing.
    if (!same_letters(t.state_code, "GA") || t.tax_year != 2026 || !t.flat_rate || *t.flat_rate != 0.0499) return;
    // Dates written year-month-day order correctly as plain text, and cutting at ten characters
    // drops a time part. "2026-05-10" is adjusted; "2026-05-11" itself keeps the loaded figures.
    if (pay_date.substr(0, 10) >= std::string_view("2026-05-11")) return;
    t.flat_rate = 0.0519;
    t.supplemental_rate = 0.0519;
    t.standard_deduction_single = 12000;
    t.standard_deduction_married = 24000;
    t.standard_deduction_married_separately = 12000;
    t.standard_deduction_head_of_household = 12000;
    t.allowance_value = 4000;
    t.additional_allowance_value = 4000;
}

Result<std::optional<payroll::LoadedStateTaxTable>> load_paycheck_state_table(db::Database& db, std::string_view code,
                                                                             std::string_view pay_date) {
    auto table = repo::find_active_state_tax_table(db, code);
    if (!table) return fail(table.error());
    // Having no active table is a success holding an empty optional, so callers can tell it from a
    // failed read.
    if (!*table) return std::optional<payroll::LoadedStateTaxTable>{};
    auto brackets = repo::list_state_tax_brackets(db, (*table)->id.value_or(0));
    if (!brackets) return fail(brackets.error());
    // The id must be read for the bracket query before this line, because the table is moved from
    // here.
    payroll::LoadedStateTaxTable loaded{std::move(**table), std::move(*brackets)};
    adjust_georgia_table(loaded.table, pay_date);
    return std::optional<payroll::LoadedStateTaxTable>(std::move(loaded));
}

Result<payroll::StateTaxTables> collect_paycheck_state_tables(db::Database& db, const models::Employee& e,
                                                              const models::PayrollInput& in,
                                                              std::string_view pay_date) {
    std::vector<std::string> codes;
    const std::string primary = paycheck_primary_state(e, in);
    if (primary != "XX") codes.push_back(primary);
    for (const auto& a : in.wage_allocations)
        if (has_text(a.work_state)) codes.push_back(*a.work_state);

    payroll::StateTaxTables tables;
    // Remembers each code tried, including those without a table, which never reach the map;
    // checking the map alone would query such a state again for each allocation naming it.
    std::vector<std::string> looked_up;
    for (const std::string& code : codes) {
        if (std::find(looked_up.begin(), looked_up.end(), code) != looked_up.end()) continue;
        looked_up.push_back(code);
        auto loaded = load_paycheck_state_table(db, code, pay_date);
        if (!loaded) return fail(loaded.error());
        if (*loaded) tables.emplace(code, std::move(**loaded));
    }
    return tables;
}

// Text is trimmed but matched with its case, so "Single" falls through to the federal status just
// as blank text does. "married_two_incomes" is worked as Single.
models::FilingStatus state_filing_status_of(const models::Employee& e) {
    if (!e.state_filing_status) return e.filing_status;
    const std::string_view s = util::trim_blanks(*e.state_filing_status);
    if (s == "single" || s == "married_two_incomes") return models::FilingStatus::Single;
    if (s == "married" || s == "married_filing_jointly") return models::FilingStatus::MarriedFilingJointly;
    if (s == "married_filing_separately") return models::FilingStatus::MarriedFilingSeparately;
    if (s == "head_of_household") return models::FilingStatus::HeadOfHousehold;
    return e.filing_status;
}

// Builds a weight per state, then hands out the state wages in proportion. With gross pay 1000,
// state wages 900 and one allocation of 300 to another state, the weights are 300 and 700, so that
// state gets 270 and the primary state 630.
std::vector<std::pair<std::string, double>> paycheck_state_wages(const models::Employee& e,
                                                                 const models::PayrollInput& in, double gross_pay,
                                                                 double state_wages) {
    const std::string primary = paycheck_primary_state(e, in);
    // Whole cents let the parts be compared exactly with the total further down. Negative state
    // wages count as 0.
    const std::int64_t total_cents = to_cents(std::max(state_wages, 0.0));
    std::map<std::string, double, std::less<>> shares;
    if (any_allocation_state(in)) {
        double assigned = 0.0;
        for (const auto& a : in.wage_allocations) {
            const double pay = std::max(allocation_cash_pay(a), 0.0);
            // Lines naming the same state add up under one key, and the map's ordering gives the
            // result its sort by code.
            shares[has_text(a.work_state) ? *a.work_state : primary] += pay;
            assigned += pay;
        }
        // If the allocations come to more than gross pay, nothing is taken back from them. The
        // weights then simply sum to more than gross: 1200 assigned out of 1000 still splits the
        // state wages by each state's part of 1200.
        if (gross_pay - assigned > 0.0) shares[primary] += gross_pay - assigned;
    }
    double weight = 0.0;
    for (const auto& [code, share] : shares) weight += share;
    // Covers both the case without an allocation state and the one where the shares are all zero,
    // and keeps the division by weight below from dividing by zero. Written as a negation so that
    // a NaN weight lands here too.
    if (!(weight > 0.0)) {
        shares = {{primary, 1.0}};
        weight = 1.0;
    }

    std::vector<std::pair<std::string, double>> out;
    std::int64_t given = 0;
    std::size_t primary_at = 0;
    for (const auto& [code, share] : shares) {
        // A line with zero hours still creates a map entry, which is dropped here.
        if (!(share > 0.0)) continue;
        // The division by 100 turns cents back into dollars, which to_cents expects.
        const std::int64_t cents = to_cents(static_cast<double>(total_cents) * share / weight / 100.0);
        if (code == primary) primary_at = out.size();
        out.emplace_back(code, from_cents(cents));
        given += cents;
    }
    // The primary state (else the first) takes what rounding left over.
    if (!out.empty() && given != total_cents) {
        if (shares.find(primary) == shares.end()) primary_at = 0;
        // The correction is made in cents. With 100.00 split over three equal shares, each part is
        // 33.33 and 9999 cents are given, so the chosen state ends at 33.34.
        out[primary_at].second = from_cents(to_cents(out[primary_at].second) + total_cents - given);
    }
    return out;
}

double paycheck_state_tax(const payroll::StateTaxTables& tables, const models::Employee& e,
                          const models::PayrollInput& in, double state_wages, double gross_pay) {
    const std::string primary = paycheck_primary_state(e, in);
    const models::FilingStatus status = state_filing_status_of(e);
    // Each state is worked with the same filing status, tables and certificate state; only the
    // code and the wages differ between calls.
    auto withhold = [&](std::string_view code, double wages) {
        payroll::StateWithholdingInput s;
        s.state_code = code;
        s.wages = wages;
        s.tables = &tables;
        s.employee = &e;
        s.filing_status = status;
        s.certificate_state = primary;
        return payroll::state_withholding_for_state(s);
    };

    // Without an allocation state all the wages belong to the primary state, for which an exempt
    // employee has nothing withheld, so the split can be skipped.
    if (e.state_withholding_exempt && !any_allocation_state(in)) return 0.0;
    double sum = 0.0;
    for (const auto& [code, wages] : paycheck_state_wages(e, in, gross_pay, state_wages)) {
        if (!(wages > 0.0)) continue;
        if (e.state_withholding_exempt && code == primary) continue;
        sum += withhold(code, wages);
    }
    // Returning here keeps the reduction and the extra amount below from reaching an exempt
    // employee.
    if (e.state_withholding_exempt) return round_cents(sum);
    // The reduction must come before the extra amount so that it can't eat into it: with 30
    // withheld, a reduction of 50 and an extra of 10, the result is 10. Negative reductions and
    // extras count as 0.
    if (same_letters(primary, "CT")) sum = std::max(sum - std::max(e.state_reduced_withholding, 0.0), 0.0);
    return round_cents(sum + std::max(e.state_extra_withholding, 0.0));
}

Result<SutaRateInForce> employer_suta_rate_in_force(db::Database& db, std::string_view state_code,
                                                    std::int32_t tax_year) {
    // Notices are stored trimmed and upper-cased; look the state up the same way.
    const std::string code = repo::normalized_state_code(util::trim_blanks(state_code).empty() ? "XX" : state_code);
    // The guard stays held until the function returns, so the row is read completely under the
    // lock.
    auto guard = db::lock_connection(db);
    // Sorting by year downwards and taking one row gives the latest notice not after the year
    // asked for: with notices for 2024 and 2026, the year 2025 gets that of 2024.
    auto row = guard->query_optional(
        "SELECT rate, wage_base FROM employer_suta_rates WHERE state_code = ?1 AND tax_year <= ?2 "
        "ORDER BY tax_year DESC LIMIT 1",
        [](const db::Stmt& st) -> DbResult<SutaRateInForce> {
            rows::RowReader r(st);
            SutaRateInForce s;
            s.rate = r.real(0);
            s.wage_base = r.real(1);
            return r.finish(std::move(s));
        },
        code, std::int64_t{tax_year});
    if (!row) return fail(AppError::from_sqlite(row.error()));
    // A state without a matching row gets the defaults set in the struct, which is not an error.
    return row->value_or(SutaRateInForce{});
}

// With a rate of 0.027, a base of 7000, 6500 earned before and 1000 now, the tax is 189.00 through
// this paycheck less 175.50 before it, so 13.50: only the 500 below the base is taxed.
double year_to_date_wage_tax(double rate, double wage_base, double wages, double ytd_wages) {
    // The base must not be negative, because std::clamp needs its lower bound to be no greater
    // than its upper one.
    const auto tax_through = [&](double w) { return round_cents(std::clamp(w, 0.0, wage_base) * rate); };
    return round_cents(tax_through(ytd_wages + wages) - tax_through(ytd_wages));
}

double employer_suta_amount(const SutaRateInForce& rate, bool suta_exempt, double fica_wages, double ytd_fica_wages) {
    if (suta_exempt) return 0.0;
    return year_to_date_wage_tax(rate.rate, rate.wage_base, fica_wages, ytd_fica_wages);
}

}  // namespace qv::payroll_tax
