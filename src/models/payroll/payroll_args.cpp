/*
 * Maps the payroll commands' enums and argument records to and from JSON. Enums pair each value
 * with its text; records pair keys with members, and a nested record such as the input of
 * PayrollItemArgs is handled by its own mapping. A field marked defaulted may be missing, and the
 * money option goes on dollar amounts but not on hours, rates or ids. Nothing here looks at
 * whether an id, date or amount makes sense.
 */
#include "models/payroll/payroll_args.hpp"

#include "json/record.hpp"
#include "models/payroll/payroll_enums.hpp"

namespace qv::models {

// Values are listed in the order the enum declares them, so keep both lists in step when adding
// one: unknown-value messages name the texts in this order.
QV_JSON_ENUM(EmploymentType, {Self::FullTime, "full_time"}, {Self::PartTime, "part_time"},
             {Self::Contractor, "contractor"});
QV_JSON_ENUM(PayType, {Self::Salary, "salary"}, {Self::Hourly, "hourly"});
QV_JSON_ENUM(PayFrequency, {Self::Weekly, "weekly"}, {Self::Biweekly, "biweekly"},
             {Self::Semimonthly, "semimonthly"}, {Self::Monthly, "monthly"});
QV_JSON_ENUM(FilingStatus, {Self::Single, "single"}, {Self::MarriedFilingJointly, "married_filing_jointly"},
             {Self::MarriedFilingSeparately, "married_filing_separately"},
             {Self::HeadOfHousehold, "head_of_household"});

// The name is given by hand because the C++ type is called something else; renaming the struct
// leaves the error messages as they are.
QV_JSON_RECORD_NAMED(EmployeeIdArgs, "EmployeeArgs", field("employee_id", &Self::employee_id));
QV_JSON_RECORD(YearArgs, field("year", &Self::year));
QV_JSON_RECORD(W2CopiesArgs, field("year", &Self::year), field("employee_id", &Self::employee_id, defaulted));
QV_JSON_RECORD(FilingArgs, field("filing_id", &Self::filing_id));
QV_JSON_RECORD(DirectDepositRequest, field("pay_run_id", &Self::pay_run_id),
               field("bank_account_id", &Self::bank_account_id), field("employee_ids", &Self::employee_ids),
               field("effective_date", &Self::effective_date));
QV_JSON_RECORD(FileIdArgs, field("file_id", &Self::file_id));
// The request comes first and file_name last, so the defaulted field stays at the end, where an
// array may stop short of it.
QV_JSON_RECORD(DepositFileArgs, field("request", &Self::request), field("file_name", &Self::file_name, defaulted));
QV_JSON_RECORD(PayrollItemSplit, field("class_id", &Self::class_id), field("account_id", &Self::account_id),
               field("hours", &Self::hours));
// With splits left out the list is empty, which lets the command that only reads splits send just
// the payroll item id.
QV_JSON_RECORD(SplitArgs, field("payroll_item_id", &Self::payroll_item_id),
               field("splits", &Self::splits, defaulted));
QV_JSON_RECORD(VoidPaycheckArgs, field("pay_run_id", &Self::pay_run_id), field("employee_id", &Self::employee_id),
               field("reason", &Self::reason));
// Everything after base_rate is defaulted, so an allocation without fringes needs five values:
// project, description, state, hours and base rate. Each fringe is a rate followed by its as_cash
// flag; keep the pairs in this order for array input.
QV_JSON_RECORD(WageAllocationInput, field("project_id", &Self::project_id),
               field("description", &Self::description), field("work_state", &Self::work_state),
               field("hours", &Self::hours), field("base_rate", &Self::base_rate),
               field("health_welfare_rate", &Self::health_welfare_rate, defaulted),
               field("health_welfare_as_cash", &Self::health_welfare_as_cash, defaulted),
               field("pension_rate", &Self::pension_rate, defaulted),
               field("pension_as_cash", &Self::pension_as_cash, defaulted),
               field("training_rate", &Self::training_rate, defaulted),
               field("training_as_cash", &Self::training_as_cash, defaulted),
               field("other_fringe_rate", &Self::other_fringe_rate, defaulted),
               field("other_fringe_as_cash", &Self::other_fringe_as_cash, defaulted));
// Options combine with a bar: tips is both defaulted and money. Defaulted fields also sit between
// required ones, so an array has to reach work_state, and only supplemental_flat and off_cycle may
// be dropped from its end. A new field placed last and marked defaulted keeps shorter arrays
// readable; one placed in the middle would shift every later position.
QV_JSON_RECORD(PayrollInput, field("regular_hours", &Self::regular_hours),
               field("overtime_hours", &Self::overtime_hours),
               field("double_time_hours", &Self::double_time_hours, defaulted), field("bonus", &Self::bonus, money),
               field("commission", &Self::commission, money), field("tips", &Self::tips, defaulted | money),
               field("cash_tips", &Self::cash_tips, defaulted | money),
               field("reimbursements", &Self::reimbursements, money),
               field("advance_amount", &Self::advance_amount, defaulted | money),
               field("advance_repayment", &Self::advance_repayment, defaulted | money),
               field("ytd_gross_wages", &Self::ytd_gross_wages, money),
               field("ytd_fica_wages", &Self::ytd_fica_wages, defaulted | money),
               field("vacation_hours", &Self::vacation_hours, defaulted),
               field("sick_hours", &Self::sick_hours, defaulted),
               field("wage_allocations", &Self::wage_allocations, defaulted),
               field("work_state", &Self::work_state),
               field("supplemental_flat", &Self::supplemental_flat, defaulted),
               field("off_cycle", &Self::off_cycle, defaulted));
QV_JSON_RECORD(PayrollItemArgs, field("pay_run_id", &Self::pay_run_id), field("employee_id", &Self::employee_id),
               field("input", &Self::input));
// Same two keys as the stub record below, but a separate type, so a field added for one command
// does not change what the other accepts.
QV_JSON_RECORD(RemoveItemArgs, field("pay_run_id", &Self::pay_run_id), field("employee_id", &Self::employee_id));
QV_JSON_RECORD(StubArgs, field("pay_run_id", &Self::pay_run_id), field("employee_id", &Self::employee_id));
QV_JSON_RECORD(RehireArgs, field("employee_id", &Self::employee_id), field("hire_date", &Self::hire_date));
QV_JSON_RECORD(NewHireReportedArgs, field("employee_id", &Self::employee_id),
               field("reported_on", &Self::reported_on));

}  // namespace qv::models
