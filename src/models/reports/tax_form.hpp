// The income-tax return mapping: the lines of a return that accounts are
// assigned to, each counting as income or as a deduction (written only).
#pragma once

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

}  // namespace qv::models
