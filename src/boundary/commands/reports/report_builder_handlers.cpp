// The host's report builder and saved-report commands. The schema, a run
// and the list answer any signed-in user as far as the areas of the rows
// they show allow, and a saved report's changes as far as the areas its
// query reads allow (boundary/report_areas.hpp). A saved report's new
// or changed row is stamped with its author (saved_reports has author
// columns), audited and announced; the delete and the dashboard pin are
// audited and announced. The schema and the list take no arguments.
#include <cstdint>
#include <optional>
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

// Each source of the schema's reply marked with its rows' area ("area"), and
// each field that shows another area's rows with that one, so the window can
// tell before a save whether the caller's grant will hold.
json::Value with_area_marks(json::Value sources) {
    json::Array* list = sources.array_if();
    if (!list) return sources;
    for (auto& source : *list) {
        const json::Value* key = source.find("key");
        if (!key || !key->string_if()) continue;
        const std::string source_key = *key->string_if();  // a copy: setting a member moves the others
        if (const auto area = report_source_area(source_key)) source.set("area", json::Value(area_name(*area)));
        json::Value* fields = source.find("fields");
        json::Array* field_list = fields ? fields->array_if() : nullptr;
        if (!field_list) continue;
        for (auto& field : *field_list) {
            const json::Value* fkey = field.find("key");
            if (!fkey || !fkey->string_if()) continue;
            const std::string field_key = *fkey->string_if();
            if (const auto area = report_field_area(source_key, field_key)) field.set("area", json::Value(area_name(*area)));
        }
    }
    return sources;
}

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
    return with_area_marks(record_result(sources));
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

// The refusal of changing the saved report `id` as it is stored (its query's
// areas), or none; an id that names no saved report is left to the service,
// which says so.
std::optional<BoundaryError> stored_report_change_refusal(const SessionActor& actor, db::Database& db,
                                                          std::int64_t id) {
    if (actor.is_local) return std::nullopt;
    auto all = reports::list_saved_reports(db);
    if (!all) return boundary_error_from_app_error(all.error());
    for (const auto& saved : *all)
        if (saved.id == id) return check_saved_definition_change(actor, saved.definition);
    return std::nullopt;
}

// A saved report is changed by whoever may read every area its query reads
// and change one of them (boundary/report_areas.hpp); an update or a delete
// asks it of the report as stored too, so a report can't be taken over by
// someone who may not run it.
RemoteResult remote_save_custom_report(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SaveReportArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto refused = check_saved_definition_change(actor, a->definition)) return std::unexpected(std::move(*refused));
    auto id = remote(reports::insert_saved_report(db, a->name, a->description, a->definition));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kSavedReportsTable, *id);
    return integer_result(*id);
}

RemoteResult remote_update_custom_report(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::UpdateReportArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto refused = stored_report_change_refusal(actor, db, a->id)) return std::unexpected(std::move(*refused));
    if (auto refused = check_saved_definition_change(actor, a->definition)) return std::unexpected(std::move(*refused));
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
    if (auto refused = stored_report_change_refusal(actor, db, a->id)) return std::unexpected(std::move(*refused));
    if (auto r = remote(reports::delete_saved_report(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kSavedReportsTable, a->id);
    return json::Value();
}

RemoteResult remote_set_report_dashboard(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SetDashboardArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto refused = stored_report_change_refusal(actor, db, a->id)) return std::unexpected(std::move(*refused));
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
