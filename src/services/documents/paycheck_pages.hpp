// The printed pages of paychecks: one US Letter page per paycheck with the
// check face at the top and two identical pay-statement stubs below it (the
// employee's and the employer's), all moved together by the check alignment
// shift. Reads only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/paycheck.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "models/settings/company_settings.hpp"

namespace qv::db {
class Database;
}

namespace qv::documents {

// One page per employee id, in the order given (no ids: one empty page).
// Failures: the run's not found, not found "One of the chosen employees
// isn't paid on this pay run.", business rule "A paycheck must be numbered
// before it's printed.", the employee's or the stub figures' errors.
Result<std::vector<std::uint8_t>> build_paycheck_pages(db::Database& db, std::int64_t pay_run_id,
                                                       const std::vector<std::int64_t>& employee_ids);

// What every page of one run's print shares, read once for the print.
struct PaycheckPrintRun {
    models::PayRun run;
    models::CompanySettings company;
    std::pair<float, float> offset;
    bool labels = false;
};
Result<PaycheckPrintRun> load_paycheck_print_run(db::Database& db, std::int64_t pay_run_id);

// What one page prints, read for one employee of the run (the refusals of
// build_paycheck_pages for that employee).
struct PaycheckPage {
    const models::PayrollItem* item = nullptr;  // into PaycheckPrintRun::run
    std::string payee;
    std::string address;
    models::PaycheckStubFigures figures;
};
Result<PaycheckPage> load_paycheck_page(db::Database& db, const PaycheckPrintRun& run, std::int64_t employee_id);

// The document of the given pages, in order (none: one empty page); the same
// bytes as build_paycheck_pages for their employees. Fails as the writer does.
Result<std::vector<std::uint8_t>> render_paycheck_pages(const PaycheckPrintRun& run, const std::vector<const PaycheckPage*>& pages);

}  // namespace qv::documents
