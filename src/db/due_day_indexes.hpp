// The invoice indexes keyed by one due day: five of the standing's speed
// indexes (by date, by id with the overdue rule's columns, by customer, by
// balance and by due day) are keyed by the status each invoice reads as on
// the day the index was made for (its "day", the date in its key): 'overdue' where it
// is open, owes something and fell due before that day, or keeps the mark
// (a late fee's); else its standing. So a page of an open status walks
// those keyed by it, and the overdue page those keyed overdue, in one walk
// in the page's order, and neither passes over the invoices on the other
// side of the day (in old books nearly all open invoices are fallen due, in
// books kept up to date nearly none). Each invoice keeps one entry in each,
// as in the whole indexes they replace, so a save writes no more.
//
// The overdue marks never change a key (a mark changes neither the standing,
// the due day nor the balance). A new day makes them again for it
// (refresh_next_due_day_index, one at a time); until then a page keyed by an
// earlier day finds the few invoices fallen due since apart, and one keyed by
// a later day (the clock set back) walks the overdue key as well. A file
// whose index holds no key (made by an earlier build) reads the same,
// slower, until the marks' steps make it again.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {

class Connection;

inline constexpr std::string_view kKeyedDatedIndex = "qv_perf_invoices_standing_dated";
inline constexpr std::string_view kKeyedRuleIndex = "qv_perf_invoices_standing_rule";
inline constexpr std::string_view kKeyedCustomerIndex = "qv_perf_invoices_standing_customer_due";
inline constexpr std::string_view kKeyedBalanceIndex = "qv_perf_invoices_standing_balance";
inline constexpr std::string_view kKeyedDueIndex = "qv_perf_invoices_standing_due";

// The key of the indexes made for `day` over invoices prefixed `col` ("i."
// or ""): 'overdue' where the invoice keeps the mark or is open, owing and
// fell due before that day, else its standing; in the very words a
// statement must hold for the planner to walk one of them by it; `day` must be one due_day_index_day gave.
std::string day_key_sql(std::string_view col, std::string_view day);

// The day ("YYYY-MM-DD") the index `name` (one of the above) was made for;
// none when it is missing, of another shape, or the schema can't be read.
// Remembered on the connection while the schema stays as it was.
std::optional<std::string> due_day_index_day(Connection& conn, std::string_view name);

// The day each of them was made for (none: missing, or of another shape).
struct DueDayIndexDays {
    std::array<std::optional<std::string>, 5> days;  // in the order of the names above
    // The day of the index `name`; none for one not keyed by a day.
    std::optional<std::string> of(std::string_view name) const;
};

// Their days, read from the schema once while it stays as it was (a page
// asks the schema's version once).
DueDayIndexDays due_day_index_days(Connection& conn);

// The day every one of them was made for, when all are there and agree.
std::optional<std::string> due_day_indexes_day(Connection& conn);

// Makes the first of them (in the order above) not made for `today`
// ("YYYY-MM-DD"), or made for it with other columns by an earlier build,
// again for it, in one transaction (inside the caller's when one is open),
// so that it is made whole or left as it was; a making reads
// every invoice once. Gives how many are still not made for `today` after
// it. A `today` that is no civil date changes nothing and fails.
Result<int> refresh_next_due_day_index(Connection& conn, std::string_view today);

// Makes each of them not made for `today` again, one after another. False
// when one is still not made for it after the call (the failure, a
// read-only or busy file, written to standard error).
bool refresh_due_day_indexes(Connection& conn, std::string_view today);

// Every one of their names: a bulk write run drops them as it holds back
// the other speed indexes (db/held_indexes.hpp), and the next refresh makes
// them again.
std::span<const std::string_view> due_day_index_names();

// Makes only those missing, for `today` (at open: books that have them for
// an earlier day are made again by the next refresh, off the open's path).
void create_missing_due_day_indexes(Connection& conn, std::string_view today);

}  // namespace qv::db
