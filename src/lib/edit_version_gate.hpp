// The desktop's edit-version check in the dispatch: a form that read its
// record with an edit version (`row_version`) sends it back with the save as
// `expectedRowVersion`, as the LAN client does, and a save made on a read
// that another change has since overtaken (a LAN user's, another window's)
// is refused in words, with the way to see the other change, and changes
// nothing. The check and the save's writes are one transaction
// (ledger::save_at_row_version), so no change can come between them. A save
// without a version runs unchecked, in that transaction too; a command
// outside the list runs as it is.
//
// The same table names the record every such save changes, so every field
// the save changed is in the audit trail with its old and new value: the
// fields its service's own audit rows did not log are written as one more
// "UPDATE" row of that record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/dispatch.hpp"

namespace qv::lib {

class AppState;

// One save command of a form and where its record is: the member `record_key`
// of the arguments holding the record with its integer `id`, or (an empty
// record key) the top-level argument `id_key`.
struct VersionedSave {
    std::string_view command;
    std::string_view table;
    std::string_view record_key;
    // Whether the form's read gives the record's edit version, and the form
    // sends it back. (A record whose stored figures the program itself
    // rewrites as it reads, a budget's totals or an account's balance, moves
    // its version without anyone's edit; its form saves unchecked.)
    bool form_sends_version = true;
    std::string_view id_key = "id";
};

// Every save command of the table.
std::span<const VersionedSave> versioned_saves();

// A settings record (one row, id 1, of `table`) with no edit version column:
// its version is its contents' digest (ledger::contents_version). The reply of
// `read`, and of `save`, gives it as "row_version" beside the record's own
// keys; `save` sent with "expectedRowVersion" other than the row's version now
// is refused in the row-version check's words and changes nothing.
struct SettingsRecord {
    std::string_view read;
    std::string_view save;
    std::string_view table;
};

// Every settings record of the table.
std::span<const SettingsRecord> settings_records();

// The table of the record each versioned save command changes, or empty.
std::string_view edit_version_table(std::string_view command);

// Runs `body` for the call `command` with `args_json`: a save of the table
// that names its record runs as ledger::save_at_row_version, checked when it
// names the version it read (the record changed: the row-version check's
// words, "… Reload to see the latest …"; gone: "That record no longer
// exists."), and audited as above; a settings read or save gives its record's
// contents version, the save checked the same way (not audited here: the
// settings stores log what they log); every other call runs as it is.
// Unreadable arguments run the body, which answers them in its own words.
CommandReply run_at_edit_version(AppState& state, std::string_view command, std::string_view args_json,
                                 const std::function<CommandReply()>& body);

}  // namespace qv::lib
