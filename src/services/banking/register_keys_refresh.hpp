// Bringing the register's kept keys (db/register_keys.hpp) up to date: the
// lines of every held account whose entries changed or are new since the
// last time, and every line of an account asked for the first time, each
// finished by the register's own rules and keyed as the query's orders and
// search read it.
//
// A large account is not held in the call that first asks for it: holding
// 200,000 lines takes seconds, under the connection lock. Its lines are held
// in steps (step_register_keys), each a short hold of the lock, so that
// saves and the register's date page go on between them: by the thread of
// the company's own (services/banking/register_keys_builder.hpp), or by a
// searched page that waits for them. Its searched and reordered pages are
// read from the kept lines once they are kept whole, never before.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "services/banking/register_query.hpp"

namespace qv::banking {

// How many lines are held at once. An account of more lines than `at_once`
// (asked for the first time, or again after a change to most held lines)
// is held in steps, each of runs of about `per_step` lines (an entry's
// lines are never split between runs) until `step_ms` milliseconds have
// passed since the step began (0: one run a step), or, once `yield_ms`
// have, a command waits for the lock. Counts at least 1. A run's lines go
// into the column orders' indexes at random places: 100 lines take some
// 2–6 ms, so a command asked while a step runs waits about `yield_ms` and
// one run at most.
struct RegisterKeysLimits {
    std::int64_t at_once = 10000;
    std::int64_t per_step = 100;
    std::int64_t step_ms = 100;
    std::int64_t yield_ms = 12;
};
RegisterKeysLimits register_keys_limits();
// For tests, which hold small books in steps; process-wide.
void set_register_keys_limits(RegisterKeysLimits limits);

// Under the caller's lock: true when the held lines of ledger account
// `ledger` (a bank account's) are those the register shows now, and may be
// read; false when the keys are not in the file or could not be written
// (a read-only or busy file), and nothing was changed, or when the account
// is being held in steps (from this call on, if it is large and was not
// held). The writes are the kept keys' only, in a savepoint of their own.
// Costs the changed entries' lines, or, the first time for an account of no
// more than `at_once` lines, a read of its whole history.
bool refresh_register_keys(db::Connection& conn, std::int64_t ledger);

// refresh_register_keys_through's answer for an account held whole.
inline constexpr std::int64_t kRegisterKeptWhole = std::numeric_limits<std::int64_t>::max();

// refresh_register_keys, telling how far the account's lines are held:
// none when the keys are not in the file or could not be written (as false
// above); else the id of the last entry whose lines are held, and current,
// (kRegisterKeptWhole when the account is held whole; 0 when none of its
// lines is held yet). While the account is held in steps its held lines
// are those of its posted entries up to that id, each day's sums exact
// through them (the register's order within a day is entry id, then line
// id); no page reads them before the last step.
std::optional<std::int64_t> refresh_register_keys_through(db::Connection& conn, std::int64_t ledger);

// refresh_register_keys_through's answer when bringing the keys up to date
// would write nothing (no entry changed and no line posted since they last
// were, the account held whole or in steps), from the keys alone: for a
// connection that may not write (the company's reading one), inside the
// caller's read transaction, so that the pages read after it agree with it.
// None when the refresh would write (or the keys are not in the file): the
// caller then asks under the lock.
std::optional<std::int64_t> register_keys_through_as_kept(db::Connection& conn, std::int64_t ledger);

// Under the caller's lock: true when some account is being held in steps.
bool register_keys_building(db::Connection& conn);

// Under the caller's lock: brings the held lines up to date, then holds the
// next step of the first account being held in steps, all in a savepoint
// of its own. True when an account is still being held in steps after it;
// false when none is, or when the keys could not be written (nothing was
// changed then). `waited` (when given) tells whether a command waits for
// the lock: the step then ends once it has run `yield_ms`. `share` makes
// the step's longest time at least that (a builder that waited that long
// for its turn takes as long a one). `first`: the ledger account whose
// lines the step holds when it is among those held in steps (the account a
// page asked for last, or the one a page waits for); else the one of the
// lowest id.
bool step_register_keys(db::Connection& conn, const std::function<bool()>& waited = {},
                        std::chrono::milliseconds share = std::chrono::milliseconds(0),
                        std::optional<std::int64_t> first = std::nullopt);

}  // namespace qv::banking
