#include "boundary/remote_call.hpp"

#include "boundary/area_access.hpp"

#include "json/json.hpp"
#include <optional>

#include "app_error.hpp"
#include "boundary/errors.hpp"
#include "db/connection.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/recorded_changes.hpp"
#include "services/audit/row_audit.hpp"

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
        case AccessKind::AnySignedIn: return command.name == "acquire_lease" || command.name == "renew_lease";
    }
    return true;
}

RemoteResult run_remote_command(const SessionActor& actor, db::Database& db, std::string_view name, json::Value args,
                                const MaintenanceQuestion& maintenance) {
    const RemoteCommand* command = find_remote_command(name);
    if (!command || !command->handler) return std::unexpected(unknown_command_error(name));
    if (auto refused = check_command_access(actor, *command)) return std::unexpected(std::move(*refused));
    if (maintenance && maintenance_gate_applies(*command)) {
        if (auto holder = maintenance(actor)) return std::unexpected(maintenance_gate_error(*holder));
    }
    ledger::AuditScope scope(actor.display_name);
    // A record change of the audited table runs with its audit in one
    // transaction (services/audit/recorded_changes.hpp), as the desktop's does.
    ledger::RecordedChangeAudit audit(db, name, args);
    if (audit.empty()) return command->handler(actor, db, std::move(args));
    std::optional<RemoteResult> result;
    auto done = db::with_transaction(db, [&]() -> Status {
        audit.begin();
        const ledger::CommandRowsBefore rows_before(db, name, args);
        result.emplace(command->handler(actor, db, std::move(args)));
        if (!*result) return fail(AppError::validation("the command was refused"));
        audit.finish();
        return {};
    });
    if (!done && (!result || *result)) return std::unexpected(boundary_error_from_app_error(done.error()));
    return std::move(*result);
}

BoundaryReply serve_request_body(const SessionActor& actor, db::Database& db, std::string_view body,
                                 const MaintenanceQuestion& maintenance) {
    auto request = json::read_text_unique_keys<BoundaryRequest>(body);
    if (!request) return BoundaryReply{0, invalid_request_error(request.error().message())};
    auto answer = run_remote_command(actor, db, request->command, std::move(request->args), maintenance);
    if (!answer) return BoundaryReply{request->id, std::move(answer.error())};
    return BoundaryReply{request->id, std::move(*answer)};
}

}  // namespace qv::boundary
