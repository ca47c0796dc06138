#include "services/payroll_tax/federal_figures.hpp"

#include <array>

namespace qv::payroll_tax {

namespace {

// Oldest first. A new year's figures are one more row.
constexpr std::array<FederalPayrollFigures, 2> kFederalFigures = {{
    {2025, 0.062, 176100.0, 0.0145, 0.009, 200000.0, 0.006, 7000.0},
    {2026, 0.062, 184500.0, 0.0145, 0.009, 200000.0, 0.006, 7000.0},
}};

}  // namespace

const FederalPayrollFigures& federal_payroll_figures(std::int32_t tax_year) {
    const FederalPayrollFigures* in_force = &kFederalFigures.front();
    for (const auto& row : kFederalFigures)
        if (row.year <= tax_year) in_force = &row;
    return *in_force;
}

}  // namespace qv::payroll_tax
