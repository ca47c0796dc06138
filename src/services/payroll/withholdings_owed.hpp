// What is still owed of the money withheld from processed paychecks for
// retirement plans, insurance, HSAs, garnishments and other deductions, after
// the payments recorded for each kind.
#pragma once

#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/withholdings.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// The kinds in a fixed order, leaving out those with neither a total nor a
// payment of half a cent. Withheld and employer from processed runs paid in
// the period; paid from the payments of that kind whose period end (or
// payment date without one) lies in it. Both days inclusive, compared as text,
// so each must be a real day written "YYYY-MM-DD" ("Start date must be a valid
// date in YYYY-MM-DD format", util/read_date; then "End date ..."), and an end
// before the start is refused ("The period ends before it starts"). One read
// transaction; any failed read fails the call.
Result<std::vector<models::WithholdingOwedRow>> withholdings_owed(db::Database& db, std::string_view start_date,
                                                                  std::string_view end_date);

}  // namespace qv::payroll
