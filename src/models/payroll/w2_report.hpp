// The W-2 figures of one tax year: each paid employee's boxes (processed pay
// runs of the year with the previous system's opening balances merged in),
// the employer's identification and the year's totals. Amounts in dollars,
// each box rounded to cents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// A coded amount of box 12 ("D" 401(k), "E" 403(b), "F" SEP, "S" SIMPLE, "W" HSA).
struct W2Box12Item {
    std::string code;
    double amount = 0.0;
};
QV_JSON_RECORD_DECLARE(W2Box12Item);

// A labelled amount of box 14.
struct W2Box14Item {
    std::string label;
    double amount = 0.0;
};
QV_JSON_RECORD_DECLARE(W2Box14Item);

// One state's line of boxes 15 to 17: the paychecks paid for work in that
// state (the paycheck's work state, else the employee's work state, else the
// home state, else the company's), with the opening balances counted in the
// employee's state.
struct W2StateLine {
    std::string state_code;                          // two letters upper-cased; "" when no state is known
    std::optional<std::string> employer_state_id;  // the employer's ID for that state; none when not set
    double state_wages = 0.0;                        // box 16, rounded to cents
    double state_tax = 0.0;                          // box 17, rounded to cents
};
QV_JSON_RECORD_DECLARE(W2StateLine);

// One locality's line of boxes 18 to 20 (employee-withheld local tax only).
struct W2LocalLine {
    std::int64_t local_tax_id = 0;
    std::string locality;  // box 20: the local tax's name
    double local_wages = 0.0;  // box 18, rounded to cents
    double local_tax = 0.0;    // box 19, rounded to cents
    std::optional<std::string> employer_local_id{};  // the employer's ID with the locality; none when not kept
};
QV_JSON_RECORD_DECLARE(W2LocalLine);

struct W2Employee {
    std::int64_t employee_id = 0;
    std::int32_t tax_year = 0;
    std::optional<std::string> employee_ssn;  // full number as stored, else the last four
    std::string employee_first_name;
    std::string employee_last_name;
    std::optional<std::string> employee_address;
    std::optional<std::string> employee_city;
    std::optional<std::string> employee_state;
    std::optional<std::string> employee_zip;
    double box1_wages = 0.0;
    double box2_federal_tax = 0.0;
    double box3_ss_wages = 0.0;  // without tips, at most the year's wage base less tips
    double box4_ss_tax = 0.0;
    double box5_medicare_wages = 0.0;
    double box6_medicare_tax = 0.0;
    double box7_ss_tips = 0.0;
    double box16_state_wages = 0.0;         // all state lines together
    double box17_state_tax = 0.0;           // all state lines together
    std::optional<std::string> state_code;  // the first state line's state, else the employee's state
    std::vector<W2Box12Item> box12;         // at most two
    bool box13_retirement_plan = false;
    std::vector<W2Box14Item> box14;  // at most one
    std::optional<std::string> box15_employer_state_id;  // the first state line's ID
    double box18_local_wages = 0.0;                      // all local lines together
    double box19_local_tax = 0.0;                        // all local lines together
    std::optional<std::string> box20_locality;           // the first local line's name
    std::vector<W2StateLine> state_lines;  // in the order the states were first paid in the year
    std::vector<W2LocalLine> local_lines;  // by locality name
};
QV_JSON_RECORD_DECLARE(W2Employee);

struct W2Report {
    std::int32_t tax_year = 0;
    std::optional<std::string> employer_ein;
    std::optional<std::string> employer_name;
    std::optional<std::string> employer_address;
    std::vector<W2Employee> employees;  // by last name, then first name
    double total_wages = 0.0;           // sums of the rounded boxes 1, 2, 4, 6 and 17
    double total_federal_tax = 0.0;
    double total_ss_tax = 0.0;
    double total_medicare_tax = 0.0;
    double total_state_tax = 0.0;
    // States on some employee's line without the employer's ID for that
    // state, upper-cased, in text order: their lines are printed without one.
    std::vector<std::string> states_without_employer_id;
    // The same of the localities on some employee's lines, by name.
    std::vector<std::string> localities_without_employer_id;
};
QV_JSON_RECORD_DECLARE(W2Report);

}  // namespace qv::models
