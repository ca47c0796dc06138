/*
 * Maps the W-2 report to JSON, from the employer's totals down to each employee's boxes. An
 * employee carries its state and local figures twice: as single box values, and as lines that
 * split them by state and locality. The report also lists the states and localities whose lines
 * lack an employer ID, so those gaps can be seen without walking through the employees.
 */
#include "models/payroll/w2_report.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(W2Box12Item, field("code", &Self::code), field("amount", &Self::amount, money));
QV_JSON_RECORD(W2Box14Item, field("label", &Self::label), field("amount", &Self::amount, money));

// A line without `employer_state_id` is kept, and its state is then named in the report's
// `states_without_employer_id`.
QV_JSON_RECORD(W2StateLine, field("state_code", &Self::state_code),
               field("employer_state_id", &Self::employer_state_id), field("state_wages", &Self::state_wages, money),
               field("state_tax", &Self::state_tax, money));
// `local_tax_id` identifies the tax, whereas `locality` is its display name and the text of box
// 20.
QV_JSON_RECORD(W2LocalLine, field("local_tax_id", &Self::local_tax_id), field("locality", &Self::locality),
               field("local_wages", &Self::local_wages, money), field("local_tax", &Self::local_tax, money),
               field("employer_local_id", &Self::employer_local_id));

// The single state and local boxes sum up the lines. With state wages of 30000 in a first state
// and 20000 in a second, `box16_state_wages` is 50000, yet `state_code` and
// `box15_employer_state_id` describe the first state only. `employee_ssn` may hold just four
// digits, so its length can't be assumed. Both line lists are `defaulted` and may be missing on
// reading.
QV_JSON_RECORD(W2Employee,
               field("employee_id", &Self::employee_id),
               field("tax_year", &Self::tax_year),
               field("employee_ssn", &Self::employee_ssn),
               field("employee_first_name", &Self::employee_first_name),
               field("employee_last_name", &Self::employee_last_name),
               field("employee_address", &Self::employee_address),
               field("employee_city", &Self::employee_city),
               field("employee_state", &Self::employee_state),
               field("employee_zip", &Self::employee_zip),
               field("box1_wages", &Self::box1_wages, money),
               field("box2_federal_tax", &Self::box2_federal_tax, money),
               field("box3_ss_wages", &Self::box3_ss_wages, money),
               field("box4_ss_tax", &Self::box4_ss_tax, money),
               field("box5_medicare_wages", &Self::box5_medicare_wages, money),
               field("box6_medicare_tax", &Self::box6_medicare_tax, money),
               field("box7_ss_tips", &Self::box7_ss_tips, money),
               field("box16_state_wages", &Self::box16_state_wages, money),
               field("box17_state_tax", &Self::box17_state_tax, money),
               field("state_code", &Self::state_code),
               field("box12", &Self::box12),
               field("box13_retirement_plan", &Self::box13_retirement_plan),
               field("box14", &Self::box14),
               field("box15_employer_state_id", &Self::box15_employer_state_id),
               field("box18_local_wages", &Self::box18_local_wages, money),
               field("box19_local_tax", &Self::box19_local_tax, money),
               field("box20_locality", &Self::box20_locality),
               field("state_lines", &Self::state_lines, defaulted),
               field("local_lines", &Self::local_lines, defaulted));

// Totals add boxes that are already rounded, so they agree with the printed forms: two wages of
// 100.004 count as 100.00 each and give 200.00, where rounding the raw sum would give 200.01. Both
// lists of missing IDs are `defaulted`.
QV_JSON_RECORD(W2Report,
               field("tax_year", &Self::tax_year),
               field("employer_ein", &Self::employer_ein),
               field("employer_name", &Self::employer_name),
               field("employer_address", &Self::employer_address),
               field("employees", &Self::employees),
               field("total_wages", &Self::total_wages, money),
               field("total_federal_tax", &Self::total_federal_tax, money),
               field("total_ss_tax", &Self::total_ss_tax, money),
               field("total_medicare_tax", &Self::total_medicare_tax, money),
               field("total_state_tax", &Self::total_state_tax, money),
               field("states_without_employer_id", &Self::states_without_employer_id, defaulted),
               field("localities_without_employer_id", &Self::localities_without_employer_id, defaulted));

}  // namespace qv::models
