// Debit and credit totals of each account over the journal lines of a range
// of dates: the sums every ledger figure stands on (trial balance, balance
// sheet, profit and loss, budget actuals). Runs on the caller's connection
// with the connection lock held by the caller.
#pragma once

#include <cstdint>
#include <optional>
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
};

// Lines dated from `from_date` (absent: no lower bound) through `through_date`,
// inclusive, dates compared as text (the caller checks them). A line whose
// journal entry row is missing counts as dated '' (before every date: always
// without a lower bound, as the plain trial balance counts it); every entry
// counts whatever its posting flags. One row for each account
// (active or retired) that has at least one such line, by account number then
// id; lines of a missing account are left out. An account whose type row is
// missing (no normal balance) fails the whole call.
//
// Reads the derived totals of db/ledger_totals.hpp when the file has them (a
// few ten thousand rows on a ten-year book), else the journal lines; both give
// the same sums.
Result<std::vector<AccountTotals>> account_totals(db::Connection& conn, std::optional<std::string_view> from_date,
                                                  std::string_view through_date);

// The same answer from the journal lines alone (never the derived totals).
Result<std::vector<AccountTotals>> account_totals_from_lines(db::Connection& conn,
                                                             std::optional<std::string_view> from_date,
                                                             std::string_view through_date);

}  // namespace qv::repo
