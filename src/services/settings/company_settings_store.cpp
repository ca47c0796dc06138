/*
 * Stores the company settings in a fixed order: check, read the old record, save, audit a changed
 * entity type, read back. The old record must be read before the save overwrites it.
 */
#include "services/settings/company_settings_store.hpp"

#include <string>

#include "json/json.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/settings/company_settings_checks.hpp"

namespace qv::settings {

namespace {

// Gives the audit row's old or new value as JSON text, for example {"entity_type":"llc"}.
std::string entity_type_value(const std::string& entity_type) {
    json::Value v = json::Value::object();
    v.set("entity_type", json::Value(entity_type));
    return json::write(v);
}

}  // namespace

Result<models::CompanySettings> store_company_settings(db::Database& db, const models::CompanySettings& settings) {
    if (auto ok = check_company_settings(settings); !ok) return fail(ok.error());
    auto previous = load_company_settings(db);  // a failure only skips the audit
    if (auto saved = save_company_settings(db, settings); !saved) return fail(saved.error());
    // The audit comes after the save, so a refused or failed save leaves no audit row.
    if (previous && previous->entity_type != settings.entity_type) {
        (void)ledger::write_audit_log(db, "company_settings", 1, ledger::kAuditUpdate,
                                      entity_type_value(previous->entity_type), entity_type_value(settings.entity_type));
    }
    return load_company_settings(db);
}

}  // namespace qv::settings
