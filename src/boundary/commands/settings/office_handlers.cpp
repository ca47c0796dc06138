// The host's administrator commands of the office table: the company
// settings, the nonprofit chart and the audit log. A client cannot change the
// stored logo path: the host's own path is kept whatever the request holds.
#include <string>

#include "boundary/commands/settings/company_settings_json.hpp"
#include "boundary/handler.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "boundary/versioned_save.hpp"
#include "models/ledger/remote_books_args.hpp"
#include "models/settings/company_settings.hpp"
#include "models/settings/company_settings_args.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/audit/audit_log_reader.hpp"
#include "services/audit/audit_names.hpp"
#include "services/ledger/nonprofit_chart.hpp"
#include "services/settings/company_settings_store.hpp"

namespace qv::boundary {

namespace {

constexpr const char* kCompanySettingsTable = "company_settings";

// The settings as stored after the change, in their fixed 36-key form (no
// version: the client asks get_company_settings_version). A top-level
// "expected_row_version" is the contents version the client read: when the
// row has another one now the save is refused as stale and changes nothing; a
// save without one (a client that predates the lookup) runs unchecked. The
// check, the read of the host's logo path and the save are one transaction.
// The audit row of an entity-type change is the store's; every change is
// announced as ("company_settings", 1).
RemoteResult remote_update_company_settings(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CompanySettingsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto saved = remote_checked_at_contents_version(
        db, kCompanySettingsTable, expected_row_version_of(args), [&]() -> RemoteResult {
            auto current = remote(settings::load_company_settings(db));
            if (!current) return std::unexpected(std::move(current.error()));
            a->settings.logo_path = current->logo_path;
            auto stored = remote(settings::store_company_settings(db, a->settings));
            if (!stored) return std::unexpected(std::move(stored.error()));
            return company_settings_to_json(*stored);
        });
    if (saved) announce_row_change(db, kCompanySettingsTable, 1);
    return saved;
}

// What the set-up changed; no change notice.
RemoteResult remote_apply_nonprofit_chart(const SessionActor&, db::Database& db, json::Value) {
    auto report = remote(ledger::run_nonprofit_chart(db));
    if (!report) return std::unexpected(std::move(report.error()));
    return record_result(*report);
}

// Newest first, each row with the names the screens give its records; an
// empty filter gives at most 500 rows.
RemoteResult remote_get_audit_log(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AuditArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto rows = audit::query_audit_trail(db, a->filter);
    if (!rows) return std::unexpected(boundary_error(std::string(codes::kInternal), rows.error()));
    return record_result(*rows);
}

}  // namespace

void register_office_handlers(RemoteHandlerBinder& binder) {
    binder.bind("update_company_settings", &remote_update_company_settings);
    binder.bind("apply_nonprofit_chart", &remote_apply_nonprofit_chart);
    binder.bind("get_audit_log", &remote_get_audit_log);
}

}  // namespace qv::boundary
