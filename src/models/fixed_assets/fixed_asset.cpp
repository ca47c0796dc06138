/*
 * Maps a fixed asset and its disposal to JSON, and wraps each in a one-key argument record for
 * remote calls, "asset" for a save and "request" for a disposal. Keys marked defaulted may be left
 * out and leave the member at its starting value; the other non-optional members must be supplied.
 */
#include "models/fixed_assets/fixed_asset.hpp"

#include "json/record.hpp"

namespace qv::models {

// The derived accumulated and book_value are defaulted so that a caller can save an asset without
// sending them. With cost 1200, prior depreciation 200 and 300 posted, a read asset shows
// accumulated 500 and book_value 700.
QV_JSON_RECORD(FixedAsset,
               field("id", &Self::id),
               field("name", &Self::name),
               field("description", &Self::description),
               field("asset_account_id", &Self::asset_account_id),
               field("accumulated_account_id", &Self::accumulated_account_id),
               field("expense_account_id", &Self::expense_account_id),
               field("acquired_date", &Self::acquired_date),
               field("in_service_date", &Self::in_service_date),
               field("cost", &Self::cost, money),
               field("salvage_value", &Self::salvage_value, defaulted | money),
               field("useful_life_months", &Self::useful_life_months),
               field("method", &Self::method, defaulted),
               field("prior_depreciation", &Self::prior_depreciation, defaulted | money),
               field("depreciation_start", &Self::depreciation_start),
               field("status", &Self::status, defaulted),
               field("disposed_date", &Self::disposed_date),
               field("disposal_proceeds", &Self::disposal_proceeds, money),
               field("notes", &Self::notes),
               field("accumulated", &Self::accumulated, defaulted | money),
               field("book_value", &Self::book_value, defaulted | money),
               field("depreciated_through", &Self::depreciated_through));

QV_JSON_RECORD(AssetArgs, field("asset", &Self::asset));

// A request with only asset_id and date is complete: proceeds becomes 0 and proceeds_account_id
// stays empty.
QV_JSON_RECORD(DisposeAsset,
               field("asset_id", &Self::asset_id),
               field("date", &Self::date),
               field("proceeds", &Self::proceeds, defaulted | money),
               field("proceeds_account_id", &Self::proceeds_account_id, defaulted));

QV_JSON_RECORD(DisposeArgs, field("request", &Self::request));

}  // namespace qv::models
