// The remote error: what a LAN host answers under `err` when a request fails.
// `code` is stable and machine-read by clients (for example `record_busy`
// marks a held record, `device_revoked` ends the connection); `message` is a
// complete sentence shown to the user unchanged; `details` carries structured
// extras for a few codes.
//
// Constructing an error never fails; every text is copied.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace qv {
class AppError;
}
namespace qv::ledger {
struct RowVersionRefusal;
}

namespace qv::boundary {

struct BoundaryError {
    std::string code;
    std::string message;
    // Absent: not written at all. Present, even as JSON null: written.
    std::optional<json::Value> details;

    bool operator==(const BoundaryError&) const = default;
};

// The codes a host produces.
namespace codes {
inline constexpr std::string_view kUnknownCommand = "unknown_command";
inline constexpr std::string_view kInvalidRequest = "invalid_request";
inline constexpr std::string_view kInvalidArgs = "invalid_args";
inline constexpr std::string_view kNotPermitted = "not_permitted";
inline constexpr std::string_view kMaintenance = "maintenance";
inline constexpr std::string_view kStillEditing = "still_editing";
inline constexpr std::string_view kRecordBusy = "record_busy";
inline constexpr std::string_view kLeaseLost = "lease_lost";
inline constexpr std::string_view kStale = "stale";
inline constexpr std::string_view kNotFound = "not_found";
inline constexpr std::string_view kValidation = "validation";
inline constexpr std::string_view kBusinessRule = "business_rule";
inline constexpr std::string_view kInternal = "internal";
inline constexpr std::string_view kTimeout = "timeout";
inline constexpr std::string_view kHostLocked = "host_locked";
inline constexpr std::string_view kDeviceRevoked = "device_revoked";
}  // namespace codes

// The fixed sentences; "{}" marks where a name or text goes.
namespace sentences {
inline constexpr std::string_view kUnknownCommand = "'{}' is not a command this host understands.";
inline constexpr std::string_view kInvalidRequest = "That was not a request this host can read: {}";
inline constexpr std::string_view kNoAccess = "You don't have access to {}.";
inline constexpr std::string_view kReadOnly = "You can look at {}, but not change it.";
inline constexpr std::string_view kAdminOnly = "Only an administrator can do that.";
inline constexpr std::string_view kMaintenanceGate =
    "The books are closed for maintenance by {} — you can look, but changes must wait until it reopens.";
inline constexpr std::string_view kMaintenanceAlready = "The books are already closed for maintenance by {}.";
inline constexpr std::string_view kMaintenanceHandler = "The books are closed for maintenance; changes must wait.";
inline constexpr std::string_view kStillEditing = "{} still editing — ask them to finish, or close with force.";
inline constexpr std::string_view kRecordBusy = "{} is editing this record.";
inline constexpr std::string_view kLeaseLost =
    "Your edit hold expired while this machine was away. Re-open the record before continuing.";
inline constexpr std::string_view kStale =
    "This record changed while you were editing — someone else saved it first. Reload to see the latest before "
    "saving again.";
inline constexpr std::string_view kTimeout = "{} didn't answer in time. Try again, or from the host machine.";
inline constexpr std::string_view kHostLocked =
    "The host machine is locked, so the {} it keeps can't be read. Unlock Quorvane on the host machine, then try "
    "again.";
inline constexpr std::string_view kDeviceRevoked =
    "This machine's access to the host has been revoked. Ask an administrator to pair it again.";
}  // namespace sentences

// `pattern` with its one "{}" replaced by `text` (no other placeholder syntax).
std::string fill_sentence(std::string_view pattern, std::string_view text);

BoundaryError boundary_error(std::string code, std::string message);
BoundaryError boundary_error_with_details(std::string code, std::string message, json::Value details);
// For a fixed code and a fixed sentence.
BoundaryError static_boundary_error(std::string_view code, std::string_view message);

// `invalid_args` with the JSON reader's (or writer's) own description.
BoundaryError invalid_args_error(std::string reader_message);
BoundaryError invalid_args_error(const AppError& json_failure);

// The service error under its remote code: validation -> `validation`, not
// found -> `not_found`, business rule -> `business_rule`, every other kind
// (database, I/O, damaged file, JSON) -> `internal`. The message is the
// display text with its prefix ("Validation error: ..."), the prefix once even
// when the error's own message already starts with it; no details.
BoundaryError boundary_error_from_app_error(const AppError& e);

// A service refusal that arrives as its display text (the services that
// answer with text rather than an AppError): the code follows the text's
// prefix ("Not found: " -> `not_found`, "Business rule violation: " ->
// `business_rule`, "Database error: " -> `internal`); a text with no such
// prefix, or "Validation error: ", is `validation`. The message is the text.
BoundaryError boundary_error_from_display_text(std::string text);

// The ledger's row-version refusal (`stale` with {table, id, row_version}, or
// `not_found`) as a remote error: code and message unchanged, details parsed
// from its compact text (JSON null when it has none).
BoundaryError boundary_error_from_row_version(const ledger::RowVersionRefusal& r);

BoundaryError unknown_command_error(std::string_view name);
BoundaryError invalid_request_error(std::string_view reader_message);
BoundaryError no_access_error(std::string_view area);
BoundaryError read_only_error(std::string_view area);
BoundaryError admin_only_error();
// `maintenance` from the session's gate, details {holder}.
BoundaryError maintenance_gate_error(std::string_view holder);
// `maintenance` from enter_maintenance, details {holder}.
BoundaryError maintenance_already_error(std::string_view holder);
// `maintenance` from a handler that checks the state itself; no details.
BoundaryError maintenance_handler_error();
// `still_editing`: `who` is the phrase built by the maintenance code; details {holders}.
BoundaryError still_editing_error(std::string_view who, const std::vector<std::string>& holders);
// `record_busy`: the holder in the sentence and under details {holder}.
BoundaryError record_busy_error(std::string_view holder);
// `lease_lost`, details JSON null.
BoundaryError lease_lost_error();
// `timeout` naming the outside service ("SimpleFIN", "Stripe").
BoundaryError timeout_error(std::string_view service);
// `host_locked` naming the secret ("bank account numbers", "Stripe key").
BoundaryError host_locked_error(std::string_view what);
BoundaryError device_revoked_error();

}  // namespace qv::boundary
