// Closing and reopening the books: moving the closed-through date
// (company_settings.period_closed_through, row 1). Each change runs in one
// transaction with its audit row on company_settings record 1, whose old and
// new values are {"period_closed_through":"YYYY-MM-DD"} or
// {"period_closed_through":null}.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::ledger {

// The audit value part: the date between double quotes as stored, or null.
std::string closed_through_json_value(const std::optional<std::string>& date);

// Writes the date (NULL for none) and renews updated_at.
Status store_period_closed_through(db::Database& db, const std::optional<std::string>& date);

// Moves the date forward, or writes the same date again. Refuses a date that
// is not a YYYY-MM-DD calendar date (label "Close-through date") and one
// before the current date: "The books are already closed through {current}.
// To move the close date back to {date}, reopen the period instead — that is
// a deliberate, logged action."
Status close_books_through(db::Database& db, std::string_view date);

// Sets any date (earlier or later) or, with none, clears it so that every
// date is open. A given date must be a calendar date (label "Reopen-through date").
Status reopen_books_through(db::Database& db, const std::optional<std::string>& date);

}  // namespace qv::ledger
