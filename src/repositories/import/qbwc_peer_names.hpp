// The names the Web Connector's peer keeps customers and vendors under,
// where they differ from the party's own name (db/side_tables.hpp). The
// caller holds the connection lock; names are trimmed by the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// The peer's name of the customer; none when it keeps none apart.
Result<std::optional<std::string>> read_peer_customer_name(db::Connection& conn, std::int64_t customer_id);

// The customer whose peer name is `name`, trimmed and ignoring case; lowest id.
Result<std::optional<std::int64_t>> find_customer_by_peer_name(db::Connection& conn, std::string_view name);

// Keeps `name` as the customer's peer name, or keeps none (none given).
Status keep_peer_customer_name(db::Connection& conn, std::int64_t customer_id, const std::optional<std::string>& name);

// The same three for a vendor.
Result<std::optional<std::string>> read_peer_vendor_name(db::Connection& conn, std::int64_t vendor_id);
Result<std::optional<std::int64_t>> find_vendor_by_peer_name(db::Connection& conn, std::string_view name);
Status keep_peer_vendor_name(db::Connection& conn, std::int64_t vendor_id, const std::optional<std::string>& name);

}  // namespace qv::repo
