// The repeat unit of every recurring document (journal entries, invoices,
// bills). Written to JSON and stored as "weekly", "biweekly", "monthly",
// "quarterly" or "yearly"; a recurring record read without one repeats monthly.
#pragma once

#include <cstdint>
#include <string_view>

#include "json/declare.hpp"

namespace qv::models {

enum class RecurringFrequency : std::uint8_t { Weekly, Biweekly, Monthly, Quarterly, Yearly };
QV_JSON_ENUM_DECLARE(RecurringFrequency);

// The stored and JSON word of a frequency.
std::string_view recurring_frequency_word(RecurringFrequency f);

}  // namespace qv::models
