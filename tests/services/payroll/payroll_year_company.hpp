// A company file for the payroll year figures: pay runs and paychecks written
// straight into the tables with the figures a test names, so each case shows
// only the amounts it is about.
#pragma once

#include <cstdint>
#include <string>

#include "services/payroll/payroll_company.hpp"

namespace qv::test {

class PayrollYearTest : public PayrollCompanyTest {
protected:
    // `columns`/`values` add more employee columns (each starting with ", ").
    std::int64_t hire(const std::string& first, const std::string& last, const std::string& columns = "",
                      const std::string& values = "") {
        company.exec("INSERT INTO employees (first_name, last_name, pay_rate" + columns + ") VALUES ('" + first +
                     "', '" + last + "', 50000" + values + ")");
        return scalar("SELECT MAX(id) FROM employees");
    }

    // A run paid on `pay_date` in the given status.
    std::int64_t run(const std::string& pay_date, const std::string& status = "processed") {
        company.exec("INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status) "
                     "VALUES ('PR-' || (SELECT COUNT(*) + 1 FROM pay_runs), '" + pay_date + "', '" + pay_date +
                     "', '" + pay_date + "', '" + status + "')");
        return scalar("SELECT MAX(id) FROM pay_runs");
    }

    // A paycheck of `employee` on `run`; `columns`/`values` give its figures
    // (each starting with ", ").
    std::int64_t paycheck(std::int64_t run_id, std::int64_t employee_id, const std::string& columns = "",
                          const std::string& values = "") {
        company.exec("INSERT INTO payroll_items (pay_run_id, employee_id" + columns + ") VALUES (" +
                     std::to_string(run_id) + ", " + std::to_string(employee_id) + values + ")");
        return scalar("SELECT MAX(id) FROM payroll_items");
    }
};

}  // namespace qv::test
