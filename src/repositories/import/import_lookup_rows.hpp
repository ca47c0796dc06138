// The grouped import's own queries: parties by the other system's code, and
// the import key of a document table (read through its unique partial index
// on external_ref, one indexed lookup per document). The caller holds the
// connection lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app_error.hpp"
#include "models/receipts/document_kinds.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// The customer or vendor whose number equals `number` ignoring case; none
// when there is none or the query fails (the import then matches by name).
std::optional<std::int64_t> find_customer_id_by_number(db::Connection& conn, std::string_view number);
std::optional<std::int64_t> find_vendor_id_by_number(db::Connection& conn, std::string_view number);

// Whether a document of the kind's table carries the import key.
Result<bool> external_ref_taken(db::Connection& conn, models::GroupedDocumentKind kind, std::string_view key);

// Stamps the document `id` of the kind's table with the import key. The
// table's unique index refuses a key another document already carries: that
// refusal is Result false (a concurrent run got there first), other failures
// the database error.
Result<bool> stamp_external_ref(db::Connection& conn, models::GroupedDocumentKind kind, std::int64_t id,
                                std::string_view key);

}  // namespace qv::repo
