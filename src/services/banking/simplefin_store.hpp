// The bank feed's store: the one connection row to the SimpleFIN bridge and
// the mappings of bridge accounts onto bank accounts. The bank feed writes
// the connection; here it is read and cleared. Each operation holds the
// connection lock for its statements and joins a caller's transaction.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct SimplefinAccountMapping;
struct SimplefinConnection;
}  // namespace qv::models

namespace qv::banking {

// Row 1 of simplefin_connection. Every failure (no row, an unreadable column,
// the database) is NotFound "SimpleFIN connection not found".
Result<models::SimplefinConnection> load_simplefin_connection(db::Database& db);

// Every mapping, active or not, with its bank account's name (absent when
// the bank account is gone), by bridge account name (unnamed first).
Result<std::vector<models::SimplefinAccountMapping>> list_simplefin_mappings(db::Database& db);

// Stores a mapping (bridge account id, bank account, name, organisation,
// currency as given, absent as NULL, and the active flag); gives its id. A
// second mapping of one bridge account fails on its uniqueness, an unknown
// bank account on the foreign key (database errors).
Result<std::int64_t> insert_simplefin_mapping(db::Database& db, const models::SimplefinAccountMapping& mapping);

// Changes bank account, name, organisation, currency and active flag of
// mapping `id` (the bridge account id stays). No id: "Mapping ID required".
Status update_simplefin_mapping_row(db::Database& db, const models::SimplefinAccountMapping& mapping);

// Deletes one mapping; an unknown id: NotFound "SimpleFIN account mapping {id}
// not found".
Status delete_simplefin_mapping_row(db::Database& db, std::int64_t mapping_id);

// Empties the connection (access_url '', is_active 0) and deletes every
// mapping, both or neither (one transaction).
Status disconnect_simplefin(db::Database& db);

}  // namespace qv::banking
