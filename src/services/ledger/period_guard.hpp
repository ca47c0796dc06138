// The closed-period guard. The books are closed through one date
// (company_settings.period_closed_through, row 1); nothing dated on or before
// it may be posted, changed or removed. Dates are "YYYY-MM-DD" texts compared
// byte by byte (a prefix sorts first), which for such texts is calendar order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::ledger {

// The phrase naming what an entry of `source_type` posts, for the guard's
// message ("an invoice", "a bill payment" ...); "a journal entry" for none and
// for any type not in the table.
std::string_view closed_period_action(const std::optional<std::string>& source_type);

// The closed-through date. No settings row, NULL, an empty text and any
// database failure all give none (the books count as never closed).
std::optional<std::string> load_period_closed_through(db::Database& db);
std::optional<std::string> load_period_closed_through(db::Connection& conn);

// The same date for checks that must fail closed: a database failure is the
// database error instead of none (no row, NULL and an empty text still give
// none).
Result<std::optional<std::string>> read_period_closed_through(db::Connection& conn);

// True when the books are closed and `date` sorts on or before the date.
bool date_is_closed(std::string_view date, const std::optional<std::string>& closed_through);

// The guard: Validation "The books are closed through {closed}, so {action}
// dated {date} is not allowed. The closed period must keep the figures that
// were reported and filed. Post a correcting entry in the current open period
// instead (or reopen the period first, if that is genuinely what you intend)."
// when `date` lies in the closed period. Writes nothing.
Status ensure_open_period(db::Database& db, std::string_view date, std::string_view action);
Status ensure_open_period(db::Connection& conn, std::string_view date, std::string_view action);

}  // namespace qv::ledger
