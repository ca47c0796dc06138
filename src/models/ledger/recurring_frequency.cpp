/*
 * Holds the frequency words twice, in the JSON table and in a switch, and the two must stay the
 * same.
 */
#include "models/ledger/recurring_frequency.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_ENUM(RecurringFrequency, {Self::Weekly, "weekly"}, {Self::Biweekly, "biweekly"}, {Self::Monthly, "monthly"},
             {Self::Quarterly, "quarterly"}, {Self::Yearly, "yearly"});

std::string_view recurring_frequency_word(RecurringFrequency f) {
    switch (f) {
        case RecurringFrequency::Weekly: return "weekly";
        case RecurringFrequency::Biweekly: return "biweekly";
        case RecurringFrequency::Monthly: return "monthly";
        case RecurringFrequency::Quarterly: return "quarterly";
        case RecurringFrequency::Yearly: return "yearly";
    }
    // Reached only by a value outside the five enumerators, for instance one cast from a number.
    return "monthly";
}

}  // namespace qv::models
