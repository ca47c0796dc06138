/*
 * Splits a period by comparing date text alone, without calendar arithmetic.
 */
#include "repositories/reports/kept_period.hpp"

#include <algorithm>

namespace qv::repo {

KeptPeriodParts kept_period_parts(std::string_view first, std::string_view last) {
    KeptPeriodParts p;
    if (first.size() < 7 || static_cast<unsigned char>(first[6]) == 0xFF) {
        p.first_days_end = std::string(first);
        p.last_days_start = std::string(first);
        return p;
    }
    std::string raised(first.substr(0, 7));
    // 2024-09 becomes "2024-0:", no real month, yet it still sorts before "2024-10".
    raised[6] = static_cast<char>(static_cast<unsigned char>(raised[6]) + 1);
    const std::string last_month(last.substr(0, std::min<std::size_t>(7, last.size())));
    p.months_from = raised;
    p.months_before = last_month;
    // For 2024-01-05 to 2024-01-20 this is "2024-01", leaving the first part empty; the last part
    // then starts at 2024-01-05.
    p.first_days_end = std::min(raised, last_month);
    p.last_days_start = std::max(last_month, std::string(first));
    return p;
}

}  // namespace qv::repo
