// The audit of the desktop's commands that make, remove or otherwise change
// a record outside a form's save (create, delete, void, cancel, approve,
// dispose, apply ...), in the dispatch: every such change is in the audit
// trail with its values, whether or not the command's service logs it.
//
// Each command of the table runs in one transaction (db::with_transaction;
// the service's own transaction joins it) together with its audit, so a
// refused or failed command leaves no audit row, and an audited change
// cannot be kept without its row. After the body succeeds:
//   - every row of the command's table added by it is logged as "INSERT"
//     with the new record's values, unless its service logged that insert;
//   - the record the arguments name is logged as "DELETE" with its old
//     values when it is gone, or, still there, as an "UPDATE" of each field
//     that changed and that the service's own rows did not log.
// A command outside the table (services/audit/recorded_changes.hpp) runs as
// it is.
#pragma once

#include <functional>
#include <string_view>

#include "lib/dispatch.hpp"

namespace qv::lib {

class AppState;

// Runs `body` for the call `command` with `args_json`, audited as above when
// the command is in the table and books are open; otherwise as it is.
CommandReply run_recording_changes(AppState& state, std::string_view command, std::string_view args_json,
                                   const std::function<CommandReply()>& body);

}  // namespace qv::lib
