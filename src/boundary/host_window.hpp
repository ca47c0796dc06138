// The hosting computer's own window as a caller of the host's leases and
// change notices: a local caller (every access test passes), named to LAN
// users as "{login} on the host computer", its notices tagged kHostWindowTag.
#pragma once

#include "boundary/session_actor.hpp"

namespace qv::boundary {

SessionActor host_window_actor();

}  // namespace qv::boundary
