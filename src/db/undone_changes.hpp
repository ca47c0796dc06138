// Work whose answer is wanted without its changes: it runs inside a savepoint
// that is always rolled back, in a transaction of its own or within the
// caller's.
#pragma once

#include <utility>

#include "db/connection.hpp"

namespace qv::db {

// Runs `work` (returning Result<T> or Status, optionally taking Connection&)
// inside SAVEPOINT qv_undone and then rolls the savepoint back, so the books
// are as they were whatever it answered; gives its answer. Work that calls
// with_transaction joins the savepoint. A failed SAVEPOINT is worded by
// database_failure and runs no work; a failed roll-back answers its failure
// instead of the work's answer, and a transaction the savepoint began is
// rolled back whole.
template <class F>
auto with_changes_undone(Database& db, F&& work) {
    using R = decltype(detail::invoke_work(work, std::declval<Connection&>()));
    ConnectionGuard guard(db);
    Connection& c = guard.conn();
    const bool outermost = c.autocommit();
    if (auto s = c.exec_batch("SAVEPOINT qv_undone"); !s) return R(fail(database_failure(s.error())));
    R result = detail::invoke_work(work, c);
    // Released only once rolled back: a release after a failed roll-back
    // would keep the changes.
    if (auto back = c.exec_batch("ROLLBACK TO qv_undone"); !back) {
        if (outermost && !c.autocommit()) (void)c.exec_batch("ROLLBACK");
        return R(fail(database_failure(back.error())));
    }
    if (auto released = c.exec_batch("RELEASE qv_undone"); !released) {
        if (outermost && !c.autocommit()) (void)c.exec_batch("ROLLBACK");
        return R(fail(database_failure(released.error())));
    }
    return result;
}

}  // namespace qv::db
