/*
 * Builds the quarterly return from the period's payroll summary, the deposits and the hand-entered
 * adjustments, then spreads the final tax over months and, for a semiweekly depositor, over days.
 * The order matters: the tax lines and adjustments give the total after adjustments, and both
 * breakdowns are then settled to that total. The public entry point checks year and quarter first,
 * and the helpers rely on that. All reads for one return share a transaction.
 */
#include "services/payroll_tax/form_941.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "db/connection.hpp"
#include "repositories/payroll/tax_liability_rows.hpp"
#include "repositories/payroll_tax/tax_payment_sums.hpp"
#include "repositories/payroll_tax/tax_return_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll_tax/federal_figures.hpp"
#include "services/payroll_tax/form_941_adjustments.hpp"
#include "services/payroll_tax/form_941_lines.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::payroll_tax {

namespace {

// "YYYY-MM-01" .. "YYYY-MM-31" of month `month` (1..12): the 31 serves every
// month because the days are compared as text.
std::pair<std::string, std::string> month_day_bounds(std::int32_t year, std::int32_t month) {
    char first[16], last[16];
    std::snprintf(first, sizeof first, "%04d-%02d-01", year, month);
    std::snprintf(last, sizeof last, "%04d-%02d-31", year, month);
    return {first, last};
}

// Two-digit number at `pos` of a pay date; none when not two digits.
std::optional<int> pay_date_digits(const std::string& text, std::size_t pos) {
    // The length test comes first, so a short or empty date yields none instead of reading past
    // its end.
    if (text.size() < pos + 2) return std::nullopt;
    const char a = text[pos], b = text[pos + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

// Sums each month's liability, then moves any difference from the return's total into the largest
// month. Months of 1000.00, 1000.00 and 900.00 against a total of 2900.03 leave 0.03, which goes
// to the second month, the last of the equal largest.
Result<std::vector<double>> monthly_liabilities(db::Database& db, std::int32_t year, std::int32_t quarter,
                                                double total_after) {
    std::vector<double> months;
    // Quarter 2 runs from month 4 to month 6. A quarter always gives three entries, which the sum
    // below indexes directly.
    for (int m = 3 * quarter - 2; m <= 3 * quarter; ++m) {
        const auto [first, last] = month_day_bounds(year, m);
        auto sum = repo::sum_941_liability(db, first, last);
        if (!sum) return fail(sum.error());
        months.push_back(round_cents(*sum));
    }
    const double sum = months[0] + months[1] + months[2];
    const double d = round_cents(total_after - sum);
    // With no positive liability in the quarter there is no month to carry the difference, so the
    // months stay as read.
    if (sum > 0 && d != 0) {
        auto& largest = months[index_of_largest(months)];
        largest = round_cents(largest + d);
    }
    return months;
}

// The previous-system note of a quarter whose opening balances are dated
// inside it; none otherwise.
Result<std::optional<std::string>> split_quarter_note(db::Database& db, std::int32_t year, std::int32_t quarter,
                                                      const std::string& first_day, const std::string& last_day,
                                                      std::int32_t pay_runs) {
    auto as_of = repo::latest_prior_payroll_as_of(db, first_day, last_day);
    if (!as_of) return fail(as_of.error());
    // No opening balance dated in the quarter is a normal result, kept apart from a failed read.
    if (!*as_of) return std::optional<std::string>{};
    // Quarter 4 rolls over into quarter 1 of the next year: Q4 2026 names Q1 2027.
    const std::string next_q = std::to_string(quarter == 4 ? 1 : quarter + 1);
    const std::string next_y = std::to_string(quarter == 4 ? year + 1 : year);
    const std::string& date = **as_of;
    // Pay runs in the quarter mean both systems paid wages, so their figures must be combined;
    // without runs the previous system's return stands alone.
    if (pay_runs > 0)
        return std::optional<std::string>(
            "This quarter is split across two systems: your previous system paid wages through " + date +
            ", and Quorvane processed payroll after that. A quarter's Form 941 must report ALL wages paid under this "
            "EIN, so neither system's form is complete on its own — for this one transition quarter, add the previous "
            "system's figures for " + first_day + " through " + date +
            " to each line (and its deposits and monthly liabilities) before filing; your accountant can combine the "
            "two registers. Q" + next_q + " " + next_y + " is the first quarter this app's 941 covers in full.");
    return std::optional<std::string>(
        "Your previous payroll system covers this entire quarter (its last pay date was " + date +
        ", and no payroll has been processed in Quorvane this quarter). File this quarter's Form 941 from the "
        "previous system and disregard this form. Q" + next_q + " " + next_y +
        " is the first quarter this app's 941 covers in full.");
}

// Reads f.year to pick the yearly rates, so the caller must set the year before calling.
void fill_tax_lines(models::Form941Figures& f, const models::TaxLiabilityPeriod& q, double addl_medicare_wages) {
    f.wages = std::max(0.0, q.total_gross_wages - q.pretax_retirement - q.sec125);
    f.federal_income_tax = q.employee_federal_tax;
    const auto l = compute_941_tax_lines(q, addl_medicare_wages, f.year);
    f.ss_wages = l.ss_wages;
    f.ss_tax = l.ss_tax;
    f.ss_tips_wages = l.ss_tips_wages;
    f.ss_tips_tax = l.ss_tips_tax;
    f.medicare_wages = l.medicare_wages;
    f.medicare_tax = l.medicare_tax;
    f.addl_medicare_wages = l.addl_medicare_wages;
    f.addl_medicare_tax = l.addl_medicare_tax;
    f.total_ss_medicare = l.total_ss_medicare;
    f.fractions_adjustment = l.fractions_adjustment;
    // The fractions adjustment is left out here because the total after adjustments adds it;
    // including it would count it twice.
    f.total_taxes_before = round_cents(f.federal_income_tax + f.total_ss_medicare);
}

Result<models::Form941Figures> read_form_941(db::Database& db, std::int32_t year, std::int32_t quarter) {
    const auto [first_day, last_day] = quarter_dates(year, quarter);
    auto row = payroll::summarize_payroll_period(db, first_day, last_day,
                                                 std::to_string(year) + "-Q" + std::to_string(quarter));
    if (!row) return fail(row.error());
    auto settings = settings::load_company_settings(db);
    if (!settings) return fail(settings.error());
    // Line 1 counts the employees paid for the pay period holding the 12th
    // of the quarter's last month.
    char twelfth[16];
    // The quarter's last month is three times its number, so quarter 2 of 2026 gives "2026-06-12".
    std::snprintf(twelfth, sizeof twelfth, "%04d-%02d-12", year, 3 * quarter);
    auto employees = repo::count_employees_paid_for_day(db, twelfth);
    if (!employees) return fail(employees.error());
    // The threshold belongs to one employee's wages for the whole year, so it is looked up by year
    // although the sum covers only this quarter's dates.
    auto above = repo::sum_medicare_wages_above(db, first_day, last_day,
                                                federal_payroll_figures(year).additional_medicare_threshold);
    if (!above) return fail(above.error());
    auto deposits = repo::sum_tax_payments(db, "federal_941", first_day, last_day);
    if (!deposits) return fail(deposits.error());
    // A quarter without a stored row gives zeros and no note, so the total needs no special case.
    auto adjustments = load_941_adjustments(db, year, quarter);
    if (!adjustments) return fail(adjustments.error());

    models::Form941Figures f;
    f.year = year;
    f.quarter = quarter;
    f.company_name = settings->company_name;
    f.ein = settings->tax_id.value_or("");
    f.employee_count = *employees;
    fill_tax_lines(f, *row, *above);
    f.sick_pay_adjustment = adjustments->sick_pay;
    f.tips_gtl_adjustment = adjustments->tips_gtl;
    f.adjustment_note = adjustments->note;
    f.total_taxes_after =
        round_cents(f.total_taxes_before + f.fractions_adjustment + f.sick_pay_adjustment + f.tips_gtl_adjustment);
    f.total_deposits = *deposits;
    f.balance_due = std::max(0.0, f.total_taxes_after - f.total_deposits);
    f.overpayment = std::max(0.0, f.total_deposits - f.total_taxes_after);
    f.depositor_status = settings->federal_depositor_status;

    // Must follow the total after adjustments, which the months are made to add up to.
    auto months = monthly_liabilities(db, year, quarter, f.total_taxes_after);
    if (!months) return fail(months.error());
    f.monthly_liabilities = std::move(*months);
    auto note = split_quarter_note(db, year, quarter, first_day, last_day, row->pay_run_count);
    if (!note) return fail(note.error());
    f.prior_payroll_note = std::move(*note);
    // Without a stored status, or with another one, schedule_b stays at its default and the daily
    // rows are not read.
    if (f.depositor_status && *f.depositor_status == "semiweekly") {
        auto schedule = compute_schedule_b(db, year, quarter, f.total_taxes_after);
        if (!schedule) return fail(schedule.error());
        f.schedule_b = std::move(*schedule);
    }
    return f;
}

}  // namespace

Status check_quarter(std::int32_t quarter) {
    if (quarter < 1 || quarter > 4) return fail(AppError::validation("Quarter must be 1–4"));
    return {};
}

std::pair<std::string, std::string> quarter_dates(std::int32_t year, std::int32_t quarter) {
    const std::string y = std::to_string(year);
    switch (quarter) {
        case 1: return {y + "-01-01", y + "-03-31"};
        case 2: return {y + "-04-01", y + "-06-30"};
        case 3: return {y + "-07-01", y + "-09-30"};
        default: return {y + "-10-01", y + "-12-31"};
    }
}

// The >= lets a later equal value win: 5, 9, 9 gives position 2. Starting at 0 also covers an
// empty list, so a caller must know the list has entries before indexing with the result.
std::size_t index_of_largest(const std::vector<double>& values) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] >= values[best]) best = i;
    return best;
}

