// The payroll summary's two queries over the processed pay runs whose pay
// date lies in ?1..?2 (both inclusive). The caller holds the connection
// lock; the first failing row (an employee without a first or last name, a
// pay run without a number) fails the query.
#pragma once

#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/reports/management_reports.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

DbResult<models::PayrollSummaryLine> read_payroll_summary_line(const db::Stmt& st);
DbResult<models::PayrollSummaryPaycheck> read_payroll_paycheck_row(const db::Stmt& st);

// One line per employee, by "first last" in the database's text order.
Result<std::vector<models::PayrollSummaryLine>> select_payroll_summary_lines(db::Connection& c,
                                                                             std::string_view from,
                                                                             std::string_view to);
// One row per paycheck, by pay date, pay run, last name, first name.
Result<std::vector<models::PayrollSummaryPaycheck>> select_payroll_paychecks(db::Connection& c,
                                                                             std::string_view from,
                                                                             std::string_view to);

}  // namespace qv::repo
