// The records of printed paychecks: the print request and its answer rows,
// the figures of a paycheck's stub, and the whole-run void argument. Amounts
// are dollars, hours are hours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// Which paychecks of a pay run to print as checks, from which bank account,
// and how to number them. `first_check_number` is the text typed for the
// first blank check (empty when absent; null is refused); `renumber` gives
// paychecks printed before new numbers as well.
struct PrintPaychecksRequest {
    std::int64_t pay_run_id = 0;             // required
    std::int64_t bank_account_id = 0;        // required
    std::string first_check_number;          // defaulted: empty
    std::vector<std::int64_t> employee_ids;  // required, in printing order
    bool renumber = false;                   // defaulted
};
QV_JSON_RECORD_DECLARE(PrintPaychecksRequest);

// Remote render_paychecks_pdf.
struct PaychecksArgs {
    PrintPaychecksRequest request;  // required
};
QV_JSON_RECORD_DECLARE(PaychecksArgs);

// One printed (or reissued) paycheck, in printing order.
struct PrintedPaycheck {
    std::int64_t payroll_item_id = 0;
    std::int64_t employee_id = 0;
    std::string employee_name;  // empty when the paycheck has none
    std::string check_number;
    std::int64_t bank_account_id = 0;
    double amount = 0.0;  // the paycheck's net pay
};
QV_JSON_RECORD_DECLARE(PrintedPaycheck);

// What a print of paychecks answers: the paychecks in printing order, and the
// letters no installed font could draw on them (UTF-8, separated by spaces;
// none when every letter was drawn).
struct PaychecksPrinted {
    std::vector<PrintedPaycheck> checks;
    std::optional<std::string> missing_letters;
};
// JSON: {"checks": [...], "missing_letters": string|null} (written only).
QV_JSON_RECORD_DECLARE(PaychecksPrinted);

// Remote void_pay_run; an absent reason is empty.
struct VoidRunArgs {
    std::int64_t id = 0;  // required
    std::optional<std::string> reason;
};
QV_JSON_RECORD_DECLARE(VoidRunArgs);

// One printed line of a stub: this paycheck and the calendar year to date,
// each rounded to cents; hours only where the line has them.
struct StubLine {
    std::string label;
    std::optional<double> hours;
    double current = 0.0;
    double ytd = 0.0;
};
QV_JSON_RECORD_DECLARE(StubLine);

// The leave a pay run recorded for one employee: vacation accrued and used
// (positive), and both balances after the run.
struct PtoStubSummary {
    double vacation_accrued = 0.0;
    double vacation_used = 0.0;
    double vacation_balance = 0.0;
    double sick_balance = 0.0;
};
QV_JSON_RECORD_DECLARE(PtoStubSummary);

// Everything a paycheck's stub shows. The three lists keep only lines with an
// amount above half a cent in either column; the totals are always there.
struct PaycheckStubFigures {
    StubLine gross;
    StubLine deductions_total;
    StubLine net;
    std::optional<PtoStubSummary> pto;
    std::vector<StubLine> earnings;
    std::vector<StubLine> taxes_and_deductions;
    std::vector<StubLine> adjustments;
};
QV_JSON_RECORD_DECLARE(PaycheckStubFigures);

}  // namespace qv::models
