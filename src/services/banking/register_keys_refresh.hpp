// Bringing the register's kept keys (db/register_keys.hpp) up to date: the
// lines of every held account whose entries changed or are new since the
// last time, and every line of an account asked for the first time, each
// finished by the register's own rules and keyed as the query's orders and
// search read it.
//
// A large account is not held in the call that first asks for it: holding
// 200,000 lines takes seconds, and the register answers that call the long
// way (a few hundred milliseconds) instead. Its lines are then held in
// steps (step_register_keys, which services/banking/register_keys_builder.hpp
// runs on a thread of the company's own); from the call after the first
// step on, its pages read the kept keys and the lines not yet kept
// (read_unheld_register_lines), and the kept keys alone after the last.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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
// While an account is held in steps, a page newest first in the register's
// order reads the entries not yet held from the newest down, the first
// `first_unheld_entries` entry ids at once and, each time after, as many
// as the page still needs by the share shown so far (four times the last
// at most), until its page is known (register_key_pages.cpp).
struct RegisterKeysLimits {
    std::int64_t at_once = 10000;
    std::int64_t per_step = 100;
    std::int64_t step_ms = 100;
    std::int64_t yield_ms = 12;
    std::int64_t first_unheld_entries = 2048;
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

// refresh_register_keys, telling how far the account's held lines may be
// read: none when they may not (as false above); else the id of the last
// entry whose lines are held, and current, (INT64_MAX when the account is
// held whole; 0 when none of its lines is held yet). While the account is
// held in steps its held lines are those of its posted entries up to that
// id, each day's sums exact through them (the register's order within a
// day is entry id, then line id).
std::optional<std::int64_t> refresh_register_keys_through(db::Connection& conn, std::int64_t ledger);

// refresh_register_keys_through's answer when bringing the keys up to date
// would write nothing (no entry changed and no line posted since they last
// were, the account held whole or in steps), from the keys alone: for a
// connection that may not write (the company's reading one), inside the
// caller's read transaction, so that the pages read after it agree with it.
// None when the refresh would write (or the keys are not in the file): the
// caller then asks under the lock.
std::optional<std::int64_t> register_keys_through_as_kept(db::Connection& conn, std::int64_t ledger);

// Each line of ledger account `ledger`'s posted entries after entry
// `after` (and through entry `last`, when given), finished as it would be
// held (in no set order): its day, entry
// id, line id, debit, credit and fields (which last the call only). Under
// the caller's lock; a failure of `put` ends the read with it.
// `what` says what the fields hold besides the day and the amounts: the
// texts (register_query_reads_texts), the cleared mark (else false) and
// the to-print mark (read with the texts in any case; else false).
// `piece` (register_search_piece's, or empty): a line whose texts may not
// hold it (register_row_may_hold) is given unfinished, with no fields (null):
// it is no match of the search the piece is of. `categories`: with the
// texts, whether the fields hold the category (else it may be left empty:
// for a query that neither searches nor orders by it).
struct UnheldLineRead {
    bool texts = true;
    bool cleared = false;
    bool to_print = false;
    std::string_view piece = {};
    bool categories = true;
};
using UnheldLineSink = std::function<Status(std::string_view date, std::int64_t entry, std::int64_t line,
                                            double debit, double credit, const RegisterLineFields* fields)>;
Status read_unheld_register_lines(db::Connection& conn, std::int64_t ledger, std::int64_t after,
                                  const UnheldLineRead& what, const UnheldLineSink& put,
                                  std::optional<std::int64_t> last = std::nullopt);

// Each line on ledger account `ledger` of the posted entries `entries`
// (ids ascending), finished as read_unheld_register_lines gives it with the
// texts, in entry id then line id order; `cleared` as UnheldLineRead's.
// Under the caller's lock; a failure of `put` ends the read with it.
Status read_register_entry_lines(db::Connection& conn, std::int64_t ledger, const std::vector<std::int64_t>& entries,
                                 bool cleared, const UnheldLineSink& put);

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
// page asked for last, so that its pages read fewer lines not yet held);
// else the one of the lowest id.
bool step_register_keys(db::Connection& conn, const std::function<bool()>& waited = {},
                        std::chrono::milliseconds share = std::chrono::milliseconds(0),
                        std::optional<std::int64_t> first = std::nullopt);

}  // namespace qv::banking
