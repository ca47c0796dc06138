// An employee's pay statement for one pay run: one A4 page with the company
// header, "DIRECT DEPOSIT ADVICE" (with the non-negotiable line) when the
// paycheck went into a payroll ACH file, else "PAY STATEMENT", the employee
// and run facts, earnings, taxes and deductions with year-to-date figures,
// net pay and the paid-time-off line. Reads only.
//
// Year to date: the employee's runs of the pay date's calendar year that are
// neither draft nor void, up to and including the pay date, so a processed
// run counts itself and a draft run does not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::documents {

// (account type, last four, effective date) of the newest payroll ACH entry
// of the paycheck; none when it went into no payroll file.
struct PaycheckDeposit {
    std::string account_type;
    std::string last_four;
    std::string effective_date;
};
Result<std::optional<PaycheckDeposit>> find_paycheck_direct_deposit(db::Database& db, std::int64_t payroll_item_id);

// The statement's bytes. No paycheck of the employee on the run: not found
// "No paycheck for that employee in this pay run".
Result<std::vector<std::uint8_t>> build_pay_stub_pdf(db::Database& db, std::int64_t pay_run_id,
                                                     std::int64_t employee_id);

}  // namespace qv::documents
