// The monthly depreciation schedule of one fixed asset. It serves the preview
// while an asset is edited, the posting runs and the catch-up of a disposal;
// it writes nothing.
//
// From the first depreciated month (the month of depreciation_start, else of
// in_service_date) to the end of the useful life, each month spreads what is
// left of the depreciable base (cost − salvage, less the prior depreciation
// and every earlier month) evenly over the months still to go; the last
// month of the life takes exactly the rest. Declining balance takes twice the
// whole-life rate (2 / useful_life_months) of cost less all depreciation so
// far, never less than the even spread and never more than what is left.
// Months already posted keep their posted amounts and the months after them
// absorb the difference. Every amount, accumulated and book value is rounded
// to cents.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/fixed_assets/depreciation.hpp"
#include "util/dates.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct FixedAsset;
}

namespace qv::fixed_assets {

// The date reader of every fixed-asset operation: exactly "YYYY-MM-DD" naming
// a real day, else Validation "{text} is not a date" with the text unchanged.
Result<dates::CivilDate> parse_iso_date(std::string_view text);

// The schedule from the asset's terms alone. `posted` maps a period end text
// to the amount posted for it. Uses method, in_service_date,
// depreciation_start (empty = absent), useful_life_months, cost,
// salvage_value, prior_depreciation and disposed_date (a disposed asset
// depreciates through the end of the month before its disposal). Method
// "none", a life used up before the start month, or nothing left above 0.004
// gives an empty schedule. Unreadable dates give parse_iso_date's refusal
// (method "none" reads no date). The schedule ends with the year 9999, the
// last month a period end can be written for.
Result<std::vector<models::DepreciationRow>> compute_depreciation_schedule(
    const models::FixedAsset& asset, const std::map<std::string, double>& posted);

// The schedule of an asset as given, stored or not: for an asset with an id
// its posted months are read first (under the connection lock; inside a
// transaction this sees that transaction's writes). An acquired date that is
// no real day is refused as the save refuses it, and so is any other of its
// days that is given (not blank) and is no real day, whatever the method.
Result<std::vector<models::DepreciationRow>> build_depreciation_schedule(db::Database& db,
                                                                        const models::FixedAsset& asset);

}  // namespace qv::fixed_assets
