// The shared lookups every screen needs, open to any signed-in user whatever
// the grants: company settings and their contents version, the active tax
// rates, the tax jurisdictions, the classes and the locations. They only read: no lease, no notice, and the
// maintenance gate lets them through.
#include "boundary/remote_command_table.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/commands/settings/company_settings_json.hpp"
#include "db/connection.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/ledger/tracking_class.hpp"
#include "models/settings/nonprofit_wording.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales_tax/tax_jurisdiction.hpp"
#include "repositories/ledger/currency_location_service_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/ledger/classes.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "services/sales_tax/jurisdictions.hpp"

namespace qv::boundary {

namespace {

// No arguments: any `args` is accepted and ignored. The settings and, as
// "nonprofit_wording", the nonprofit words the screens read.
RemoteResult get_company_settings(const SessionActor&, db::Database& db, json::Value) {
    auto settings = remote(settings::load_company_settings(db));
    if (!settings) return std::unexpected(std::move(settings.error()));
    json::Value reply = company_settings_to_json(*settings);
    reply.set("nonprofit_wording", models::nonprofit_wording_json());
    return reply;
}

// No arguments: {"row_version": n}, the contents version of the company
// settings row now (ledger::contents_version), which update_company_settings
// checks as "expected_row_version". The settings themselves travel in their
// fixed 36-key form, which has no place for it. A client asks this before it
// reads the settings: a save landing between the two leaves it holding a
// version older than what it shows, so its own save is refused as stale and
// never overwrites a change it did not see. No row: {}.
RemoteResult get_company_settings_version(const SessionActor&, db::Database& db, json::Value) {
    return with_contents_version(db, "company_settings", json::Value::object());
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

// No arguments: the active tax rates, as the sales screens list them.
RemoteResult get_tax_rates(const SessionActor&, db::Database& db, json::Value) {
    auto rows = remote(sales::list_active_tax_rates(db));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

// JurisdictionListArgs: an absent filter lists every jurisdiction.
RemoteResult get_tax_jurisdictions(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::JurisdictionListArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto rows = remote(sales_tax::list_tax_jurisdictions(db, a->filter));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

// ClassListArgs: an absent filter lists the whole class tree.
RemoteResult get_classes(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ClassListArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto rows = remote(ledger::list_classes(db, a->filter));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

}  // namespace

void register_lookup_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_company_settings", &get_company_settings);
    binder.bind("get_company_settings_version", &get_company_settings_version);
    binder.bind("get_locations", &get_locations);
    binder.bind("get_tax_rates", &get_tax_rates);
    binder.bind("get_tax_jurisdictions", &get_tax_jurisdictions);
    binder.bind("get_classes", &get_classes);
}

}  // namespace qv::boundary
