/*
 * Connects the front end's fixed-asset command names to the fixed-asset services. Registration
 * ties each name to a function in the unnamed namespace; a call arrives with the database and its
 * decoded arguments, goes straight to one service, and the service's value or error becomes the
 * reply. Nothing is kept here between calls and no rule is checked here, so what a posting, a
 * deletion or a disposal permits has to be changed in the services.
 */
#include "commands/fixed_assets/register.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/command_binding.hpp"
#include "models/fixed_assets/depreciation.hpp"
#include "models/fixed_assets/fixed_asset.hpp"
#include "services/fixed_assets/disposal.hpp"
#include "services/fixed_assets/depreciation_posting.hpp"
#include "services/fixed_assets/asset_register.hpp"
#include "services/fixed_assets/schedule.hpp"

namespace qv::commands {

namespace {

using models::FixedAsset;

Result<std::vector<FixedAsset>> list_fixed_assets(db::Database& db) { return fixed_assets::fetch_fixed_assets(db); }

// The asset as edited, saved or not: an unsaved asset has no posted month.
Result<std::vector<models::DepreciationRow>> get_depreciation_schedule(db::Database& db,
                                                                       lib::Arg<"asset", FixedAsset> asset) {
    return fixed_assets::build_depreciation_schedule(db, *asset);
}

Result<std::int64_t> save_fixed_asset(db::Database& db, lib::Arg<"asset", FixedAsset> asset) {
    return fixed_assets::store_fixed_asset(db, *asset);
}

Status delete_fixed_asset(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return fixed_assets::remove_fixed_asset(db, *id);
}

// `throughDate` goes on as the text the caller sent: it is not parsed here, nor checked to be a
// month end.
Result<models::DepreciationRun> post_depreciation(db::Database& db,
                                                  lib::Arg<"throughDate", std::string> through) {
    return fixed_assets::post_depreciation_through(db, *through);
}

// The month end taken back, or null when nothing was posted.
Result<std::optional<std::string>> undo_last_depreciation(db::Database& db) {
    // The caller cannot name a period. The service picks it, and the reply is the only way the
    // screen learns which one it was.
    return fixed_assets::undo_depreciation_period(db);
}

Result<std::int64_t> dispose_fixed_asset(db::Database& db, lib::Arg<"request", models::DisposeAsset> request) {
    return fixed_assets::dispose_asset(db, *request);
}

Status undo_asset_disposal(db::Database& db, lib::Arg<"assetId", std::int64_t> asset_id) {
    return fixed_assets::undo_disposal(db, *asset_id);
}

}  // namespace

// The quoted names, and the key inside each lib::Arg, are what callers send. Renaming either still
// compiles but breaks the front end.
void register_fixed_asset_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "list_fixed_assets", &list_fixed_assets);
    lib::add_command(registry, "get_depreciation_schedule", &get_depreciation_schedule);
    lib::add_command(registry, "save_fixed_asset", &save_fixed_asset);
    lib::add_command(registry, "delete_fixed_asset", &delete_fixed_asset);
    lib::add_command(registry, "post_depreciation", &post_depreciation);
    lib::add_command(registry, "undo_last_depreciation", &undo_last_depreciation);
    lib::add_command(registry, "dispose_fixed_asset", &dispose_fixed_asset);
    lib::add_command(registry, "undo_asset_disposal", &undo_asset_disposal);
}

}  // namespace qv::commands
