// One remote command from name to answer, in the session's fixed order:
// lookup, access check, maintenance gate, handler (with the audit context of
// the caller around it). The host session adds what belongs to the
// connection around this: the device check before, the credential slot
// around, and the reply frame after.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "boundary/remote_command_table.hpp"
#include "boundary/messages.hpp"

namespace qv::db {
class Database;
}

namespace qv::boundary {

// Passes (nothing) or the `not_permitted` refusal, by the command's kind:
// read -> the area readable ("You don't have access to {area}."), write -> the
// area writable ("You can look at {area}, but not change it.", or the
// read refusal when the area is not even readable),
// administrator -> is_admin ("Only an administrator can do that."), any
// signed-in user -> always. An actor with is_local passes everything.
std::optional<BoundaryError> check_command_access(const SessionActor& actor, const RemoteCommand& command);

// Whether the maintenance gate applies: write always, administrator except
// `leave_maintenance`, any signed-in user only for `acquire_lease`,
// `renew_lease` and the changes of a saved report (boundary/report_areas.hpp),
// read never.
bool maintenance_gate_applies(const RemoteCommand& command);

// The maintenance question: the holder's display name when the books are
// closed for maintenance by an identity other than the actor's, else none.
using MaintenanceQuestion = std::function<std::optional<std::string>(const SessionActor&)>;

// Looks `name` up (a listed name without a handler is unknown), checks
// access (a form's choice list read for another area's forms passes, its
// answer cut to what those forms need: boundary/form_choices.hpp), asks `maintenance` (when given and the gate applies), then calls
// the handler under an audit scope naming the actor. Never throws; every
// refusal is a BoundaryError.
// The days among `args`' members (util/day_arguments.hpp: "as_of_date",
// "start_date", the day members of a "filter" record) fall under the window's
// rule: when one is no real day, a handler's own refusal keeps its words, and
// an ok or `not_found` answer that wrote no row is replaced by the
// `validation` refusal "Validation error: {Label} must be a valid date in
// YYYY-MM-DD format" (the window's words for the same key).
RemoteResult run_remote_command(const SessionActor& actor, db::Database& db, std::string_view name, json::Value args,
                                const MaintenanceQuestion& maintenance = {});

// One request frame body to its reply: unreadable (a member given twice
// anywhere included) -> id 0 with `invalid_request`; otherwise the request's
// id with run_remote_command's answer, and the letters no installed font
// could draw in the documents it made (noted while it ran).
BoundaryReply serve_request_body(const SessionActor& actor, db::Database& db, std::string_view body,
                                 const MaintenanceQuestion& maintenance = {});

}  // namespace qv::boundary
