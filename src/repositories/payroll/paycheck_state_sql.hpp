// The state a paycheck's wages and state taxes belong to, as one SQL
// expression every reader of per-state figures shares (the W-2 state lines,
// the state lines of the tax liability): the paycheck's own work state, else
// the employee's work state, else the employee's home state, else the
// company's own state, trimmed and upper-cased; "" when none is known. A
// paycheck figured without any state keeps "XX" as its work state: that is no
// state and falls through too. Needs `pi` (payroll_items) and `e` (employees)
// in the query.
#pragma once

#define QV_PAYCHECK_STATE_SQL                                                                      \
    "UPPER(TRIM(COALESCE(NULLIF(NULLIF(UPPER(TRIM(pi.work_state)), ''), 'XX'), "                    \
    "NULLIF(TRIM(e.work_state), ''), NULLIF(TRIM(e.state), ''), "                                    \
    "NULLIF(TRIM((SELECT cs.state FROM company_settings cs WHERE cs.id = 1)), ''), '')))"

// The state an employee's opening balances count in: the employee's work
// state, else the home state, else the company's, in the same form. Needs
// `e` (employees).
#define QV_EMPLOYEE_STATE_SQL                                                             \
    "UPPER(TRIM(COALESCE(NULLIF(TRIM(e.work_state), ''), NULLIF(TRIM(e.state), ''), "     \
    "NULLIF(TRIM((SELECT cs.state FROM company_settings cs WHERE cs.id = 1)), ''), '')))"
