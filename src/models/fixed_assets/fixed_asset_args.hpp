// Argument records of the LAN host's fixed-asset commands that carry no
// record of their own: the through date of a posting run and the asset of a
// disposal undo.
#pragma once

#include <cstdint>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// post_depreciation: post every month ending on or before this date.
struct ThroughArgs {
    std::string through_date;  // required
};
QV_JSON_RECORD_DECLARE(ThroughArgs);

// undo_asset_disposal.
struct AssetIdArgs {
    std::int64_t asset_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(AssetIdArgs);

}  // namespace qv::models
