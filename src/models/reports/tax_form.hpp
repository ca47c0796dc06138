// The income-tax return mapping: the lines of a return that accounts are
// assigned to, each counting as income or as a deduction (written only).
#pragma once

#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// "income", "deduction": an income line adds to the taxable result, a
// deduction line reduces it.
enum class TaxFormLineKind { Income, Deduction };
QV_JSON_ENUM_DECLARE(TaxFormLineKind);

// One line of a return, in the order the return prints them.
struct TaxFormLine {
    std::string code;   // the line's code on the return, e.g. "1a"; "none" keeps accounts off the return
    std::string label;  // the line's caption
    TaxFormLineKind kind = TaxFormLineKind::Income;
};
QV_JSON_RECORD_DECLARE(TaxFormLine);

// Remote get_tax_summary: the period's account activity summed by the lines
// of one return ("schedule_c", "1120s", "1065", "1120" or "990", the form key
// of the account-to-line mappings). Dates are "%Y-%m-%d" (not checked here);
// an absent basis is taken as "accrual". The array form may leave basis off.
struct TaxSummaryArgs {
    std::string form;                  // required
    std::string start_date;            // required, first day
    std::string end_date;              // required, last day
    std::optional<std::string> basis;  // "accrual" or "cash"
};
QV_JSON_RECORD_DECLARE(TaxSummaryArgs);

}  // namespace qv::models
