// The host's report builder and saved-report commands. The schema, a run
// and the list answer any signed-in user as far as the areas of the rows
// they show allow (boundary/report_areas.hpp). A saved report's new
// or changed row is stamped with its author (saved_reports has author
// columns), audited and announced; the delete and the dashboard pin are
// audited and announced. The schema and the list take no arguments.
#include <cstdint>
#include <vector>

#include "boundary/area_access.hpp"
#include "boundary/report_areas.hpp"
#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/json.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/reports/report_builder.hpp"
#include "models/reports/report_query.hpp"
#include "services/reports/report_catalog.hpp"
#include "services/reports/report_runner.hpp"
#include "services/reports/saved_reports.hpp"

namespace qv::boundary {

namespace {

constexpr const char* kSavedReportsTable = "saved_reports";

// Only the sources whose rows' area the caller may read, each with only the
// fields it may read: what would be refused is not offered.
RemoteResult remote_get_report_builder_schema(const SessionActor& actor, db::Database&, json::Value) {
    auto sources = reports::report_data_source_catalog();
    std::erase_if(sources, [&](const models::ReportBuilderSource& s) {
        const auto area = report_source_area(s.key);
        return !area || !may_read_area(actor, *area);
    });
    for (auto& s : sources) {
        std::erase_if(s.fields, [&](const models::ReportBuilderField& f) {
            const auto area = report_field_area(s.key, f.key);
            return area && !may_read_area(actor, *area);
        });
    }
    return record_result(sources);
}

// A query answers the rows of its source's area and of the fields it names,
// so it needs each of those areas' reading grant.
RemoteResult remote_run_custom_report(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RunReportArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto refused = check_report_query_access(actor, a->query)) return std::unexpected(std::move(*refused));
    auto r = remote(reports::run_report_query(db, a->query));
    if (!r) return std::unexpected(std::move(r.error()));
    return record_result(*r);
}

// The saved reports whose definitions the caller may run; one whose
// definition no longer reads is listed to a books reader only.
RemoteResult remote_list_custom_reports(const SessionActor& actor, db::Database& db, json::Value) {
    auto r = remote(reports::list_saved_reports(db));
    if (!r) return std::unexpected(std::move(r.error()));
    std::erase_if(*r, [&](const models::SavedReport& saved) {
        auto query = json::read_text<models::ReportQuery>(saved.definition);
        if (!query) return !may_read_area(actor, Area::Books);
        return !may_read_report_query(actor, *query);
    });
    return record_result(*r);
}

RemoteResult remote_save_custom_report(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SaveReportArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(reports::insert_saved_report(db, a->name, a->description, a->definition));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kSavedReportsTable, *id);
    return integer_result(*id);
}

RemoteResult remote_update_custom_report(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::UpdateReportArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_at_row_version(db, kSavedReportsTable, a->id, a->expected_row_version, [&]() -> RemoteResult {
        if (auto r = remote(reports::update_saved_report(db, a->id, a->name, a->description, a->definition)); !r)
            return std::unexpected(std::move(r.error()));
        record_remote_update(actor, db, kSavedReportsTable, a->id);
        return json::Value();
    });
}

RemoteResult remote_delete_custom_report(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(reports::delete_saved_report(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kSavedReportsTable, a->id);
    return json::Value();
}

RemoteResult remote_set_report_dashboard(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SetDashboardArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(reports::set_saved_report_dashboard(db, a->id, a->on_dashboard)); !r)
        return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kSavedReportsTable, a->id);
    return json::Value();
}

}  // namespace

void register_report_builder_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_report_builder_schema", &remote_get_report_builder_schema);
    binder.bind("run_custom_report", &remote_run_custom_report);
    binder.bind("list_custom_reports", &remote_list_custom_reports);
    binder.bind("save_custom_report", &remote_save_custom_report);
    binder.bind("update_custom_report", &remote_update_custom_report);
    binder.bind("delete_custom_report", &remote_delete_custom_report);
    binder.bind("set_report_dashboard", &remote_set_report_dashboard);
}

}  // namespace qv::boundary
