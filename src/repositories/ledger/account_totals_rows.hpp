// Debit and credit totals of each account over the journal lines of a range
// of dates: the sums every ledger figure stands on (trial balance, balance
// sheet, profit and loss, budget actuals). Runs on the caller's connection
// with the connection lock held by the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// One account's totals. debit_total / credit_total are the sums of the lines'
// amounts, not rounded (round the figures made from them with round_cents);
// NULL amounts count as 0.
struct AccountTotals {
    std::int64_t account_id = 0;
    std::string account_number;
    std::string account_name;
    std::string normal_balance;  // the account type's "debit" or "credit"
    double debit_total = 0.0;
    double credit_total = 0.0;
    std::int64_t line_count = 0;
    // The account's type: its id, name and category ("asset", "liability",
    // "equity", "revenue", "expense"), and the account's system role.
    std::int64_t account_type_id = 0;
    std::string type_name;
    std::string category;
    std::optional<std::string> system_role;
    // With AccountTotalsQuery::by_location: the lines' location (none for
    // lines without one); one row per account and location.
    std::optional<std::int64_t> location_id;
};

// Which lines a totals call counts. Dates compare as text (the caller checks
// them); a line whose entry row is missing counts as dated ''.
struct AccountTotalsQuery {
    std::optional<std::string_view> from_date;  // inclusive lower bound; none: no lower bound
    std::string_view through_date;              // upper bound
    bool before_through = false;                // true: strictly before through_date
    std::optional<std::int64_t> class_id;       // only lines of this class
    bool by_location = false;                   // one row per account and line location
    bool posted_only = false;                   // only entries with is_posted = 1
    bool posted_adjusting_only = false;         // only posted entries with is_adjusting = 1

    // Lines from `from` (none: no lower bound) through `through`, inclusive.
    static AccountTotalsQuery range(std::optional<std::string_view> from, std::string_view through) {
        AccountTotalsQuery q;
        q.from_date = from;
        q.through_date = through;
        return q;
    }
    // Lines from `from` (none: no lower bound) strictly before `before`.
    static AccountTotalsQuery dated_before(std::string_view before,
                                           std::optional<std::string_view> from = std::nullopt) {
        AccountTotalsQuery q = range(from, before);
        q.before_through = true;
        return q;
    }
};

// Lines dated from `from_date` (absent: no lower bound) through `through_date`,
// inclusive, dates compared as text (the caller checks them). A line whose
// journal entry row is missing counts as dated '' (before every date: always
// without a lower bound, as the plain trial balance counts it); a draft's
// lines are left out (db/posted_lines.hpp), as every figure leaves them. One row for each account
// (active or retired) that has at least one such line, by account number then
// id; lines of a missing account are left out. An account whose type row is
// missing (no normal balance) fails the whole call.
//
// Reads the derived totals of db/ledger_totals.hpp when the file has them (a
// few ten thousand rows on a ten-year book; with a first date only the months
// and days of the range), else the journal lines; both give the same sums.
// The derived rows are added up per account as they are read, in the order
// in which a GROUP BY over them adds them, so each sum is the same to the bit.
Result<std::vector<AccountTotals>> account_totals(db::Connection& conn, std::optional<std::string_view> from_date,
                                                  std::string_view through_date);

// The general form: the same rows for the lines `q` selects. Without a class,
// posted or adjusting filter it reads the derived totals (when the file has
// them; by location each sum within a millionth of the lines' sum, to the
// cent for amounts in whole cents); with one it reads the journal lines (a range with a first
// date by location alone, or of posted adjusting entries alone, through read
// indexes that keep the order in which each sum adds its lines, so the sums
// are the same to the last bit). Rows by account number, then id (then
// location, no location first, with by_location).
Result<std::vector<AccountTotals>> account_totals(db::Connection& conn, const AccountTotalsQuery& q);

// account_totals for the accounts `account_ids` alone: the same rows of
// those accounts (each sum the same to the last bit), read from the derived
// totals of those accounts only when the file has them.
Result<std::vector<AccountTotals>> account_totals_of(db::Connection& conn, const AccountTotalsQuery& q,
                                                     std::span<const std::int64_t> account_ids);

// account_totals for each of `queries` (the columns of a comparative
// statement): the same rows call by call, the accounts read once when every
// query can be answered from the derived totals.
Result<std::vector<std::vector<AccountTotals>>> account_totals_each(db::Connection& conn,
                                                                    std::span<const AccountTotalsQuery> queries);

// The same answer from the journal lines alone (never the derived totals).
Result<std::vector<AccountTotals>> account_totals_from_lines(db::Connection& conn,
                                                             std::optional<std::string_view> from_date,
                                                             std::string_view through_date);
Result<std::vector<AccountTotals>> account_totals_from_lines(db::Connection& conn, const AccountTotalsQuery& q);

}  // namespace qv::repo
