// Readers of the general ledger report: an account's journal lines of a
// range of dates in report order (entry date, entry id, line order, line id),
// whole or one slice, and the net of the first lines of that order (the running balance at the start of a page). Each runs on the
// caller's connection with the connection lock held by the caller.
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

// The account's lines dated from `from_date` through `through_date`, in
// report order, skipping the first `skip` and reading at most `take` (none:
// all the rest).
Result<std::vector<GeneralLedgerLineRow>> read_general_ledger_lines(db::Connection& conn, std::int64_t account_id,
                                                                    std::string_view from_date,
                                                                    std::string_view through_date, std::int64_t skip,
                                                                    std::optional<std::int64_t> take);

// Debits minus credits of the first `count` lines of that order, each line's
// amounts taken in whole cents (to_cents) as the running balances add them.
// The lines are streamed, not kept.
Result<std::int64_t> net_cents_of_first_general_ledger_lines(db::Connection& conn, std::int64_t account_id,
                                                             std::string_view from_date,
                                                             std::string_view through_date, std::int64_t count);

}  // namespace qv::repo
