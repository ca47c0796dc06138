/*
 * Turns the verdict of parse_calendar_date_field into a Status with one fixed message; the
 * optional, time-stamp and period checks all pass their days through check_read_date.
 */
#include "util/read_date.hpp"

#include "util/field_checks.hpp"

namespace qv {

Status check_read_date(std::string_view text, std::string_view label) {
    if (parse_calendar_date_field(text, label)) return {};
    return fail(AppError::validation(std::string(label) + " must be a valid date in YYYY-MM-DD format"));
}

Status check_optional_read_date(const std::optional<std::string>& text, std::string_view label) {
    if (!text) return {};
    return check_read_date(*text, label);
}

Status check_read_moment(std::string_view text, std::string_view label) {
    if (text.size() <= 10) return check_read_date(text, label);
    // Reads two digits at `at` without a bounds check: "23" gives 2 * 10 + 3 = 23, which passes a
    // `most` of 23, while "24" fails.
    auto digits = [&](std::size_t at, int most) {
        const char a = text[at], b = text[at + 1];
        return a >= '0' && a <= '9' && b >= '0' && b <= '9' && (a - '0') * 10 + (b - '0') <= most;
    };
    // The length test must stay first: it stops the chain before an index up to 18 could leave a
    // shorter text.
    const bool time = text.size() == 19 && (text[10] == ' ' || text[10] == 'T') && digits(11, 23) &&
                      text[13] == ':' && digits(14, 59) && text[16] == ':' && digits(17, 59);
    if (time) return check_read_date(text.substr(0, 10), label);
    return fail(AppError::validation(std::string(label) + " must be a valid date in YYYY-MM-DD format"));
}

Status check_read_period(std::string_view start, std::string_view end) {
    // The first failure is returned, so the order is compared only for two well-formed days.
    if (auto r = check_read_date(start, "Start date"); !r) return r;
    if (auto r = check_read_date(end, "End date"); !r) return r;
    return check_read_order(start, end);
}

Status check_read_order(std::string_view start, std::string_view end) {
    return require_dates_in_order(start, end, "The report period");
}

}  // namespace qv
