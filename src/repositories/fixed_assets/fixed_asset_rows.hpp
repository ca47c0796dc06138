// Fixed asset queries and their row readers (by position): the asset list, one
// asset, and the depreciation already posted for an asset. Functions run on
// the caller's connection (lock held by the caller); failures come back
// through the database-error mapper.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/fixed_assets/fixed_asset.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The 18 stored columns of fixed_assets (id to notes, disposal entry left out),
// then the posted depreciation sum (COALESCE ..., 0) and the latest posted
// period end. Positions 8, 12 and 18 are read first: accumulated =
// round_cents(posted + prior_depreciation), book_value = round_cents(cost -
// accumulated), with no floor. Method, status and dates are copied unchecked.
DbResult<models::FixedAsset> read_fixed_asset_row(const db::Stmt& st);

// (period_end, amount) of one posted depreciation.
DbResult<std::pair<std::string, double>> read_depreciation_row(const db::Stmt& st);

// Every asset, by status, in-service date and name.
Result<std::vector<models::FixedAsset>> list_fixed_assets(db::Connection& conn);
// One asset; no row is "Fixed asset {id} not found".
Result<models::FixedAsset> load_fixed_asset(db::Connection& conn, std::int64_t id);
// The depreciation posted for one asset, by period end ("%Y-%m-%d" text).
Result<std::map<std::string, double>> posted_depreciation(db::Connection& conn, std::int64_t asset_id);

}  // namespace qv::repo