// The quarter is not checked here; the caller must pass 1 to 4, since the month positions below
// are worked out from it.
Result<models::ScheduleBEntry> compute_schedule_b(db::Database& db, std::int32_t year, std::int32_t quarter,
                                                  double total_after) {
    models::ScheduleBEntry s;
    s.year = year;
    s.quarter = quarter;
    s.months.assign(3, std::vector<double>(31, 0.0));
    const auto [first_day, last_day] = quarter_dates(year, quarter);
    auto days = repo::list_941_liability_days(db, first_day, last_day);
    if (!days) return fail(days.error());
    // Points at the cell of the last row accepted, so it is the latest pay date only if the rows
    // arrive in date order. The grid must not be resized after this, or the pointer would dangle.
    double* latest = nullptr;
    for (const auto& d : *days) {
        // Positions 5 and 8 are the month and day of a "YYYY-MM-DD" date. A row that cannot be
        // placed is skipped, and its amount can then reach the grid only through the difference
        // settled below.
        const auto month = pay_date_digits(d.pay_date, 5), day = pay_date_digits(d.pay_date, 8);
        if (!month || !day) continue;
        // Turns the calendar month into a row of the grid: May in quarter 2 is 5 - 4 = 1, the
        // middle row.
        const int place = *month - (3 * quarter - 2);
        if (place < 0 || place > 2 || *day < 1 || *day > 31) continue;
        double& cell = s.months[place][*day - 1];
        // Several entries for one day add up in the same cell.
        cell = round_cents(cell + d.liability);
        latest = &cell;
    }
    // Without an accepted row there is no day to carry the difference, so the grid and its totals
    // stay at zero whatever the return's total is.
    if (latest) {
        double sum = 0.0;
        for (const auto& m : s.months)
            for (double v : m) sum += v;
        const double d = round_cents(total_after - sum);
        if (d != 0) *latest = round_cents(*latest + d);
    }
    // Totals are taken after the difference is placed, so they include it.
    double total = 0.0;
    for (const auto& m : s.months) {
        double month_total = 0.0;
        for (double v : m) month_total += v;
        s.month_totals.push_back(round_cents(month_total));
        total += s.month_totals.back();
    }
    s.total = round_cents(total);
    return s;
}

Result<models::Form941Figures> compute_form_941(db::Database& db, std::int32_t year, std::int32_t quarter) {
    if (auto y = require_tax_year(year, "Year"); !y) return fail(y.error());
    if (auto q = check_quarter(quarter); !q) return fail(q.error());
    // The reads run in one transaction so that payroll, deposits and adjustments describe the same
    // state of the books.
    return db::with_transaction(db, [&]() { return read_form_941(db, year, quarter); });
}

}  // namespace qv::payroll_tax
