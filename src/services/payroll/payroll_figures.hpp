// The boundary checks of the figures payroll takes from a form or a command:
// hours, rates, amounts and percentages named by their label, and the dates
// of a record. The size bound is the one amount limit (util/amount_limit.hpp)
// also for hours, so that no later product or sum leaves the range where a
// cent is exact and a stored figure is never NULL or infinite.
//
//   if (auto r = check_payroll_figure(in.regular_hours, "Regular hours"); !r) return r;
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::payroll {

// Validation "{label} is more than the program can hold" for a value outside
// the amount limit (NaN and infinities included).
Status check_payroll_limit(double value, std::string_view label);

// check_payroll_limit, then Validation "{label} can't be negative" below 0.
Status check_payroll_figure(double value, std::string_view label);

// A figure and its label, for checking a record's figures in one loop.
struct LabelledFigure {
    double value;
    std::string_view label;
};
// check_payroll_figure for each in order; the first refusal answers.
Status check_payroll_figures(std::initializer_list<LabelledFigure> figures);

// Absent or blank passes (no date); any other text must be a real day
// written "YYYY-MM-DD" (parse_calendar_date_field with the label).
Status check_optional_record_date(const std::optional<std::string>& text, std::string_view label);

}  // namespace qv::payroll
