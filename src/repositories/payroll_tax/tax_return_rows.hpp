// The payroll queries behind the federal employer returns (Forms 941 and
// 940) beyond the liability summary's sums, and the statements of the
// hand-entered Form 941 adjustments. Processed pay runs only; days compared
// as text, both ends included. Each takes the connection lock for its
// statement and joins a caller's transaction; failures are the database error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/payroll_form_pieces.hpp"
#include "models/payroll_tax/tax_returns.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// Federal income tax plus both shares of Social Security and Medicare of the
// paychecks paid between the days (unrounded).
Result<double> sum_941_liability(db::Database& db, std::string_view first_day, std::string_view last_day);

// The same sum by pay date, earliest first.
Result<std::vector<models::LiabilityDay>> list_941_liability_days(db::Database& db, std::string_view first_day,
                                                                  std::string_view last_day);

// The latest `as_of` of opening balances from a previous payroll system
// between the days; none without.
Result<std::optional<std::string>> latest_prior_payroll_as_of(db::Database& db, std::string_view first_day,
                                                              std::string_view last_day);

// The payments of a year (first four characters of the pay date) exempt from
// FUTA: pre-tax health premiums (when the employee's health insurance is
// pre-tax) plus HSA of employees who are not FUTA-exempt, and the gross pay
// of FUTA-exempt employees. Unrounded.
struct FutaExemptSums {
    double fringe_benefits = 0.0;
    double exempt_employees = 0.0;
};
Result<FutaExemptSums> sum_futa_exempt_payments(db::Database& db, std::int32_t year);

// One employee's FUTA wages (gross pay less the fringe benefits above) of a
// quarter 1..4 of the year, employees who are not FUTA-exempt only; quarter 0
// is the FICA wages of the year's opening balances from a previous system,
// which use up the wage base first. Unrounded; by employee, then quarter.
struct FutaWagesRow {
    std::int64_t employee_id = 0;
    std::int32_t quarter = 0;
    double wages = 0.0;
};
Result<std::vector<FutaWagesRow>> list_futa_wages_by_quarter(db::Database& db, std::int32_t year);

// The stored adjustments of a year and quarter; none without a row.
Result<std::optional<models::Form941Adjustments>> find_941_adjustments(db::Database& db, std::int32_t year,
                                                                       std::int32_t quarter);
// Inserts the row or replaces its three values.
Status upsert_941_adjustments(db::Database& db, std::int32_t year, std::int32_t quarter,
                              const models::Form941Adjustments& adjustments);
// Deletes the row; none is no error.
Status delete_941_adjustments(db::Database& db, std::int32_t year, std::int32_t quarter);

}  // namespace qv::repo
