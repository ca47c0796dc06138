// The hosting computer's own edit forms hold the record they show as a LAN
// user's form does, while this computer hosts its books: a LAN user opening
// the record is told who is editing it (record_busy naming the host window,
// boundary/host_window.hpp) and their save is refused while it is held.
//
// hold_hosted_record {table, id}: renews the window's lease, or takes it when
// it has none; {"held":true}. Refused in the holder's words ("Ann is editing
// this record.") while a LAN user holds it. Not hosting: {"held":false},
// nothing held.
// release_hosted_record {table, id}: gives the window's lease back, hosting
// or not; null.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

void register_host_lease_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
