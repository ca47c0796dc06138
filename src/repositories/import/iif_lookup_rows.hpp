// The IIF import's own queries: parties, items and classes by the names a
// file writes, the import key on a document table, and the numbers that
// must stay free. The caller holds the connection lock. `table` is always
// one of the seven document tables named by the importer, never user text.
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

// By company name, or first and last name, trimmed and ignoring case; lowest id.
Result<std::optional<std::int64_t>> find_iif_customer(db::Connection& conn, std::string_view name);
// By company name trimmed, ignoring case; lowest id.
Result<std::optional<std::int64_t>> find_iif_vendor(db::Connection& conn, std::string_view name);
// A product by name or sku, trimmed and ignoring case; a failure counts as none.
std::optional<std::int64_t> find_iif_product(db::Connection& conn, std::string_view name);
// A service by code or name, trimmed and ignoring case.
Result<std::optional<std::int64_t>> find_iif_service(db::Connection& conn, std::string_view name);
// A class by name, trimmed and ignoring case; a failure counts as none.
std::optional<std::int64_t> find_iif_class(db::Connection& conn, std::string_view name);

Result<bool> iif_external_ref_taken(db::Connection& conn, std::string_view table, std::string_view key);
// Every import key of `table` that starts with `prefix` (its text before the
// first character past it), in the key index's order.
Result<std::vector<std::string>> iif_external_refs_from(db::Connection& conn, std::string_view table,
                                                        std::string_view prefix);

// Whether `column` = `value` on some row of `table` (order and credit numbers).
Result<bool> iif_number_taken(db::Connection& conn, std::string_view table, std::string_view column,
                              std::string_view value);

}  // namespace qv::repo
