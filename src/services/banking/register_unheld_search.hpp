// A search's candidates among the lines of an account not yet kept
// (services/banking/register_keys_refresh.hpp), found by SQLite from the
// books' own columns: the entries some line of which may match, so that only
// they are read in full, finished and matched by the register's own test
// (RegisterLineTest). Every entry holding a match is among them; a candidate
// need not match.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"

namespace qv::banking {

// True when `text`, searched whole as one of the texts a line's search text
// joins (by single spaces), may hold where a match of `needle` (lowered,
// register_search_needle's) starts: its lowering (util::unicode_lower's)
// holds the needle, or ends with the needle up to one of its spaces; or the
// text holds a capital sigma (whose lowering looks at its neighbours).
// SQLite runs it as qv_register_may_cross(text, needle) (a NULL text: false).
bool register_part_may_match(std::string_view text, std::string_view needle);

// True when `text`'s lowering may hold `piece` (lowered): it does, or the
// text holds a capital sigma. For a text a searched text is taken a part of
// (a description read in parts, a customer's names), which holds the
// needle's first run wherever a match starts in it. SQLite runs it as
// qv_register_may_hold(text, piece) (a NULL text: false).
bool register_text_lowered_may_hold(std::string_view text, std::string_view piece);

// `text` lowered as util::unicode_lower lowers it (ASCII letter by letter),
// into `out`; false when it holds a capital sigma (lowered by its
// neighbours: no part of it can be told, so it may hold anything).
bool register_text_lowered_alone(std::string_view text, std::string& out);

// register_part_may_match of a text lowered so (one that may hold anything
// aside).
bool register_lowered_part_may_match(std::string_view lowered, std::string_view needle);

// The needle's longest run without a space.
std::string register_unheld_piece(std::string_view needle);

// The ids, ascending, of the posted entries after `after` through `last`
// with a line on ledger account `ledger` that may match the search of
// lowered text `needle` (not empty), read as an amount `amount` too: an
// entry one of whose own texts (description, details, party's names,
// reference) or lines' descriptions may be where a match starts
// (register_part_may_match, or register_text_lowered_may_hold of the
// needle's first run for a text taken in parts), one of whose other lines
// is on an account whose name may, one whose lines on the account are more
// than one or pay or take in the amount (to half a cent, as the register's
// test compares), and, when a split's category may hold the needle's first
// run, every register or bank-feed entry. None when SQLite can't be
// asked so (an index the read needs is missing): the caller reads every line.
// With `kept` (the account's kept texts, of entries after `after` or
// fewer, current in the caller's read: register_unheld_texts.hpp) the
// entries are found among them, those the read gives that show a line
// (the other accounts' names still asked of SQLite).
struct UnheldTexts;
Result<std::optional<std::vector<std::int64_t>>> register_unheld_search_entries(
    db::Connection& conn, std::int64_t ledger, std::int64_t after, std::int64_t last, std::string_view needle,
    std::optional<double> amount, const UnheldTexts* kept = nullptr);

// A line of the account not yet held, with its entry's date (as written).
struct UnheldAmountLine {
    std::string date;
    std::int64_t entry_id = 0;
    std::int64_t line_id = 0;
    double debit = 0.0;   // NULL read as 0
    double credit = 0.0;
};

// For a page of `want` lines in the payment (`payment`) or deposit order
// with nothing else asked: the account's lines of posted entries after
// `after` whose key (its payment or deposit, NULL as 0) is as good as the
// want-th best of all of theirs (the largest, or with `asc` the smallest),
// in no order, from one walk of the index holding the account's amounts;
// only those lines' entries are read. None when the account has fewer such
// lines than `want`, a line it lets through has no entry, or the
// index is missing: the caller reads every line.
Result<std::optional<std::vector<UnheldAmountLine>>> register_unheld_amount_top(db::Connection& conn,
                                                                                 std::int64_t ledger,
                                                                                 std::int64_t after, bool payment,
                                                                                 bool asc, std::int64_t want);

// register_unheld_amount_top's lines from the account's kept texts (of
// the entries after `after` or fewer, current in the caller's read), each
// with its entry's day (register_day_number) for its date. None when they
// can't tell them so (an entry whose date is no day's text) or the account
// has fewer such lines than `want`: the caller asks SQLite.
struct KeptAmountLine {
    std::int64_t day = 0;
    std::int64_t entry_id = 0;
    std::int64_t line_id = 0;
    double debit = 0.0;
    double credit = 0.0;
};
std::optional<std::vector<KeptAmountLine>> register_kept_amount_top(const UnheldTexts& kept, std::int64_t after,
                                                                    bool payment, bool asc, std::int64_t want);

}  // namespace qv::banking
