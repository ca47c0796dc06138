// The fixed-asset register: reading assets with the figures derived from
// their posted months, saving an asset with its checks, and deleting one.
// Every operation takes the connection lock; the writes with their checks run
// in one transaction (joining the caller's when one is open), so a refused or
// failed save or delete leaves the books as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct FixedAsset;
}

namespace qv::fixed_assets {

// One asset, or NotFound "Fixed asset {id} not found".
Result<models::FixedAsset> load_fixed_asset(db::Database& db, std::int64_t id);

// Every asset: active before disposed, then by in-service date and name.
Result<std::vector<models::FixedAsset>> fetch_fixed_assets(db::Database& db);

// The checks of a save that need no stored row, in their order; the first
// refusal is returned as a Validation error: the name, the dates, cost,
// salvage, prior depreciation, method and life, the three accounts (each must
// load: "Choose {label}"), and distinct expense and accumulated accounts for a
// depreciated asset.
Status validate_fixed_asset(db::Database& db, const models::FixedAsset& asset);

// Inserts (no id) or updates (id) the asset and gives its id. The name is
// stored trimmed, cost, salvage value and prior depreciation rounded to
// cents, an empty depreciation_start as NULL; status, the disposal fields and
// the derived figures of the input are ignored. An update is refused for a
// disposed asset, and once a month is posted for changes to the terms that
// drive the schedule (cost, salvage, life, method, in-service date, prior
// depreciation, depreciation start, accumulated and expense accounts; money
// compared within 0.005).
Result<std::int64_t> store_fixed_asset(db::Database& db, const models::FixedAsset& asset);

// Deletes an asset that has no posted month and is not disposed.
Status remove_fixed_asset(db::Database& db, std::int64_t id);

}  // namespace qv::fixed_assets
