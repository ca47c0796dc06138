// Fixed assets and their disposal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One fixed asset (21 fields). `accumulated`, `book_value` and
// `depreciated_through` are derived when the asset is read from the database
// (the posted depreciation plus the prior depreciation, cost less that, the
// latest posted period end); an incoming record's values for them are ignored
// on saving.
struct FixedAsset {
    std::optional<std::int64_t> id;
    std::string name;                              // required
    std::optional<std::string> description;
    std::int64_t asset_account_id = 0;             // required
    std::int64_t accumulated_account_id = 0;       // required
    std::int64_t expense_account_id = 0;           // required
    std::string acquired_date;                     // required
    std::string in_service_date;                   // required
    double cost = 0.0;                             // required
    double salvage_value = 0.0;                    // defaults to 0
    std::int64_t useful_life_months = 0;           // required
    std::string method = "straight_line";          // defaults to "straight_line"
    double prior_depreciation = 0.0;               // defaults to 0
    std::optional<std::string> depreciation_start;
    std::string status = "active";                 // defaults to "active"
    std::optional<std::string> disposed_date;
    std::optional<double> disposal_proceeds;
    std::optional<std::string> notes;
    double accumulated = 0.0;                      // defaults to 0
    double book_value = 0.0;                       // defaults to 0
    std::optional<std::string> depreciated_through;
};
QV_JSON_RECORD_DECLARE(FixedAsset);

// Remote save of a fixed asset.
struct AssetArgs {
    FixedAsset asset;  // required
};
QV_JSON_RECORD_DECLARE(AssetArgs);

// The disposal of a fixed asset.
struct DisposeAsset {
    std::int64_t asset_id = 0;                      // required
    std::string date;                               // required
    double proceeds = 0.0;                          // defaults to 0
    std::optional<std::int64_t> proceeds_account_id;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(DisposeAsset);

// Remote dispose_fixed_asset.
struct DisposeArgs {
    DisposeAsset request;  // required
};
QV_JSON_RECORD_DECLARE(DisposeArgs);

}  // namespace qv::models
