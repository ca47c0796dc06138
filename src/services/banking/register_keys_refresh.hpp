// Bringing the register's kept keys (db/register_keys.hpp) up to date: the
// lines of every held account whose entries changed or are new since the
// last time, and every line of an account asked for the first time, each
// finished by the register's own rules and keyed as the query's orders and
// search read it.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "db/connection.hpp"

namespace qv::banking {

// Under the caller's lock: true when the held lines of ledger account
// `ledger` (a bank account's) are those the register shows now, and may be
// read; false when the keys are not in the file or could not be written
// (a read-only or busy file), and nothing was changed. The writes are the
// kept keys' only, in a savepoint of their own. Costs the changed entries'
// lines, or, the first time for an account, a read of its whole history.
bool refresh_register_keys(db::Connection& conn, std::int64_t ledger);

}  // namespace qv::banking
