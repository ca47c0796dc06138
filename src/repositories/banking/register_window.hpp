// Where one page of a bank account's register lies in the account's history,
// found from the ledger's per-account month and day totals
// (db/ledger_totals.hpp) instead of from the lines themselves, so that a page
// costs the same whatever the account's age.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/db_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// Positions count the account's journal lines in register order (entry date,
// then entry id, then line id), 0 being the oldest line.
struct RegisterWindow {
    std::int64_t line_count = 0;  // every line on the account
    std::int64_t take = 0;        // lines in the page; 0 when the offset is past the oldest line
    std::string first_day;        // entry date of the page's oldest line
    std::string last_day;         // entry date of the page's newest line
    std::int64_t skip = 0;        // lines dated first_day that come before the page
    // Debit minus credit of every line dated before first_day: the whole cents
    // exactly, and the sum of what the amounts have beyond their cents.
    std::int64_t opening_cents = 0;
    double opening_rest = 0.0;
    // Lines of every account in the months from first_day's to last_day's:
    // what reading the page's days entry by entry costs, to weigh against
    // reading the account's own lines (line_count).
    std::int64_t company_lines_in_span = 0;
};

// The page of at most `limit` lines (0 or below: no bound) whose newest line
// is `offset` lines (negative counts as 0) before the account's newest.
// None when the totals can't answer for the account's lines (not built in
// this file, or lines counted under the day '' of a missing entry row): the
// caller then reads the lines. Reads the totals only, under the caller's lock.
DbResult<std::optional<RegisterWindow>> locate_register_window(db::Connection& conn, std::int64_t ledger_account_id,
                                                                   std::int64_t limit, std::int64_t offset);

// Debit minus credit of the account's lines dated before `day` ("YYYY-MM-DD"),
// as whole cents and what the amounts have beyond them, from the month and
// day totals. None when the totals can't answer (as above).
struct RegisterOpening {
    std::int64_t cents = 0;
    double rest = 0.0;
};
DbResult<std::optional<RegisterOpening>> register_opening_before(db::Connection& conn, std::int64_t ledger_account_id,
                                                                 const std::string& day);

// register_opening_before of each of `days` (in the same order; each
// "YYYY-MM-DD"), reading the account's month totals once and the day totals
// of each month the days fall in once. None when the totals can't answer.
DbResult<std::optional<std::vector<RegisterOpening>>> register_openings_before(db::Connection& conn,
                                                                               std::int64_t ledger_account_id,
                                                                               const std::vector<std::string>& days);

// The number of the account's journal lines on the books (drafts' left out),
// from the month totals when they can answer (a few rows), else counted from
// the account's index.
DbResult<std::int64_t> register_line_count(db::Connection& conn, std::int64_t ledger_account_id);

// Every line of the account's register, and the debits and credits of those
// whose entry no reversal names (not voided), as the ledger's totals keep
// them (whole cents, and the rests beside them): the month totals less the
// voided entries' lines (few, found through the reversals' index). None when
// the totals can't answer.
struct RegisterLineSums {
    std::int64_t lines = 0;
    std::int64_t debit_cents = 0;
    double debit_rest = 0.0;
    std::int64_t credit_cents = 0;
    double credit_rest = 0.0;
};
DbResult<std::optional<RegisterLineSums>> register_line_sums(db::Connection& conn, std::int64_t ledger_account_id);

}  // namespace qv::repo
