#include "models/ledger/recurring_frequency.hpp"

namespace qv::models {

std::string_view recurring_frequency_word(RecurringFrequency f) {
    switch (f) {
        case RecurringFrequency::Weekly: return "weekly";
        case RecurringFrequency::Biweekly: return "biweekly";
        case RecurringFrequency::Monthly: return "monthly";
        case RecurringFrequency::Quarterly: return "quarterly";
        case RecurringFrequency::Yearly: return "yearly";
    }
    return "monthly";
}

}  // namespace qv::models
