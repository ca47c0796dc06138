// Disposing of a fixed asset and undoing it. A disposal first books, month by
// month, the depreciation the asset is still owed for the months that ended
// before the month of disposal (catch-up), then one entry that takes the
// asset's cost and accumulated depreciation off the books, records the money
// received and books the gain or loss on the built-in gain-or-loss account.
// Undoing removes that entry and makes the asset active again; the catch-up
// months stay posted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct DisposeAsset;
struct FixedAsset;
}  // namespace qv::models

namespace qv::fixed_assets {

// Checks the request and books the disposal in one transaction (checks
// included); gives the disposal entry's id. Negative proceeds count as none;
// proceeds above half a cent need proceeds_account_id. Refused: an unknown
// asset, one already disposed, a date before the acquired date, depreciation
// posted for the disposal month or later, a disposal date in the closed
// period ("disposing of an asset").
Result<std::int64_t> dispose_asset(db::Database& db, const models::DisposeAsset& request);

// The booking of a checked disposal: catch-up months through
// `last_month_end`, the disposal entry ("FA-" number, source "asset_disposal"
// with the asset's id), and the asset marked disposed with the request's date,
// `proceeds` and the entry. `asset` is the asset as loaded before. Opens no
// transaction.
Result<std::int64_t> post_asset_disposal(db::Database& db, const models::FixedAsset& asset,
                                         const models::DisposeAsset& request, double proceeds,
                                         std::optional<std::int64_t> proceeds_account, std::int64_t gain_loss_account,
                                         const std::string& last_month_end);

// Makes a disposed asset active again and removes its disposal entry, in one
// transaction. "That asset hasn't been disposed of." for an active asset or
// an unknown id; the ledger's removal refusals leave the asset disposed.
Status undo_disposal(db::Database& db, std::int64_t asset_id);

// The writes of undo_disposal; opens no transaction.
Status reopen_disposed_asset(db::Database& db, std::int64_t asset_id);

}  // namespace qv::fixed_assets
