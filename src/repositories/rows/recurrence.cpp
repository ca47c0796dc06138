/*
 * Tests the stored word against four exact spellings; monthly has no test because it is what
 * remains when none match.
 */
#include "repositories/rows/recurrence.hpp"

namespace qv::rows {

models::RecurringFrequency parse_recurrence_frequency(std::string_view text) {
    using F = models::RecurringFrequency;
    if (text == "weekly") return F::Weekly;
    if (text == "biweekly") return F::Biweekly;
    if (text == "quarterly") return F::Quarterly;
    if (text == "yearly") return F::Yearly;
    return F::Monthly;
}

}  // namespace qv::rows
