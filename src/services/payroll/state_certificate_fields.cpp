/*
 * Checks an employee's state certificate entries and writes them in cleaned form.
 * validate_state_certificate_fields reads the record without changing it and stops at the first
 * broken rule; save_state_withholding_fields does not call it, and clamps or normalises values
 * instead of refusing them. Callers that want bad input refused must therefore validate first.
 * Both go through stored_rate_table, so the rate table that is checked is the text that is stored.
 */
#include "services/payroll/state_certificate_fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "models/payroll/employee.hpp"
#include "repositories/rows/collect.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

std::string_view trim_certificate_blanks(std::string_view s) {
    const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string certificate_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

constexpr std::array<std::string_view, 6> kStateFilingStatuses = {
    "single", "married", "married_filing_jointly", "married_two_incomes", "married_filing_separately",
    "head_of_household",
};
// Stored as fractions, so 2.5% is 0.025; a value of 2.5 matches none of them.
constexpr std::array<double, 8> kArizonaElectedRates = {0.0, 0.005, 0.01, 0.015, 0.02, 0.025, 0.03, 0.035};

// The employee's state for the rate-table rule: work state when present
// (even empty), else home state, trimmed and upper-cased.
std::string certificate_state_code(const models::Employee& e) {
    // An empty work state ends the search: with work state "" and home state "CT" the result is
    // "", and code F is then held to the A to E rule.
    if (e.work_state) return certificate_upper(trim_certificate_blanks(*e.work_state));
    if (e.state) return certificate_upper(trim_certificate_blanks(*e.state));
    return {};
}

// Blank text becomes no value, so a cleared entry skips the letter check and is saved as NULL; " b
// " becomes "B".
std::optional<std::string> stored_rate_table(const std::optional<std::string>& t) {
    if (!t) return std::nullopt;
    std::string v = certificate_upper(trim_certificate_blanks(*t));
    if (v.empty()) return std::nullopt;
    return v;
}

}  // namespace

Status validate_state_certificate_fields(const models::Employee& e) {
    if (e.state_filing_status) {
        // The match is case-sensitive, so "Single" is refused, while text of blanks alone passes
        // as not entered.
        const std::string_view s = trim_certificate_blanks(*e.state_filing_status);
        if (!s.empty() && std::find(kStateFilingStatuses.begin(), kStateFilingStatuses.end(), s) ==
                              kStateFilingStatuses.end())
            return fail(AppError::validation("\"" + std::string(s) + "\" isn't a state filing status."));
    }
    if (e.state_additional_allowances < 0 || e.state_allowances < 0)
        return fail(AppError::validation("State allowances can't be negative."));
    if (e.state_exemption_amount < 0)
        return fail(AppError::validation("The state exemption amount can't be negative."));
    if (auto table = stored_rate_table(e.state_rate_table)) {
        if (certificate_state_code(e) == "CT") {
            // The length test comes first, so the index is valid and a longer text such as "AB" is
            // refused.
            if (table->size() != 1 || std::string_view("ABCDEFN").find((*table)[0]) == std::string_view::npos)
                return fail(AppError::validation(
                    "Connecticut's CT-W4 withholding code is A, B, C, D, E or F (or no CT-W4 on file)."));
        } else if (table->size() != 1 || std::string_view("ABCDE").find((*table)[0]) == std::string_view::npos) {
            return fail(AppError::validation("New Jersey's NJ-W4 rate table is A, B, C, D or E."));
        }
    }
    if (e.state_withholding_rate) {
        const double r = *e.state_withholding_rate;
        bool known = false;
        // The tolerance absorbs rounding from a percentage turned into a fraction, such as 3.5 /
        // 100; the listed rates lie 0.005 apart, so it cannot match two of them.
        for (double a : kArizonaElectedRates) known = known || std::fabs(r - a) < 1e-9;
        if (!known)
            return fail(AppError::validation(
                "Arizona's A-4 rate is one of 0.5%, 1.0%, 1.5%, 2.0%, 2.5%, 3.0% or 3.5% (or 0% with no Arizona "
                "tax expected)."));
    }
    return {};
}

Status save_state_withholding_fields(db::Database& db, std::int64_t employee_id, const models::Employee& e) {
    auto guard = db::lock_connection(db);
    // Validation has no rule for this amount, so a negative one is turned into 0 here. Scaling by
    // 100 rounds to cents: 12.346 becomes 1235 and then 12.35.
    const double reduced = std::round(std::max(e.state_reduced_withholding, 0.0) * 100.0) / 100.0;
    // The parameters are numbered, so the arguments follow the numbers and not the order in the
    // SQL text: the employee id is fifth, ahead of the rate table and the reduced withholding.
    return rows::written(guard->execute(
        "UPDATE employees SET state_additional_allowances = ?1, state_exemption_amount = ?2, "
        "state_withholding_rate = ?3, state_withholding_exempt = ?4, state_rate_table = ?6, "
        "state_reduced_withholding = ?7 WHERE id = ?5",
        std::max(e.state_additional_allowances, 0), std::max(e.state_exemption_amount, 0.0),
        e.state_withholding_rate, e.state_withholding_exempt, employee_id, stored_rate_table(e.state_rate_table),
        reduced));
}

}  // namespace qv::payroll
