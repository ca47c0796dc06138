/*
 * Annualises one paycheck's wages, runs the yearly amount through a bracket table and divides the
 * tax back to one pay period. The table is chosen by tax year, then by filing status. Each bracket
 * carries the tax already due at its threshold, so only the income above that threshold is
 * multiplied by a rate.
 */
#include "services/payroll_tax/federal_withholding.hpp"

#include <algorithm>
#include <array>

#include "services/payroll/state_withholding.hpp"
#include "util/money.hpp"

namespace qv::payroll_tax {

namespace {

// Threshold and base tax of one bracket (annual dollars).
struct FederalBracket {
    double threshold;
    double base;
};

struct FederalSchedule {
    std::array<FederalBracket, 7> brackets;
    double standard_deduction;
};

// Read with the same index as a schedule's brackets: rate i applies to income above threshold i,
// in both years' tables.
constexpr std::array<double, 7> kFederalRates = {0.10, 0.12, 0.22, 0.24, 0.32, 0.35, 0.37};

// 2025: single, married filing jointly, head of household.
constexpr std::array<FederalSchedule, 3> kFederal2025 = {{
    {{{{0, 0}, {11925, 1192.5}, {48475, 5578.5}, {103350, 17651}, {197300, 40199}, {250525, 57231},
       {626350, 188769.75}}},
     15000},
    {{{{0, 0}, {23850, 2385}, {96950, 11157}, {206700, 35302}, {394600, 80398}, {501050, 114462},
       {751600, 202154.5}}},
     30000},
    {{{{0, 0}, {17000, 1700}, {64850, 7442}, {103350, 15912}, {197300, 38460}, {250500, 55484},
       {626350, 187031.5}}},
     22500},
}};

// Each base is the one before it plus that bracket's width at its rate: for single, 1240 + (50400
// - 12400) * 0.12 = 5800. Changing a threshold or a rate therefore changes the later bases too.
constexpr std::array<FederalSchedule, 3> kFederal2026 = {{
    {{{{0, 0}, {12400, 1240}, {50400, 5800}, {105700, 17966}, {201775, 41024}, {256225, 58448},
       {640600, 192979.25}}},
     16100},
    {{{{0, 0}, {24800, 2480}, {100800, 11600}, {211400, 35932}, {403550, 82048}, {512450, 116896},
       {768700, 206583.5}}},
     32200},
    {{{{0, 0}, {17700, 1770}, {67450, 7740}, {105700, 16155}, {201750, 39207}, {256200, 56631},
       {640600, 191171}}},
     24150},
}};

// The position must match the row order inside the yearly tables.
std::size_t federal_schedule_index(models::FilingStatus s) {
    switch (s) {
        case models::FilingStatus::MarriedFilingJointly: return 1;
        case models::FilingStatus::HeadOfHousehold: return 2;
        case models::FilingStatus::Single:
        case models::FilingStatus::MarriedFilingSeparately: break;
    }
    return 0;
}

}  // namespace

double federal_income_tax_withholding(models::PayFrequency frequency, const FederalW4& w4, std::int32_t tax_year,
                                      double taxable_wages) {
    const auto& set = tax_year <= 2025 ? kFederal2025 : kFederal2026;
    const FederalSchedule& schedule = set[federal_schedule_index(w4.filing_status)];
    const double scale = w4.multiple_jobs ? 0.5 : 1.0;
    const int periods = payroll::pay_periods_per_year(frequency);

    const double income = std::max(
        w4.other_income + taxable_wages * periods - schedule.standard_deduction * scale - w4.deductions, 0.0);
    double annual_tax = 0.0;
    if (income > 0.0) {
        // The bracket whose threshold is below the income; income exactly on a
        // threshold stays in the lower bracket (the same amount either way).
        std::size_t i = 0;
        while (i + 1 < schedule.brackets.size() && schedule.brackets[i + 1].threshold * scale < income) ++i;
        const FederalBracket& b = schedule.brackets[i];
        // For 2025, single, 2000 of wages over 26 periods: 52000 - 15000 = 37000 of income,
        // bracket 1, so 25075 * 0.12 + 1192.50 = 4201.50 a year, or 161.60 a paycheck.
        annual_tax = (income - b.threshold * scale) * kFederalRates[i] + b.base * scale;
    }
    // The credit can bring the annual tax down to zero but not below, so it never eats into the
    // extra withholding, which is already per paycheck and is added after the division.
    return round_cents(w4.extra_withholding + std::max(annual_tax - w4.dependent_credit, 0.0) / periods);
}

}  // namespace qv::payroll_tax
