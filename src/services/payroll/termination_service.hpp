// An employee's leaving and returning: the plan of a final paycheck, the
// termination (with an optional draft off-cycle run already carrying the
// planned hours), the rehire, and the move of a contractor set up by mistake
// to a 1099 vendor. Each write runs in one transaction (joining a caller's):
// a failure at any step leaves the employee, the runs and the vendors as they
// were.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app_error.hpp"
#include "models/payroll/employment_lifecycle.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/payroll_requests.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// A real day written exactly "YYYY-MM-DD" (zero-padded, as stored dates are
// compared as text); else validation "Enter the {label} as YYYY-MM-DD.".
Status require_date(std::string_view text, std::string_view label);

// Read only. The period after the latest processed regular run that paid the
// employee (else from the hire date, else the termination date alone) up to
// the termination date; its hours from the weekdays (8 each) for salaried
// staff or from tracked time split by the employee's overtime rule for hourly
// staff; the hourly rate (salary / 2080); the vacation balance that may be
// paid out. An unknown id: the employee's not-found error.
Result<models::FinalPayPlan> plan_final_pay(db::Database& db, std::int64_t employee_id,
                                            std::string_view termination_date);

// Checks the termination date, plans, checks a given final pay date (an empty
// text is a bad date, not an absent one), then in one transaction: the
// employee inactive with the date, the audit row (the reason, trimmed, lives
// only there), and with a final pay date the draft off-cycle run for this
// employee over the planned period with its paycheck recomputed from the
// planned hours (and the vacation balance when asked). None without a final
// pay date, else the run as loaded.
Result<std::optional<models::PayRun>> terminate_employee(db::Database& db, const models::TerminationRequest& request);

// Active again with the new hire date and no termination date; the new-hire
// mark is removed so the person is reported again. An unknown id: not found
// "That employee no longer exists.". No audit row.
Status rehire_employee(db::Database& db, std::int64_t employee_id, std::string_view hire_date);

// A contractor becomes an active 1099-eligible vendor (tax id type "ssn", the
// employee's contact and address, a dated note asking for a W-9) and the
// employee record goes inactive, in one transaction with the vendor's audit
// row. Anyone but a contractor
// is refused. The new vendor's id.
Result<std::int64_t> move_contractor_to_vendors(db::Database& db, std::int64_t employee_id);

}  // namespace qv::payroll
