// Posting monthly depreciation to the general ledger and taking the latest
// month back. One adjusting journal entry is booked per month end, holding an
// expense debit and an accumulated-depreciation credit for every asset
// depreciated that month; each asset's share is a fixed_asset_depreciation row
// pointing at the entry, which is what marks the month posted.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/fixed_assets/depreciation.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db
namespace qv::models {
struct FixedAsset;
}

namespace qv::fixed_assets {

// One asset's depreciation of one month.
struct AssetShare {
    std::int64_t asset_id = 0;
    std::string name;
    std::int64_t expense_account_id = 0;
    std::int64_t accumulated_account_id = 0;
    double amount = 0.0;  // rounded to cents when booked
};

// The shares of each month end ("YYYY-MM-DD" text), booked in ascending order
// of the text; within a month the shares keep their order.
using MonthGroups = std::map<std::string, std::vector<AssetShare>>;

AssetShare share_of(const models::FixedAsset& asset, double amount);

// Books each group as one entry ("DEP-" number, dated the month end, source
// "depreciation" pointing at itself, adjusting) through the ledger's posting
// of new entries (closed-period guard and balance check), then the assets'
// depreciation rows. Opens no transaction: the caller runs it inside one, so
// that the first failure undoes everything booked. The UNIQUE (asset, month)
// constraint refuses booking a month twice.
Result<std::vector<models::DepreciationPosting>> post_depreciation_periods(db::Database& db,
                                                                           const MonthGroups& groups);

// "UPDATE journal_entries SET source_id = ?1 WHERE id = ?1".
Status set_entry_source_to_self(db::Connection& conn, std::int64_t entry_id);

// Posts every unposted scheduled month of every asset (active and disposed)
// whose month end is on or before `through_date`, in one transaction: all or
// nothing. Nothing due gives an empty run with total 0.
Result<models::DepreciationRun> post_depreciation_through(db::Database& db, std::string_view through_date);

// Takes back the latest posted month end for every asset at once and gives
// it, or none when nothing is posted. Refused while a disposed asset has
// depreciation in that month, and by the ledger's removal checks (closed
// period, finalized reconciliation); a refusal changes nothing.
Result<std::optional<std::string>> undo_depreciation_period(db::Database& db);

// Deletes the month's depreciation rows and removes each of `entry_ids`
// (source "depreciation") from the ledger. Opens no transaction.
Status remove_depreciation_period(db::Database& db, std::string_view month_end,
                                  const std::vector<std::int64_t>& entry_ids);

}  // namespace qv::fixed_assets
