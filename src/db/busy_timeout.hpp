// How long a statement on a company file waits for another writer of the
// file before it fails busy, in milliseconds: the time-out every opened
// connection starts with and is set back to after a shorter wait.
#pragma once

namespace qv::db {

inline constexpr int kOpenBusyTimeoutMs = 5000;

}  // namespace qv::db
