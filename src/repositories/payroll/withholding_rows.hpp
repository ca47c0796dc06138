// The withholdings of processed paychecks of a period that are passed on to
// plans, insurers and agencies. Takes the connection lock for its statement.
#pragma once

#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// Unrounded sums over the paychecks of processed runs paid between the two
// days (inclusive, compared as text).
struct WithholdingSums {
    double retirement_employee = 0.0;
    double retirement_employer = 0.0;
    double health = 0.0;  // health + dental + vision premiums
    double hsa = 0.0;
    double garnishment = 0.0;
    double other = 0.0;  // other deductions + employer fringe cost
};
Result<WithholdingSums> sum_period_withholdings(db::Database& db, std::string_view first_day,
                                                std::string_view last_day);

}  // namespace qv::repo
