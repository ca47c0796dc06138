// The desktop's edit-version check in the dispatch: a form that read its
// record with an edit version (`row_version`) sends it back with the save as
// `expectedRowVersion`, as the LAN client does, and a save made on a read
// that another change has since overtaken (a LAN user's, another window's)
// is refused before its body runs, in words, with the way to see the other
// change. A save without a version, or a command outside the list, passes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::lib {

class AppState;

// The table of the record each versioned save command changes, or empty.
std::string_view edit_version_table(std::string_view command);

// None when the call may run; otherwise the refusal text: the row-version
// check's words (the record changed: reload to see the latest; or the record
// no longer exists). The record is the object member of the arguments under
// the command's record key with an integer `id`.
std::optional<std::string> edit_version_refusal(AppState& state, std::string_view command,
                                                std::string_view args_json);

}  // namespace qv::lib
