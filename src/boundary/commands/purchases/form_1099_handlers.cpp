// The LAN host's Form 1099 commands: the year's report, the account picker,
// saving what counts, and the eligible vendors. They call the services of
// the local commands.
#include "boundary/handler.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/purchases/form_1099.hpp"
#include "models/purchases/vendor.hpp"
#include "services/purchases/form_1099.hpp"
#include "services/purchases/form_1099_settings.hpp"
#include "services/purchases/vendors.hpp"

namespace qv::boundary {

namespace {

// Without a threshold the year's default (600 through 2025, 2000 from 2026).
RemoteResult remote_get_1099_report(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::Report1099Args>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(
        purchases::build_1099_report(db, a->tax_year, a->threshold.value_or(models::default_1099_threshold(a->tax_year))));
}

RemoteResult remote_get_1099_accounts(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TaxYearArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::list_1099_accounts(db, a->tax_year));
}

RemoteResult remote_save_1099_settings(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::Save1099Args>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::update_1099_settings(db, a->settings));
}

RemoteResult remote_get_1099_eligible_vendors(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(purchases::list_1099_vendor_summaries(db));
}

}  // namespace

void register_form_1099_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_1099_report", &remote_get_1099_report);
    binder.bind("get_1099_accounts", &remote_get_1099_accounts);
    binder.bind("save_1099_settings", &remote_save_1099_settings);
    binder.bind("get_1099_eligible_vendors", &remote_get_1099_eligible_vendors);
}

}  // namespace qv::boundary
