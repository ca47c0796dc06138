// The first write of a transaction that has only read so far, when another
// connection holds the file's write lock for a moment.
//
// SQLite answers such a write busy at once: its busy handler runs only for a
// statement that begins the transaction, since in a file without a log two
// readers that both wait to write would wait for each other. In a file kept
// with a write-ahead log no writer waits for a reader, so waiting there is
// safe, and the holders are often this program's own: a reading connection
// or the log's copier that found the log's header half written takes the
// write lock to read it again. Without the wait a save failed with words
// saying another program was changing the file.
#pragma once

#include <chrono>

struct sqlite3;

namespace qv::db {

// After `rc` from a write statement on `db`: true, having paused a moment,
// when it may be stepped again (after sqlite3_reset) because
//   - `rc` is plain SQLITE_BUSY (not a snapshot another writer made stale:
//     that one can only fail),
//   - the transaction is open and has written nothing on any file,
//   - the main file keeps a log and no other file is attached, and
//   - less than kOpenBusyTimeoutMs has passed since `first_busy`, which the
//     first call sets (pass a value-initialised time point).
// False leaves `rc` to be reported as it is. It may run a statement of its
// own on `db`, so the caller keeps the connection's error before the call.
bool pause_for_write_lock(sqlite3* db, int rc, std::chrono::steady_clock::time_point& first_busy);

}  // namespace qv::db
