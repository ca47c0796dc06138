// The mapping commands' checks in front of the bank-feed store, so that a
// refusal is a sentence rather than the database's constraint text.
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct SimplefinAccountMapping;
}

namespace qv::banking {

// insert_simplefin_mapping after, in one transaction: the bank account
// exists (NotFound "Bank account {id} not found") and the bridge account is
// not mapped yet (Validation "This SimpleFIN account is already linked to a
// bank account. Change that link instead.").
Result<std::int64_t> create_simplefin_mapping(db::Database& db, const models::SimplefinAccountMapping& mapping);

// update_simplefin_mapping_row ("Mapping ID required" first) after the same
// bank account check.
Status change_simplefin_mapping(db::Database& db, const models::SimplefinAccountMapping& mapping);

}  // namespace qv::banking
