// The storage half of deleting a deposit, run inside the caller's transaction
// after its checks and before its audit row.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::banking {

// Reverses the deposit's entry ("Delete {number}"; dated today with the
// closed-period note when its date is closed), returns its receipts and
// payments to undeposited funds, and deletes its items, fees and row.
Status remove_deposit_tx(db::Database& db, std::int64_t deposit_id, std::string_view deposit_number,
                         std::optional<std::int64_t> journal_entry_id);

}  // namespace qv::banking
