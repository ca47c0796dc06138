// The figures of the employer's annual federal unemployment return (Form
// 940) from the processed payroll of the year, worked as the form works
// them: the taxable wages (line 7) are each employee's wages up to the year's
// FUTA wage base, the tax (line 8) is line 7 at the year's FUTA rate, and the
// quarters' liabilities add up to it. Reads only. Dollars.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/payroll_tax/tax_returns.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// Read in one transaction; a failed read of any figure (the summary, the
// settings, the exempt payments, the wages, the deposits, the opening-balance
// count)
// fails the call with its error. A year outside the tax tables' years is
// refused first ("Year must be from 2000 to 2100, ...", util/field_checks).
Result<models::Form940Figures> compute_form_940(db::Database& db, std::int32_t year);

}  // namespace qv::payroll_tax
