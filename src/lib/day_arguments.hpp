// The one rule for days in a command's arguments, run by the typed binding
// (lib/command_binding.hpp) for every JSON argument, so that no list, total or
// report is answered for a day that does not exist ("2026-02-30",
// "0000-00-00", "9999-99-99", "", "abc"). A body that refuses such a day
// keeps its own words (the LAN host's handler of the same service says the
// same); a body that answers ok, or that nothing was found, without changing
// the books is refused with the judgement's words (util/day_arguments.hpp)
// instead. A body that changed the books has taken the text as its service
// reads it (a blank payment day for today) and keeps its answer. "Changed the
// books" counts the rows the body's own thread wrote (db::ThreadWriteWatch,
// db/change_mark.hpp), never another session's on the shared connection. The
// LAN host's remote call runs the same rule (boundary/remote_call.hpp).
#pragma once

#include "util/day_arguments.hpp"

namespace qv::lib {

using qv::day_argument_may_refuse;
using qv::day_argument_refusal;
using qv::names_a_day;

}  // namespace qv::lib
