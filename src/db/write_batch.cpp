#include "db/write_batch.hpp"

#include "db/bill_payment_totals.hpp"
#include "db/cash_totals.hpp"
#include "db/held_new_rows.hpp"
#include "db/ledger_totals.hpp"
#include "db/noncash_entries.hpp"
#include "db/open_credit_totals.hpp"
#include "db/open_due_totals.hpp"
#include "db/order_left_figures.hpp"
#include "db/paused_sets.hpp"
#include "db/receipt_totals.hpp"
#include "db/vendor_balance_totals.hpp"
#include "db/run_sync.hpp"
#include "db/run_lookups.hpp"
#include "db/run_stop.hpp"
#include "db/storage_faults.hpp"

namespace qv::db {

namespace {

// The unit statements run once per unit: from the statement cache, not parsed each time.
constexpr const char* kUnitSavepoint = "SAVEPOINT qv_batch_unit";
constexpr const char* kUnitRelease = "RELEASE qv_batch_unit";
constexpr const char* kUnitRollback = "ROLLBACK TO qv_batch_unit";

// A unit that succeeded although the database gave up its transaction (a
// statement it ran failed in a way that rolls back everything: a full or
// failing disk, no memory, a busy file). The cause is the connection's last
// failure when it is still there: a disk fault is said in the storage words;
// anything else in a plain sentence, since SQLite's own text is not the
// user's.
AppError abandoned_transaction(const Connection& c) {
    const DbError last = c.last_error(0);
    if (storage_fault(last)) return database_failure(last);
    return AppError::json(
        "This change could not be saved: the books gave up the whole change before it was finished, so nothing of it "
        "was kept. Try again.");
}

// Every derived set kept by triggers that a batch puts off: the rows it
// writes wait for one pass each just before the commit. A set whose tables
// the file lacks has nothing to pause.
void pause_derived_tables(Connection& c) {
    (void)pause_ledger_totals(c);
    (void)pause_cash_totals(c);
    (void)pause_noncash_entries(c);
    (void)pause_receipt_totals(c);
    (void)pause_bill_paid_totals(c);
    (void)pause_open_due_totals(c);
    (void)pause_vendor_balance_totals(c);
    (void)pause_open_credit_totals(c);
    (void)pause_order_left_figures(c);
}

DbResult<void> flush_derived_tables(Connection& c) {
    for (auto flush : {&flush_noncash_entries, &flush_receipt_totals, &flush_bill_paid_totals, &flush_open_due_totals,
                       &flush_vendor_balance_totals,
                       &flush_open_credit_totals, &flush_order_left_figures, &flush_cash_totals, &flush_ledger_totals})
        if (auto f = flush(c); !f) return f;
    return {};
}

}  // namespace

PausedDerivedSets pause_derived_sets(Connection& c, bool park) {
    pause_derived_tables(c);
    return {park ? park_insert_triggers(c) : ParkedTriggers{}};
}

DbResult<void> resume_derived_sets(Connection& c, PausedDerivedSets& paused) {
    auto restored = restore_insert_triggers(c, paused.parked);
    paused.parked = {};
    if (!restored) return restored;
    return flush_derived_tables(c);
}

WriteBatch::WriteBatch(Database& db, std::chrono::milliseconds budget, bool immediate)
    : db_(db), budget_(budget), immediate_(immediate) {}

WriteBatch::~WriteBatch() {
    // What the finished units wrote stays, as it would have after their own commits.
    (void)commit();
}

Status WriteBatch::open_unit() {
    lost_ = false;
    if (!guard_) {
        guard_.emplace(db_);
        joined_ = !guard_->conn().autocommit();
        if (joined_ && step_)
            if (auto s = step_->opened(guard_->conn()); !s) {
                release();
                return fail(AppError::from_sqlite(s.error()));
            }
    }
    Connection& c = guard_->conn();
    if (!joined_ && !open_) {
        // A deferred run's batch commits at NORMAL, only while it holds the lock.
        if (sync_) sync_->lower(c);
        if (auto b = c.exec_batch(immediate_ ? "BEGIN IMMEDIATE" : "BEGIN"); !b) {
            release();
            return fail(AppError::from_sqlite(b.error()));
        }
        open_ = true;
        opened_at_ = std::chrono::steady_clock::now();
        // The derived tables take the batch's rows in one pass at its commit.
        parked_ = pause_derived_sets(c, park_ && !each_).parked;
        if (step_)
            if (auto s = step_->opened(c); !s) {
                (void)c.exec_batch("ROLLBACK");
                open_ = false;
                release();
                return fail(AppError::from_sqlite(s.error()));
            }
    }
    unit_bare_ = bare_ && open_ && !joined_ && !each_;
    // Lines held for the batch's end only in a unit whose failure loses the batch.
    accept_held_new_rows(c, unit_bare_);
    if (unit_bare_) return {};
    if (auto s = c.execute(kUnitSavepoint); !s) {
        if (!open_ && !joined_) release();
        return fail(AppError::from_sqlite(s.error()));
    }
    return {};
}

Status WriteBatch::close_unit(bool ok) {
    Connection& c = guard_->conn();
    if (c.autocommit()) {
        unit_bare_ = false;
        // The database gave up the whole transaction: every unit of the batch is gone.
        forget_run_lookups(c);
        discard_held_new_rows(c);
        AppError why = abandoned_transaction(c);
        if (open_ || joined_) lose();
        open_ = false;
        release();
        return fail(std::move(why));
    }
    if (unit_bare_) {
        unit_bare_ = false;
        // The rows held so far go in now when there are enough of them; a
        // failed write loses the batch with this unit.
        DbResult<void> written{};
        if (ok && flush_at_ > 0 && held_new_row_count(c) >= flush_at_) written = flush_held_new_rows(c);
        if (ok && written) return {};
        // No savepoint to go back to: the batch goes with the unit (the
        // triggers it parked come back with the rollback), and the units
        // from now on have their savepoints.
        parked_ = {};
        (void)c.exec_batch("ROLLBACK");
        forget_run_lookups(c);
        discard_held_new_rows(c);
        open_ = false;
        release();
        lost_ = true;
        bare_ = false;
        if (!written) return fail(AppError::from_sqlite(written.error()));
        return {};
    }
    if (!ok) {
        (void)c.execute(kUnitRollback);
        // The unit's rows are gone without a report: nothing learned since may stay.
        forget_run_lookups(c);
    }
    // Inside the caller's own transaction the lock stays with the caller's hold.
    if (auto r = c.execute(kUnitRelease); !r) {
        if (c.autocommit()) {
            if (open_ || joined_) lose();
            open_ = false;
            release();
        }
        return fail(AppError::from_sqlite(r.error()));
    }
    return {};
}

void WriteBatch::release() {
    // The connection's own level is back before any other thread can commit.
    if (guard_ && sync_) sync_->raise(guard_->conn());
    guard_.reset();
}

bool WriteBatch::due() const {
    if (!open_) return false;
    return each_ || std::chrono::steady_clock::now() - opened_at_ >= budget_;
}

Status WriteBatch::commit() {
    if (!open_) {
        // Joined: the caller's transaction keeps the writes; the lock goes back.
        DbResult<void> closed{};
        if (guard_ && joined_ && step_ && !guard_->conn().autocommit()) closed = step_->closing(guard_->conn());
        release();
        if (!closed) return fail(AppError::from_sqlite(closed.error()));
        return {};
    }
    open_ = false;
    Connection& c = guard_->conn();
    PausedDerivedSets paused{std::move(parked_)};
    parked_ = {};
    // The lines held for the batch's end go in before the sets take them.
    DbResult<void> f = c.autocommit() ? DbResult<void>{} : flush_held_new_rows(c);
    if (f && !c.autocommit()) f = resume_derived_sets(c, paused);
    if (f && step_ && !c.autocommit()) f = step_->closing(c);
    if (!f) {
        (void)c.exec_batch("ROLLBACK");
        discard_held_new_rows(c);
        release();
        lose();
        return fail(AppError::from_sqlite(f.error()));
    }
    auto cm = c.exec_batch("COMMIT");
    if (!cm && !c.autocommit()) (void)c.exec_batch("ROLLBACK");
    discard_held_new_rows(c);
    release();
    if (!cm) {
        lose();
        return fail(AppError::from_sqlite(cm.error()));
    }
    return {};
}

void WriteBatch::lose() {
    lost_ = true;
    // Parked triggers come back with each rollback, and the connection then
    // reads the whole schema again before its next statement: a run whose
    // batches fail (a full disk, a stop) pays that once.
    park_ = false;
}

bool WriteBatch::stop_asked() const { return run_stop_asked(db_); }

void WriteBatch::abandon() {
    if (!open_) return;
    open_ = false;
    parked_ = {};
    Connection& c = guard_->conn();
    if (!c.autocommit()) (void)c.exec_batch("ROLLBACK");
    forget_run_lookups(c);
    discard_held_new_rows(c);
    release();
    lose();
}

}  // namespace qv::db
