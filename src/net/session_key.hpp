// The company file's encryption password held in memory for this run: the
// managed state `SessionKey`. One type serves the whole program; it lives with
// the sealing of stored values, which keeps the derived key beside it.
#pragma once

#include "services/crypto/session_key.hpp"

namespace qv::net {

using SessionKey = crypto::SessionKey;

}  // namespace qv::net
