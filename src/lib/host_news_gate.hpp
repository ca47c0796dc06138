// While this computer hosts its books on the LAN, what a desktop command
// changes reaches the clients as a LAN user's save does: after the command
// succeeds, a change notice for each row it wrote of a table whose notices
// clients read (boundary/notice_readers.hpp). A command that writes more
// rows than a note keeps (db/row_write_note.hpp) announces the tables past
// them with row id 0, which every list of those tables reads as a change.
// Every notice the command writes names this computer's window as its writer
// (boundary/host_window.hpp), so a LAN user's form says who changed its record.
// A failed command announces nothing; a read (a `get_` command, or one the
// LAN's table lists as a read), a call without a running host or without
// books runs as it is.
#pragma once

#include <functional>
#include <string_view>

#include "lib/dispatch.hpp"

namespace qv::lib {

class AppState;

CommandReply run_announcing_to_clients(AppState& state, std::string_view command,
                                       const std::function<CommandReply()>& body);

}  // namespace qv::lib
