// The general ledger's opening balances of balance-sheet accounts: every
// line of each account dated before the report's first date. Runs on the
// caller's connection with the connection lock held by the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// One account's lines before a date: the sums of their amounts (not
// rounded; NULL counts as 0) and their number.
struct HistoryTotals {
    double debit_total = 0.0;
    double credit_total = 0.0;
    std::int64_t line_count = 0;
};

// The lines of each of `account_ids` dated strictly before `before` (dates
// compared as text; drafts left out, a line whose entry row is missing
// counted as dated ''), by account id; an account without such lines is
// absent. The counts of account_totals_of over
// AccountTotalsQuery::dated_before(before), and sums that give the same
// whole cents (to_cents): whole years before `before`'s year are read from
// the kept year totals (one row per account and year instead of twelve),
// that year's months and days as that read takes them. The kept parts below
// the cent (a double's noise for whole-cent amounts) are then added in
// another order; an account whose parts add up to a tenth of a cent or more
// (amounts below the cent), or whose sums pass a trillion, is read as that
// read does it, so its sums are the same to the bit. So is every account when
// the file has no kept totals or holds a value they do not take (cents that
// are not a whole number).
Result<std::unordered_map<std::int64_t, HistoryTotals>> general_ledger_history_before(
    db::Connection& conn, std::string_view before, std::span<const std::int64_t> account_ids);

// How many lines the kept year totals count for each of `account_ids`, of
// every date (a route's cost, never a figure: 0 for an account they do not
// hold); none when the file has no kept totals ready.
Result<std::optional<std::int64_t>> general_ledger_kept_line_count(db::Connection& conn,
                                                                   std::span<const std::int64_t> account_ids);

}  // namespace qv::repo
