// Argument records of the LAN host's payroll commands that carry ids, a year
// or a small request of their own. Reading checks only JSON types; ids that
// name no row and dates that do not parse are the services' to refuse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/payroll/paycheck.hpp"

namespace qv::models {

// One employee by id (get_employee_local_taxes, get_garnishments,
// get_employee_projects). Its messages name it "struct EmployeeArgs"; the
// payroll update record of that name (employee and row version) is another.
struct EmployeeIdArgs {
    std::int64_t employee_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(EmployeeIdArgs);

// The W-2 copies of a year (render_w2_pdf): every employee's, or with
// `employee_id` that employee's alone.
struct W2CopiesArgs {
    std::int32_t year = 0;                    // required
    std::optional<std::int64_t> employee_id;  // defaulted to none: every employee
};
QV_JSON_RECORD_DECLARE(W2CopiesArgs);

// A calendar or tax year (Forms 940 and 944/943, W-2 and 1099 documents, the
// liability summary); outside the 32-bit range is refused.
struct YearArgs {
    std::int32_t year = 0;  // required
};
QV_JSON_RECORD_DECLARE(YearArgs);

// mark_filing_submitted.
struct FilingArgs {
    std::int64_t filing_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(FilingArgs);

// A direct-deposit (ACH) file of one pay run.
struct DirectDepositRequest {
    std::int64_t pay_run_id = 0;             // required
    std::int64_t bank_account_id = 0;        // required: the company account the file draws on
    std::vector<std::int64_t> employee_ids;  // required; may be empty
    std::string effective_date;              // required, "%Y-%m-%d" (checked by the service)
};
QV_JSON_RECORD_DECLARE(DirectDepositRequest);

// delete_direct_deposit_file: one generated direct-deposit file.
struct FileIdArgs {
    std::int64_t file_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(FileIdArgs);

// render_direct_deposit_file.
struct DepositFileArgs {
    DirectDepositRequest request;          // required
    std::optional<std::string> file_name;  // defaulted to none: an array of the request alone is complete
};
QV_JSON_RECORD_DECLARE(DepositFileArgs);

// One class and account share of a paycheck's hours.
struct PayrollItemSplit {
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> account_id;
    double hours = 0;  // required
};
QV_JSON_RECORD_DECLARE(PayrollItemSplit);

// get_payroll_item_splits, save_payroll_item_splits.
struct SplitArgs {
    std::int64_t payroll_item_id = 0;     // required
    std::vector<PayrollItemSplit> splits;  // defaulted: none
};
QV_JSON_RECORD_DECLARE(SplitArgs);

// void_paycheck.
struct VoidPaycheckArgs {
    std::int64_t pay_run_id = 0;        // required
    std::int64_t employee_id = 0;       // required
    std::optional<std::string> reason;
};
QV_JSON_RECORD_DECLARE(VoidPaycheckArgs);

// remove_payroll_item: one employee's paycheck of a pay run.
struct RemoveItemArgs {
    std::int64_t pay_run_id = 0;   // required
    std::int64_t employee_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(RemoveItemArgs);

// render_pay_stub_pdf: one employee's paycheck of a pay run.
struct StubArgs {
    std::int64_t pay_run_id = 0;   // required
    std::int64_t employee_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(StubArgs);

// rehire_employee.
struct RehireArgs {
    std::int64_t employee_id = 0;  // required
    std::string hire_date;         // required
};
QV_JSON_RECORD_DECLARE(RehireArgs);

// mark_new_hire_reported.
struct NewHireReportedArgs {
    std::int64_t employee_id = 0;            // required
    std::optional<std::string> reported_on;  // none: the mark is cleared
};
QV_JSON_RECORD_DECLARE(NewHireReportedArgs);

// update_payroll_item: one employee's paycheck inputs of a pay run.
struct PayrollItemArgs {
    std::int64_t pay_run_id = 0;   // required
    std::int64_t employee_id = 0;  // required
    PayrollInput input;            // required
};
QV_JSON_RECORD_DECLARE(PayrollItemArgs);

}  // namespace qv::models
