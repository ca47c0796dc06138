/*
 * Reads the written-row count of the open books while holding their connection lock.
 */
#include "lib/day_arguments.hpp"

#include "db/change_mark.hpp"
#include "db/connection.hpp"
#include "lib/app_state.hpp"

namespace qv::lib {

BooksChangeCount books_change_count(AppState& state) {
    // Without open books, -1 is returned and no lock is taken.
    if (!state.database) return -1;
    auto guard = db::lock_connection(*state.database);
    return db::rows_written(guard.conn());
}

}  // namespace qv::lib
