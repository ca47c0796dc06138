/*
 * Turns a failed number or date test into a Validation refusal worded with the caller's label.
 */
#include "services/payroll/payroll_figures.hpp"

#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"
#include "util/text.hpp"

namespace qv::payroll {

Status check_payroll_limit(double value, std::string_view label) {
    if (amount_within_limit(value)) return {};
    return fail(AppError::validation(std::string(label) + " is more than the program can hold"));
}

Status check_payroll_figure(double value, std::string_view label) {
    // The limit goes first because NaN passes the sign test below: `NaN < 0.0` is false.
    if (auto r = check_payroll_limit(value, label); !r) return r;
    if (value < 0.0) return fail(AppError::validation(std::string(label) + " can't be negative"));
    return {};
}

Status check_payroll_figures(std::initializer_list<LabelledFigure> figures) {
    for (const auto& f : figures)
        if (auto r = check_payroll_figure(f.value, f.label); !r) return r;
    return {};
}

Status check_optional_record_date(const std::optional<std::string>& text, std::string_view label) {
    // Blanks are trimmed only to decide whether a date was given; the parser gets the text as it
    // came.
    if (!text || util::trim_blanks(*text).empty()) return {};
    return parse_calendar_date_field(*text, label);
}

}  // namespace qv::payroll
