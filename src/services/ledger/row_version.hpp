// The optimistic check of a host-side update: the client sends the row
// version it read, and the update goes ahead only while the stored version is
// still that one. Nothing is locked between the client's read and its save.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qv::db {
class Database;
}

namespace qv::ledger {

// A refusal in the host's error-reply shape: code, message and optional
// details (compact JSON text).
struct RowVersionRefusal {
    std::string code;
    std::string message;
    std::optional<std::string> details;
    bool operator==(const RowVersionRefusal&) const = default;
};

// No expected version: accepted without reading. Otherwise reads
// "SELECT row_version FROM {table} WHERE id = ?1" under the connection lock:
//   no row, a failing query, or a table that is not one of the program's
//     -> "not_found", "That record no longer exists."
//   a stored version other than the expected one (higher or lower)
//     -> "stale", "This record changed while you were editing — someone else
//        saved it first. Reload to see the latest before saving again.",
//        details {"table":..,"id":..,"row_version":stored}
std::expected<void, RowVersionRefusal> check_row_version(db::Database& db, std::string_view table,
                                                         std::int64_t record_id,
                                                         std::optional<std::int64_t> expected_version);

}  // namespace qv::ledger
