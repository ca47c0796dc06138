// Holding a large account's register lines in the background: the steps of
// step_register_keys (services/banking/register_keys_refresh.hpp), run one
// at a time on a thread of the open company's own (db/background_steps.hpp),
// each under one hold of the connection lock, taken in turn with the
// commands (so the holding goes on while searches follow one another), with
// a short pause between them so that the commands waiting for the lock, and
// a command taking it again, go first.
// A step gives way to a command waiting for the lock once it has run
// RegisterKeysLimits::yield_ms, and as long as it waited for its turn (up
// to 400 ms): a command asked while the builder runs alone waits about
// yield_ms and one run of lines; behind commands back to back each step
// takes about as long as the command before it, so the builder has about
// half the lock. While it runs the connection checkpoints its log less
// often. A searched or reordered page of an account held in steps takes
// the steps itself meanwhile (keep_register_lines).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace qv::db {
class Connection;
class Database;
}

namespace qv::models {
struct RegisterQuery;
}

namespace qv::banking {

// Starts the company's builder, unless it is running (it then takes one
// more look when it runs out of steps). It stops when no account is left to
// hold, when a step fails, or when the company closes: `db` must outlive
// its shared states (it does: they are its own), and its destructor waits
// for the step under way. Thread-safe; call without the connection lock or
// with it. `asked_ledger`: the ledger account a page was just read of; while
// it is held in steps its lines are held before any other account's.
void hold_register_keys_in_background(db::Database& db, std::optional<std::int64_t> asked_ledger = std::nullopt);

// After a read of `query` of ledger account `ledger` from `db`, still under
// the lock (`conn`): starts the builder when the kept keys answer such a
// query and some account is still being held in steps (one the page did
// not ask for), `ledger` first.
void hold_register_keys_for(db::Database& db, db::Connection& conn, const models::RegisterQuery& query,
                            std::int64_t ledger);

// For a searched or reordered page of ledger account `ledger` (a bank
// account's): brings its kept lines up to date and, while it is held in
// steps, takes the steps itself, this account's first, each under a hold
// of the connection lock of its own (so that saves and the register's date
// page go on between them; the company's builder takes its turns too), until
// the account is held whole. True then; false when the keys can't be kept
// (not in the file, a read-only or busy file, a step that failed twice in a
// row) or `most` has passed: the caller reads the long way. Call without
// the lock or with it (a caller holding it holds it throughout).
bool keep_register_lines(db::Database& db, std::int64_t ledger,
                         std::chrono::milliseconds most = std::chrono::seconds(30));

}  // namespace qv::banking
