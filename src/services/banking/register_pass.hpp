// The query's pass over an account whose entries fill most of their id
// range: the entries of that range, their lines and their register details
// each read in one walk in entry id order (the entry table, the lines'
// entry index, the details table), side by side, so that no line costs a
// lookup of its entry or of the entry's other lines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "services/banking/register_rows.hpp"

namespace qv::banking {

// Every account's name by id (the chart is small).
using RegisterAccountNames = std::unordered_map<std::int64_t, std::optional<std::string>>;
Result<RegisterAccountNames> read_register_account_names(db::Connection& conn);

// The ids of the first and last entry with a line on the ledger account,
// when walking every entry between them costs less than looking up each of
// the account's `line_count` lines: the account holds a good share of the
// company's lines, and its entries at least a third of the ids between.
// None otherwise (the caller reads through the account's own lines).
struct RegisterEntryRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};
Result<std::optional<RegisterEntryRange>> register_dense_entry_range(db::Connection& conn, std::int64_t ledger,
                                                                     std::int64_t line_count);

// What the walk reads. Without texts a row holds the date, the amounts and
// the marks asked for; with them, everything register_pass_fields reads.
struct RegisterRangeRead {
    std::int64_t ledger = 0;
    RegisterEntryRange range;
    bool texts = false;
    bool cleared = false;   // whether a finalized reconciliation holds the line
    bool to_print = false;  // the register entry's to-print mark (read with the texts too)
    // With the texts: whether the entries' other lines are read for each
    // line's category (RegisterPassRow's other_lines and other_account; else
    // none: 0 and no account).
    bool categories = true;
};

// Calls `visit` for every line on the ledger account of the range's entries
// that have an entry row, in entry id then line id order. The row's views
// are valid during the call only.
Status read_register_range(db::Connection& conn, const RegisterRangeRead& read, const RegisterAccountNames& names,
                           const std::function<void(const RegisterPassRow&)>& visit);

}  // namespace qv::banking
