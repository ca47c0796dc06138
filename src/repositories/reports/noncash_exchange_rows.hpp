// Journal entries that move no cash and touch only investing (fixed assets,
// type 4) and financing (long-term liabilities and equity, types 9, 10 and
// 11) accounts: land bought for a note, a loan turned into capital. They are
// no cash flow; the cash flow statement takes them out of its sections and
// lists them beneath. Runs on the caller's connection with its lock held.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// One such entry: its number and description, the sum of its debits (the
// value exchanged), and debits − credits per account type id, each account
// rounded to cents, in cents.
struct NoncashExchange {
    std::int64_t entry_id = 0;
    std::string entry_number;
    std::string description;
    std::int64_t value_cents = 0;
    std::map<std::int64_t, std::int64_t> cents_by_type;
};

// The entries dated from `from` through `through` (inclusive, as text) with
// at least one line on a type 9, 10 or 11 account and every line on a type 4,
// 9, 10 or 11 account, by date then id: posted entries alone (a draft is
// not on the books). Reads the period's rows of the kept list
// (db/noncash_entries.hpp), else (without it) the period's entries; never
// the accounts' history.
Result<std::vector<NoncashExchange>> read_noncash_exchanges(db::Connection& conn, std::string_view from,
                                                            std::string_view through);

}  // namespace qv::repo
