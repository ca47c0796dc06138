#include "boundary/remote_call.hpp"

#include "boundary/area_access.hpp"

#include "json/json.hpp"
#include "services/audit/audit_log.hpp"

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
    return command->handler(actor, db, std::move(args));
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
