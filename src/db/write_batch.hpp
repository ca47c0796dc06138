// A long run of independent units (an import's blocks or documents) written
// in short transactions: while a batch is open the connection lock is held
// (other threads wait for its commit instead of joining it); each unit runs
// under its own savepoint, so a failed unit leaves nothing of itself and the
// units around it stay; the batch commits once it has been open for its time
// budget, on `commit()`, and when the WriteBatch is destroyed. Other users of
// the file see whole units only, a budget's worth at a time.
//
// A batch can be lost: a failed COMMIT (rolled back here) or a unit whose
// error made the database abandon the whole transaction. The caller then
// runs that batch's units again, each committed on its own (`commit_each`).
// Inside a transaction the thread already holds, the units join it (each
// still under its savepoint) and nothing is committed here.
//
// In a batch of its own the derived tables kept by triggers are paused: the
// ledger and cash totals (see pause_ledger_totals) take its journal lines,
// and the accounts' running balances their moves, the noncash entries list
// its new entries, the receipt and bill payment totals and the dashboard's
// open documents and credits its new invoices, bills and credits
// (pause_noncash_entries, pause_receipt_totals, pause_bill_paid_totals,
// pause_open_due_totals, pause_open_credit_totals), each in one pass just
// before the commit; so a
// unit must not read them or the balances. A batch joined to the caller's
// transaction pauses nothing.
//
// A run whose units insert journal lines, invoice lines and bill lines only
// under the entries, invoices and bills they insert themselves may also have
// the derived sets' insert triggers parked for each batch (park_triggers; see
// db/parked_triggers.hpp): taken off after the pause and put back before the
// totals' pass. A batch whose rows break that rule is lost at its commit; its
// replay, unit by unit, parks nothing.
//
// A run whose units rarely fail may have them run bare (bare_units): in a
// batch of its own, not in commit_each mode, a unit then has no savepoint,
// which would have every page it first changes copied aside; a failed unit
// instead loses its whole batch, rolled back at once, and the run replays
// it unit by unit as any lost batch. From that loss on every unit has its
// savepoint again (the triggers stay parked).
//
// Once a batch is otherwise lost the run parks nothing more (each rollback of parked
// triggers makes the connection read the schema again).
//
// A run asked to stop (db/run_stop.hpp: stop_asked) ends at its next unit:
// it abandons the open batch (rolled back and lost, as a failed commit
// leaves it) and replays nothing.
//
// A run may add one step to its batches (set_step): opened() runs in each
// batch's transaction right after it begins (or when the batch joins the
// caller's transaction), closing() in it just before it commits (after the
// totals' pass; joined, when the batch would commit). A failed opened()
// fails the unit that began the batch and leaves no transaction; a failed
// closing() rolls the batch back, so it is lost.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "db/parked_triggers.hpp"

namespace qv::db {

class RunDeferredSync;

class BatchStep {
public:
    virtual DbResult<void> opened(Connection& c) = 0;
    virtual DbResult<void> closing(Connection& c) = 0;

protected:
    ~BatchStep() = default;
};

class WriteBatch {
public:
    // `immediate`: BEGIN IMMEDIATE (take the write lock at once, waiting on the
    // busy time-out for another writer) instead of BEGIN.
    WriteBatch(Database& db, std::chrono::milliseconds budget, bool immediate);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // The connection; only inside a unit.
    Connection& conn() const { return guard_->conn(); }

    // Runs `work` (returning Result<T> or Status) as one unit: BEGIN when no
    // batch is open, then a savepoint; released on success, rolled back to
    // on failure. A failed BEGIN or SAVEPOINT is the unit's database error.
    template <class F>
    auto unit(F&& work) -> decltype(work()) {
        using R = decltype(work());
        if (auto opened = open_unit(); !opened) return R(fail(opened.error()));
        R result = work();
        if (auto closed = close_unit(result.has_value()); !closed && result) return R(fail(closed.error()));
        return result;
    }

    // True once the open batch has run its budget, or always in commit_each mode.
    bool due() const;
    // Commits the open batch (nothing to do when none is open). On failure
    // the batch is rolled back and lost; the error is the database's.
    Status commit();
    // True once the company's run-stop check says a stop was asked.
    bool stop_asked() const;
    // Rolls the open batch back (nothing to do when none is open): it is
    // lost, its units with it; joined to the caller's transaction, nothing.
    void abandon();
    // True when the batch open before the last unit is gone (see above);
    // cleared by the next unit and by commit_each.
    bool lost() const { return lost_; }
    bool is_open() const { return open_; }
    // From now on every unit is due at once (replaying a lost batch); false
    // goes back to the budget.
    void commit_each(bool on) {
        each_ = on;
        lost_ = false;
    }
    // The step of every batch from the next one on (none: nullptr); it must
    // outlive the WriteBatch or be taken off first.
    void set_step(BatchStep* step) { step_ = step; }
    // Parks the derived sets' insert triggers in each batch of its own from
    // the next one on (not in commit_each mode, nor joined to the caller's).
    void park_triggers(bool on) { park_ = on; }
    // Units of batches of its own run without their savepoints from the
    // next unit on (see above), until a failed one loses its batch.
    void bare_units(bool on) { bare_ = on; }
    // Once a bare unit ends with at least `rows` new rows held (db/held_new_rows.hpp),
    // they are written then, not at the batch's end (0, as made: only there).
    // The run's memory for them stays small and warm; a failed write fails
    // that unit and loses the batch, as a failed bare unit does.
    void flush_held_rows_at(std::size_t rows) { flush_at_ = rows; }
    // Batches of its own from the next one on commit at the run's deferred
    // level (db/run_sync.hpp), lowered after the lock is taken and set back
    // before it is let go; none: nullptr. It must outlive the WriteBatch.
    void defer_sync(RunDeferredSync* sync) { sync_ = sync; }

private:
    Status open_unit();
    // A failure when the unit's writes did not survive it.
    Status close_unit(bool ok);
    // Lets the connection lock go, the deferred level set back first.
    void release();
    // Marks the batch lost and parks nothing from now on.
    void lose();

    Database& db_;
    std::optional<ConnectionGuard> guard_;  // held while a batch is open
    std::chrono::milliseconds budget_;
    bool immediate_;
    bool joined_ = false;
    bool open_ = false;
    bool lost_ = false;
    bool each_ = false;
    bool park_ = false;
    bool bare_ = false;
    bool unit_bare_ = false;  // the open unit has no savepoint
    std::size_t flush_at_ = 0;  // see flush_held_rows_at
    ParkedTriggers parked_;  // of the open batch
    BatchStep* step_ = nullptr;
    RunDeferredSync* sync_ = nullptr;
    std::chrono::steady_clock::time_point opened_at_{};
};

}  // namespace qv::db
