// The stored frequency word of recurring journal entries, invoices and bills.
#pragma once

#include <string_view>

#include "models/ledger/recurring_frequency.hpp"

namespace qv::rows {

// Compares the whole text byte for byte, case included: "weekly", "biweekly",
// "quarterly" and "yearly" give those units; any other text ("monthly", "Monthly",
// "daily", "weekly " and the empty text among them) gives monthly. Never fails.
models::RecurringFrequency parse_recurrence_frequency(std::string_view text);

}  // namespace qv::rows
