// The shared lookups every screen needs, open to any signed-in user whatever
// the grants: company settings and locations. They only read: no lease, no
// notice, and the maintenance gate lets them through.
//
// get_tax_rates, get_tax_jurisdictions and get_classes are bound here once
// their services (the active tax rates, the jurisdiction list and the class
// tree) exist; until then the table answers them `unknown_command`.
#include "boundary/command_table.hpp"
#include "boundary/commands/company_settings_json.hpp"
#include "db/connection.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "repositories/ledger/currency_location_service_rows.hpp"
#include "repositories/settings/settings_rows.hpp"

namespace qv::boundary {

namespace {

// No arguments: any `args` is accepted and ignored.
RemoteResult get_company_settings(const SessionActor&, db::Database& db, json::Value) {
    auto settings = remote(settings::load_company_settings(db));
    if (!settings) return std::unexpected(std::move(settings.error()));
    return company_settings_to_json(*settings);
}

// LocationListArgs: `args` must be an object or an array; an absent filter
// lists every location, by name.
RemoteResult get_locations(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::LocationListArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto rows = [&] {
        auto guard = db::lock_connection(db);
        return remote(repo::list_locations(guard.conn(), a->filter));
    }();
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

}  // namespace

void register_lookup_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_company_settings", &get_company_settings);
    binder.bind("get_locations", &get_locations);
}

}  // namespace qv::boundary
