// Readers of the general ledger report: an account's journal lines of a
// range of dates in report order (entry date, entry id, line order, line id),
// whole or one slice, the net of the first lines of that order (the running
// balance at the start of a page), and every account's lines of a range at
// once. Only the lines of posted entries (is_posted = 1) are read: a draft
// is not on the books. Each runs on the caller's connection with the
// connection lock held by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

struct GeneralLedgerLineRow {
    std::int64_t entry_id = 0;
    std::string entry_date;
    std::string entry_number;
    std::string description;  // '' when NULL
    double debit = 0.0;       // NULL reads 0
    double credit = 0.0;
    std::optional<std::string> source_type;
    std::optional<std::int64_t> source_id;
    std::optional<std::string> class_name;  // none without a class (or a missing class row)
    std::optional<std::int64_t> reverses_entry_id;
};

// How an account's lines of a range are found: through the account's lines
// (all its history, each line's entry read for the date), or through the
// entries of the range by date (every account's lines of the range, those of
// other accounts passed over). Both give the same rows; the caller takes the
// one that reads fewer lines.
enum class GeneralLedgerRoute { ByAccount, ByDate };

// The account's lines dated from `from_date` through `through_date`, in
// report order, skipping the first `skip` and reading at most `take` (none:
// all the rest).
Result<std::vector<GeneralLedgerLineRow>> read_general_ledger_lines(db::Connection& conn, std::int64_t account_id,
                                                                    std::string_view from_date,
                                                                    std::string_view through_date, std::int64_t skip,
                                                                    std::optional<std::int64_t> take,
                                                                    GeneralLedgerRoute route = GeneralLedgerRoute::ByAccount);

// The columns of a posted entry that every one of its lines shows.
struct GeneralLedgerEntryHead {
    std::int64_t entry_id = 0;
    std::string entry_date;
    std::string entry_number;
    std::string description;  // '' when NULL
    std::optional<std::string> source_type;
    std::optional<std::int64_t> source_id;
    std::optional<std::int64_t> reverses_entry_id;
};

// One line of a range as handed to a sink: its account, its entry's columns
// (valid only during the call) and its own amounts and class.
struct GeneralLedgerRangeLine {
    std::int64_t account_id = 0;
    const GeneralLedgerEntryHead* entry = nullptr;
    double debit = 0.0;  // NULL reads 0
    double credit = 0.0;
    const std::optional<std::string>* class_name = nullptr;  // never null; none without a class
};

// Takes the lines of a range one by one. A failure it returns ends the read
// with that failure.
using GeneralLedgerLineSink = std::function<Result<void>(const GeneralLedgerRangeLine&)>;

// A range's lines as read_general_ledger_range reads them, kept: each line
// names its entry and its class by their place in the lists beside it.
struct GeneralLedgerRangeLineRef {
    std::int64_t account_id = 0;
    double debit = 0.0;  // NULL reads 0
    double credit = 0.0;
    std::size_t entry = 0;       // in GeneralLedgerRange::entries
    std::size_t class_name = 0;  // in GeneralLedgerRange::class_names
};

struct GeneralLedgerRange {
    std::vector<GeneralLedgerEntryHead> entries;          // entry date, then id
    std::vector<std::optional<std::string>> class_names;  // the first is none: no class (or no class row)
    std::vector<GeneralLedgerRangeLineRef> lines;         // report order
};

// Every account's lines dated from `from_date` through `through_date`, kept
// with their entries' columns and class names taken once each (the same
// lines, in the same order, as read_general_ledger_range hands on).
Result<GeneralLedgerRange> read_general_ledger_range_kept(db::Connection& conn, std::string_view from_date,
                                                          std::string_view through_date);

// Every account's lines dated from `from_date` through `through_date`, in
// report order (entry date, entry id, line order, line id), each handed to
// `sink` once; an account's lines reach it in that account's report order.
// Two statements, neither reading an entry or a line row: the range's
// posted entries with their columns from the entries' date index that holds
// them, then their lines from the same index and a line index holding the
// account, the amounts and the class; each class name is taken once. The lines are matched to their
// entries in step, both being in entry date, then id, order.
Result<void> read_general_ledger_range(db::Connection& conn, std::string_view from_date,
                                       std::string_view through_date, const GeneralLedgerLineSink& sink);

// The same lines gathered: by account id, each account's lines in report
// order (the rows read_general_ledger_lines gives it). `expected` (account id
// -> its number of lines in the range, as the kept totals count them) only
// sizes each account's list up front; an account missing from it, or with
// more lines than it says, still gets all its lines.
Result<std::unordered_map<std::int64_t, std::vector<GeneralLedgerLineRow>>> read_general_ledger_range_lines(
    db::Connection& conn, std::string_view from_date, std::string_view through_date,
    const std::unordered_map<std::int64_t, std::int64_t>& expected = {});

// Which lines of an account a page shows: those after the first `skip`
// (>= 0) of the range in report order, at most `take` (> 0) of them.
struct GeneralLedgerSlice {
    std::int64_t skip = 0;
    std::int64_t take = 0;
};

// One account's slice: debits minus credits of the lines before it (each
// line's amounts in whole cents, as the running balances add them), and its
// lines in report order.
struct GeneralLedgerSliceLines {
    std::int64_t net_cents_before = 0;
    std::vector<GeneralLedgerLineRow> lines;
};

// The slices of `slices` (account id -> slice) of the lines dated from
// `from_date` through `through_date`, by account id (every account asked
// for has an entry). The range is walked once in report order through the
// entries' date and a line index holding the account and the amounts (no
// table row, no sort), only as far as the last slice ends; then only the
// slices' lines are read in full. Same rows and balances as
// read_general_ledger_lines and net_cents_of_first_general_ledger_lines.
Result<std::unordered_map<std::int64_t, GeneralLedgerSliceLines>> read_general_ledger_range_slices(
    db::Connection& conn, std::string_view from_date, std::string_view through_date,
    const std::unordered_map<std::int64_t, GeneralLedgerSlice>& slices);

// The same slices found through each account's own lines instead of the
// range's: the range's posted entries (their ids, from the entries' date
// index) give each line its place in report order; each account's lines of
// entries within those ids come from qv_perf_journal_lines_account_order
// (entry, line order, id, amounts, class; no line row) and are put in that
// order; then only the slices' entries' columns and their classes' names are
// read, each once. Reads every posted entry of
// the range and every line of the accounts asked for within its entry ids,
// so it pays for a few accounts over a long range. Same rows and balances as
// read_general_ledger_range_slices.
Result<std::unordered_map<std::int64_t, GeneralLedgerSliceLines>> read_general_ledger_account_slices(
    db::Connection& conn, std::string_view from_date, std::string_view through_date,
    const std::unordered_map<std::int64_t, GeneralLedgerSlice>& slices);

// Debits minus credits of the first `count` lines of that order, each line's
// amounts taken in whole cents (to_cents) as the running balances add them.
// The lines are streamed, not kept.
Result<std::int64_t> net_cents_of_first_general_ledger_lines(db::Connection& conn, std::int64_t account_id,
                                                             std::string_view from_date,
                                                             std::string_view through_date, std::int64_t count,
                                                             GeneralLedgerRoute route = GeneralLedgerRoute::ByAccount);

}  // namespace qv::repo
