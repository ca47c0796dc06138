/*
 * Binds the single key of each argument record; neither is defaulted, so a request must carry it.
 */
#include "models/fixed_assets/fixed_asset_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ThroughArgs, field("through_date", &Self::through_date));

QV_JSON_RECORD(AssetIdArgs, field("asset_id", &Self::asset_id));

}  // namespace qv::models
