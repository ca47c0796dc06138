/*
 * Runs a command's body and its audit in one transaction, so that both are kept or both undone;
 * with no books open or nothing to audit, the body runs bare.
 */
#include "lib/record_audit_gate.hpp"

#include <optional>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "services/audit/recorded_changes.hpp"

namespace qv::lib {

CommandReply run_recording_changes(AppState& state, std::string_view command, std::string_view args_json,
                                   const std::function<CommandReply()>& body) {
    if (!state.database) return body();
    ledger::RecordedChangeAudit audit(*state.database, command, args_json);
    if (audit.empty()) return body();
    std::optional<CommandReply> reply;
    auto done = db::with_transaction(*state.database, [&]() -> Status {
        audit.begin();
        reply.emplace(body());
        if (!reply->ok) return fail(AppError::validation("the command failed"));
        audit.finish();
        return {};
    });
    // A failed body's own reply goes out unchanged, but a reply of success is replaced by the
    // error when the transaction failed after it.
    if (!done && (!reply || reply->ok)) return CommandReply{false, format_app_error(done.error())};
    return std::move(*reply);
}

}  // namespace qv::lib
