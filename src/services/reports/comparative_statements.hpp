// The comparative profit and loss (by month, by quarter, against the prior
// year or the prior period) and the comparative balance sheet (as of a date
// and the same day one to four years earlier).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/reports/comparative_report.hpp"

namespace qv::db {
class Database;
}

namespace qv::reports {

// The same month and day one year earlier; 29 February gives the 28th.
std::string same_day_prior_year(std::string_view date);

// Refusals, in this order: basis exactly "cash" with a class (Validation "A
// class filter works on the accrual basis, where every line carries its
// class."), a start or end that is not a "YYYY-MM-DD" day of the years
// 1..9999 ("{text} is not a date"), a start after the end ("The report
// starts after it ends"), an earlier period before the year 1 ("The earlier
// period would start before the year 1"). `mode` "months" / "quarters" give
// up to 60 columns clipped to the period, "prior_year" / "prior_period" two,
// any other text one. Sections by profit_loss_section: income (every revenue
// account), cogs (type 14), expenses (the other expense accounts),
// other_income (kept, empty); subtotals gross_profit, net_operating_income,
// net_income. On the cash basis each column is compute_profit_loss of its
// dates, on the accrual basis the account totals of its dates (only lines of
// the class when one is given). All columns are read under one hold of the
// connection lock. `basis` is echoed as passed.
Result<models::ComparativeReport> compute_comparative_profit_loss(db::Database& db, std::string_view start_date,
                                                                  std::string_view end_date, std::string_view mode,
                                                                  std::string_view basis,
                                                                  std::optional<std::int64_t> class_id);

// Columns as of the date and the same day 1..4 years earlier (`years_back`
// clamped into 1..4), each the balance sheet of its date (cash when `basis`
// is exactly "cash"), read under one hold of the connection lock. Sections
// assets, liabilities, equity (lines by number, then name; none dropped;
// line totals 0); subtotal liabilities_and_equity.
Result<models::ComparativeReport> compute_comparative_balance_sheet(db::Database& db, std::string_view as_of_date,
                                                                    std::int64_t years_back, std::string_view basis);

// The report's JSON text (keys in the record's order).
std::string serialize_comparative_report(const models::ComparativeReport& report);
inline std::string write_comparative_report_json(const models::ComparativeReport& report) {
    return serialize_comparative_report(report);
}

}  // namespace qv::reports
