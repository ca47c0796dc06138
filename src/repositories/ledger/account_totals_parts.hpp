// What the readers of the derived ledger totals share inside this area: the
// split of a date range into whole months and edge days, the join of summed
// groups to their accounts, and the by-location reading of the totals. Not
// for callers outside repositories/ledger (they use account_totals_rows.hpp),
// but for the general ledger's openings, which fold the same kept rows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "repositories/ledger/account_totals_rows.hpp"

namespace qv::db {
class Connection;
class Stmt;
}
namespace qv::rows {
class RowReader;
}

namespace qv::repo::totals_parts {

// The month and day bounds of a range with a first date (see
// summary_range_bounds): the months counted whole ([months_from,
// months_before)), the first date's days added ([first, from_days_end)),
// the last date's month's days from through_days_start, the first month's
// days taken away ([taken_days_start, first)) and the last month's days
// after the last date taken away (up to through_taken_end; '' for none).
struct SummaryRangeBounds {
    std::string months_from, months_before, from_days_end, through_days_start, taken_days_start, through_taken_end;
};

std::optional<SummaryRangeBounds> summary_range_bounds(std::string_view from, std::string_view through);

// The last date's bounds without a first date: the months before
// months_before counted whole, the days from days_start up to the last date
// added, and those after it up to taken_end taken away ('' for none).
struct SummaryThroughBounds {
    std::string months_before, days_start, taken_end;
};

SummaryThroughBounds summary_through_bounds(std::string_view through);

// An account and a line location (none for lines without one), as a key of
// the groups summed by location.
using TotalsLocationKey = std::pair<std::int64_t, std::optional<std::int64_t>>;
struct TotalsLocationKeyHash {
    std::size_t operator()(const TotalsLocationKey& k) const {
        return std::hash<std::int64_t>()(k.first) * 31 + (k.second ? std::hash<std::int64_t>()(*k.second) + 1 : 0);
    }
};

// One group's sums of kept-totals rows: whole cents and line counts (exact
// integers) and the rests beyond the cents (a double total from 0, in the
// order the rows come).
struct TotalsSummaryGroup {
    std::int64_t debit_cents = 0, credit_cents = 0, line_count = 0;
    double debit_rest = 0.0, credit_rest = 0.0;
};

// Adds a kept-totals row read as (group, debit_cents, debit_rest,
// credit_cents, credit_rest, line_count) to its group. False when a cents or
// count value is not an integer or a sum leaves 64 bits (the group is then
// not to be trusted).
bool add_summary_row(TotalsSummaryGroup& g, const db::Stmt& st);

// One group's figures before its account's columns are joined to it.
struct TotalsGroupFigures {
    std::int64_t account_id = 0;
    std::optional<std::int64_t> location_id;
    double debit_total = 0.0;
    double credit_total = 0.0;
    std::int64_t line_count = 0;
};

// The groups with their accounts' columns, as the totals queries join them:
// a group of a missing account is left out, one of an account whose type row
// is missing fails as that query's row does; by account number, then id,
// then location (none first), as those queries order them (text compared
// byte by byte, as SQLite's BINARY order does).
Result<std::vector<AccountTotals>> totals_with_accounts(db::Connection& conn,
                                                        const std::vector<TotalsGroupFigures>& groups);
// The same for several columns of groups, the accounts read once.
Result<std::vector<std::vector<AccountTotals>>> totals_with_accounts_each(
    db::Connection& conn, const std::vector<std::vector<TotalsGroupFigures>>& columns);

// A totals row's account columns: id, number, name and normal balance (0 ..
// 3), and the type's id, name and category and the system role (from `first`).
void read_account_columns(rows::RowReader& r, AccountTotals& t);
void read_account_type_columns(rows::RowReader& r, AccountTotals& t, int first);

// account_totals by location (no class, posted or adjusting filter) from the
// derived totals, which the caller found ready: each account's lines with a
// location from the located tables, those without one as the account's
// plain sums less its located ones, all in whole cents and rests. The same
// rows as the reading of the lines, each sum equal to it within a
// millionth (to the cent for amounts in whole cents, whose rests are 0).
// None when a stored value is not what the tables hold (a cents sum or a
// location that is no integer, a sum beyond 64 bits): the caller then reads
// the lines.
std::optional<Result<std::vector<AccountTotals>>> location_totals_from_summary(db::Connection& conn,
                                                                               const AccountTotalsQuery& q);

}  // namespace qv::repo::totals_parts
