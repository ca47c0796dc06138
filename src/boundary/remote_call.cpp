#include "boundary/remote_call.hpp"

#include "boundary/area_access.hpp"
#include "boundary/form_choices.hpp"
#include "boundary/news_log.hpp"
#include "boundary/report_areas.hpp"

#include "json/json.hpp"
#include <optional>

#include "app_error.hpp"
#include "boundary/errors.hpp"
#include "boundary/request_reading.hpp"
#include "boundary/versioned_save.hpp"
#include "services/ledger/row_version.hpp"
#include "db/change_mark.hpp"
#include "db/connection.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/recorded_changes.hpp"
#include "services/audit/row_audit.hpp"
#include "services/documents/missing_letters.hpp"
#include "util/day_arguments.hpp"

namespace qv::boundary {

std::optional<BoundaryError> check_command_access(const SessionActor& actor, const RemoteCommand& command) {
    if (actor.is_local) return std::nullopt;
    switch (command.kind) {
        case AccessKind::Read: return check_area_access(actor, command.area, AreaUse::Read);
        case AccessKind::Write: return check_area_access(actor, command.area, AreaUse::Change);
        case AccessKind::Administrator:
            if (actor.is_admin) return std::nullopt;
            return admin_only_error();
        case AccessKind::AnySignedIn: return std::nullopt;
    }
    return admin_only_error();  // an out-of-range kind is refused
}

bool maintenance_gate_applies(const RemoteCommand& command) {
    switch (command.kind) {
        case AccessKind::Read: return false;
        case AccessKind::Write: return true;
        case AccessKind::Administrator: return command.name != "leave_maintenance";
        case AccessKind::AnySignedIn:
            return command.name == "acquire_lease" || command.name == "renew_lease" || changes_saved_report(command.name);
    }
    return true;
}

namespace {

// `command` run as it is, a record change of the audited table with its
// audit in one transaction.
RemoteResult run_audited_command(const SessionActor& actor, db::Database& db, const RemoteCommand& command,
                                 std::string_view name, json::Value args);

// `command` past its checks: the row versions of a versioned read or save
// around the audited run.
RemoteResult run_passed_command(const SessionActor& actor, db::Database& db, const RemoteCommand& command,
                                std::string_view name, json::Value args);

// The first refusal of the days among the members of `args` (an object; an
// array by position names no key), or none.
std::optional<std::string> day_refusal_of(const json::Value& args) {
    const json::Object* members = args.object_if();
    if (!members) return std::nullopt;
    for (const auto& m : *members)
        if (auto r = day_argument_refusal(m.key, &m.value)) return r;
    return std::nullopt;
}

// `command` past its checks, a day that does not exist never answered ok: a
// handler that refuses it keeps its own words; one that answers, or finds
// nothing, without writing a row itself (this thread's count: other sessions
// write on the same connection meanwhile) is refused in the window's words. A
// handler that wrote has taken the text as its service reads it and keeps its
// answer.
RemoteResult run_day_checked_command(const SessionActor& actor, db::Database& db, const RemoteCommand& command,
                                     std::string_view name, json::Value args) {
    const std::optional<std::string> day_refusal = day_refusal_of(args);
    if (!day_refusal) return run_passed_command(actor, db, command, name, std::move(args));
    const db::ThreadWriteWatch writes;
    RemoteResult r = run_passed_command(actor, db, command, name, std::move(args));
    const bool nothing_found = !r && r.error().code == codes::kNotFound;
    if ((r || nothing_found) && !writes.wrote())
        return std::unexpected(boundary_error_from_display_text(*day_refusal));
    return r;
}

}  // namespace

RemoteResult run_remote_command(const SessionActor& actor, db::Database& db, std::string_view name, json::Value args,
                                const MaintenanceQuestion& maintenance) {
    const RemoteCommand* command = find_remote_command(name);
    if (!command || !command->handler) return std::unexpected(unknown_command_error(name));
    // A form's choice list is read for the forms of the areas the actor reads
    // when its own area is not (boundary/form_choices.hpp), and cut to them.
    const AreaSet as_choices = choice_reading_areas(actor, *command);
    if (!as_choices) {
        if (auto refused = check_command_access(actor, *command)) return std::unexpected(std::move(*refused));
    }
    if (maintenance && maintenance_gate_applies(*command)) {
        if (auto holder = maintenance(actor)) return std::unexpected(maintenance_gate_error(*holder));
    }
    ledger::AuditScope scope(actor.display_name);
    const NoticeWriterScope writer(NoticeWriter{actor.display_name, actor.session_tag});
    RemoteResult r = run_day_checked_command(actor, db, *command, name, std::move(args));
    if (r && as_choices) r = cut_to_form_choices(name, as_choices, std::move(*r));
    return r;
}

namespace {

RemoteResult run_passed_command(const SessionActor& actor, db::Database& db, const RemoteCommand& command,
                                std::string_view name, json::Value args) {
    // A read of records kept without an edit version gives each record's
    // contents version as "row_version"; a save of one that names the
    // version its client read ("expected_row_version") is checked against it
    // in the save's transaction, a stale read refused and nothing changed.
    if (const auto* read = ledger::contents_versioned_read(name)) {
        RemoteResult r = run_audited_command(actor, db, command, name, std::move(args));
        if (r) {
            auto g = db::lock_connection(db);
            ledger::add_contents_versions(g.conn(), read->table, *r);
        }
        return r;
    }
    if (const auto* nested = ledger::nested_versioned_read(name)) {
        RemoteResult r = run_audited_command(actor, db, command, name, std::move(args));
        if (r) {
            auto g = db::lock_connection(db);
            ledger::add_nested_contents_versions(g.conn(), *nested, *r);
        }
        return r;
    }
    if (const auto* save = ledger::contents_versioned_save(name)) {
        const json::Value* holder = args.is_object() ? args.find(save->record_key) : nullptr;
        const json::Value* id = holder ? holder->find("id") : nullptr;
        const auto expected = expected_row_version_of(args);
        if (id && id->signed_if() == nullptr && id->unsigned_if() == nullptr) id = nullptr;
        if (id && expected) {
            const std::int64_t record_id =
                id->signed_if() ? *id->signed_if() : static_cast<std::int64_t>(*id->unsigned_if());
            return ledger::save_at_row_version(
                db, ledger::VersionedRecord{save->table, record_id, expected, true},
                [&]() -> RemoteResult {
                    RemoteResult r = run_audited_command(actor, db, command, name, std::move(args));
                    if (r) {
                        auto g = db::lock_connection(db);
                        ledger::add_contents_versions(g.conn(), save->table, *r);
                    }
                    return r;
                },
                [](const RemoteResult& r) { return r.has_value(); },
                [](const ledger::RowVersionRefusal& r) -> RemoteResult {
                    return std::unexpected(boundary_error_from_row_version(r));
                },
                [](const AppError& e) -> RemoteResult { return std::unexpected(boundary_error_from_app_error(e)); });
        }
    }
    return run_audited_command(actor, db, command, name, std::move(args));
}

RemoteResult run_audited_command(const SessionActor& actor, db::Database& db, const RemoteCommand& command,
                                 std::string_view name, json::Value args) {
    // A record change of the audited table runs with its audit in one
    // transaction (services/audit/recorded_changes.hpp), as the desktop's does.
    ledger::RecordedChangeAudit audit(db, name, args);
    if (audit.empty()) return command.handler(actor, db, std::move(args));
    std::optional<RemoteResult> result;
    auto done = db::with_transaction(db, [&]() -> Status {
        audit.begin();
        const ledger::CommandRowsBefore rows_before(db, name, args);
        result.emplace(command.handler(actor, db, std::move(args)));
        if (!*result) return fail(AppError::validation("the command was refused"));
        audit.finish();
        return {};
    });
    if (!done && (!result || *result)) return std::unexpected(boundary_error_from_app_error(done.error()));
    return std::move(*result);
}

}  // namespace

BoundaryReply serve_request_body(const SessionActor& actor, db::Database& db, std::string_view body,
                                 const MaintenanceQuestion& maintenance) {
    auto request = read_boundary_request(body);
    if (!request) return BoundaryReply{0, invalid_request_error(request.error()), {}};
    const documents::MissingLetters missing;
    auto answer = run_remote_command(actor, db, request->command, std::move(request->args), maintenance);
    if (!answer) return BoundaryReply{request->id, std::move(answer.error()), missing.text()};
    return BoundaryReply{request->id, std::move(*answer), missing.text()};
}

}  // namespace qv::boundary
