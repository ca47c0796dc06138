// The tax liability summary (processed payroll of a calendar year by quarter
// and for the whole year) and the figures of the annual federal employer
// return (Forms 944 and 943) worked from the year's sums. Opening balances
// from a previous payroll system are not part of these sums.
#pragma once

#include <cstdint>
#include <string_view>

#include "app_error.hpp"
#include "models/payroll/tax_liability.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// One period of processed runs paid between the two days (inclusive, as
// text): the sums, the state and local lines (services/payroll/
// liability_lines.hpp; payments naming no state count for the company's
// state) and the four derived totals. A failed read fails the call.
Result<models::TaxLiabilityPeriod> summarize_payroll_period(db::Database& db, std::string_view first_day,
                                                            std::string_view last_day, std::string_view label);

// Q1..Q4 ("2026-Q1" ..) and the year ("2026 YTD", its own query), read in one
// transaction so the five periods see one state of the books. Any failed
// read fails the call with the database error (never a year of zeros). A
// year outside the tax tables' years is refused before anything is read
// ("Year must be from 2000 to 2100, ...", util/field_checks), here and in
// compute_form_94x.
Result<models::TaxLiabilitySummary> compute_tax_liability_summary(db::Database& db, std::int32_t year);

// The annual return (quarter 0) from the year's sums: wages less deferrals
// and section 125, the Social Security and Medicare lines, the "federal_941"
// deposits of the year, balance due or overpayment, the company's name, EIN
// and depositor status, and the opening-balance note. A failed read of any
// of these fails the call with its error.
Result<models::Form941Figures> compute_form_94x(db::Database& db, std::int32_t year);

}  // namespace qv::payroll
