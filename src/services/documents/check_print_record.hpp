// The one rule of every check print (vendor checks, register checks,
// paychecks; on the desktop and for the LAN host): a check is recorded as
// printed only once it is out.
#pragma once

#include <utility>

#include "db/connection.hpp"
#include "db/undone_changes.hpp"

namespace qv::documents {

// `print` numbers the checks, marks them printed, lays them out and delivers
// them (writes the file, or gives the bytes), in that one piece of work. With
// `record` it runs as one transaction (joining the caller's): its numbers and
// marks stay only when it delivered. Without `record` it delivers and every
// change is rolled back after: the checks go to a printer unrecorded, with
// the numbers they will have, and a second call with `record` keeps them
// once the printer took them; a print that fails leaves every check
// unprinted and every number free.
template <class F>
auto run_check_print(db::Database& db, bool record, F&& print) {
    if (record) return db::with_transaction(db, std::forward<F>(print));
    return db::with_changes_undone(db, std::forward<F>(print));
}

}  // namespace qv::documents
