// The general ledger report: account by account, every journal line of a
// range of dates with the opening balance, a running balance after each line
// and the closing balance, in the account's normal-balance sign; whole or
// one page of its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "app_error.hpp"
#include "models/reports/general_ledger.hpp"

namespace qv::db {
class Database;
}

namespace qv::reports {

// What one call asks for. Dates compare as text (the command checks them).
struct GeneralLedgerQuery {
    std::string_view start_date;
    std::string_view end_date;
    std::optional<std::int64_t> account_id;  // none: every account
    bool collapse_reversals = false;
};

// Every account (or the one asked for) with lines dated from start through
// end, by account number. Opening balance: all lines before the start, for
// revenue and expense accounts only those from the start of the fiscal year
// that holds the start date. Running balances add each line's amounts in
// whole cents; closing = opening + the range's net. Collapsing hides each
// "reversal" line with its partner: the nearest earlier unhidden mirroring
// line of the entry it reverses (reverses_entry_id), else the nearest earlier
// unhidden mirroring line of any entry that is not a reversal; the remaining
// lines keep their running balances, opening and closing stay. Any failing
// read fails the report. Reads under one hold of the connection lock.
// Openings, closings and line counts come from the kept totals; the lines are
// read through the entries' date when that reads fewer lines than reading
// each account's own history (a month of a long book), else by account.
Result<models::GeneralLedgerReport> compute_general_ledger(db::Database& db, const GeneralLedgerQuery& q);

// The same report's sections handed on one by one, in report order: first
// `size` once with the number of sections and of their lines, then `each`
// with every section (its contents are the callee's to take; the section is
// valid only during the call). A failure `each` returns ends the report with
// it. The reads are made under one hold of the connection lock, which is let
// go before the first section is handed on. Without collapsing, and when the
// lines are read through the entries' date, only one section is held at a
// time besides the range's lines in brief (entry, account, amounts).
struct GeneralLedgerSections {
    std::function<void(std::size_t sections, std::size_t lines)> size;
    std::function<Status(models::GeneralLedgerAccount&)> each;
};
Status each_general_ledger_section(db::Database& db, const GeneralLedgerQuery& q, const GeneralLedgerSections& to);

// The lines from `offset` (>= 0) up to `limit` (> 0) lines in report order
// (account number, entry date, entry id, line order; after collapsing), in
// the sections they belong to, each with its full opening and closing
// balance and the same running balances as in the whole report. Without
// collapsing only the page's lines are read (the running balance at its
// start is the opening plus the net of the lines before it, streamed), and
// only the page's accounts' openings (the lines found through the range's
// dates or through those accounts' own lines, whichever reads fewer); with
// collapsing the accounts up to the page are read once each.
Result<models::GeneralLedgerPage> compute_general_ledger_page(db::Database& db, const GeneralLedgerQuery& q,
                                                              std::int64_t offset, std::int64_t limit);

}  // namespace qv::reports
