// Speed indexes held back for the rest of a bulk write run (an import's
// short batches).
//
// A document an import writes goes into every index of its tables at a place
// all over that index's keys: one insertion, one changed leaf and that
// leaf's copy in the log each time, for each index. Building an index when
// the run ends reads its table once in key order and writes each leaf once.
// So a run that may still write at least as many documents as its tables
// hold rows drops their holdable speed indexes (db/speed_indexes.hpp) and
// builds them again when it ends: the build reads at most about twice what
// the run writes, never the whole history of a large book. A run holding
// the invoices drops the invoice list's indexes of one due day as well
// (db/due_day_indexes.hpp), which are not built at its end: the overdue
// marks' next steps make them, one a step, as on a new day. No figure
// depends on them; the reads they speed run the same, only slower, while the
// run lasts.
//
// The indexes are dropped once per run, between its batches, and only after
// it has written a document, so a run that finds everything already
// imported never pays for a build. Inside a transaction the caller holds
// nothing is dropped. A failure to drop leaves the indexes as they were; a
// failure to build them again is written to standard error, and the next
// open of the company makes them, as for a file that never had them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;
class Database;

// Which indexes a run holds: the holdable speed indexes alone, or with them
// the schema's own list indexes of invoices and entries (a run that writes
// only new invoices or bills and their entries; see holdable_list_indexes),
// or with them the entry lists of a run writing every kind of entry (an IIF
// run; see holdable_entry_list_indexes), or with them the products' list
// indexes (a run writing only new products; see holdable_record_list_indexes).
enum class HeldIndexes { Speed, WithListIndexes, WithEntryLists, WithRecordLists };

class RunHeldIndexes {
public:
    explicit RunHeldIndexes(Database& db) : db_(db) {}
    // Builds again every index it dropped. Destroy it after the run's last
    // batch has committed (declare it before the db::WriteBatch).
    ~RunHeldIndexes();
    RunHeldIndexes(const RunHeldIndexes&) = delete;
    RunHeldIndexes& operator=(const RunHeldIndexes&) = delete;

    // True the first time it is asked once `wrote` (the run has written a
    // document), never again: the caller then commits its open batch and,
    // with no batch open, calls hold().
    bool time_to_decide(bool wrote);

    // Drops the holdable speed indexes of `tables` when `remaining`, the
    // documents the run may still write, is at least the number of rows the
    // largest of those tables holds (its highest row id, never fewer).
    void hold(std::span<const std::string_view> tables, std::uint64_t remaining,
              HeldIndexes which = HeldIndexes::Speed);

    bool holding() const { return !dropped_.empty(); }

    // The same for a run written in one transaction (a column-mapped
    // import): drops them inside the transaction `c` holds open, which the
    // caller then commits with its rows; they are built again as above once
    // it has. Should that transaction roll back, the drops go with it: the
    // caller then calls rolled_back(), and nothing is built. Fails only when
    // the database does (the transaction is then to be rolled back).
    DbResult<void> hold_in_open_transaction(Connection& c, std::span<const std::string_view> tables,
                                            std::uint64_t remaining, HeldIndexes which = HeldIndexes::Speed);
    void rolled_back() { dropped_.clear(); }

    // Builds them again, when the run ends, on a connection of its own to the
    // same file, opened for the build and closed after it, with the books'
    // connection locked and outside a transaction meanwhile. The books'
    // connection keeps temporary storage in memory, and there SQLite sorts an
    // index's keys record by record: about three times slower than the file
    // storage the build's own connection uses (which sorts in memory up to its
    // 64 MiB cache, as the books' would). Its temporary objects stay as they
    // are. Books in memory, or a build that fails there, are built on the
    // books' connection as before.
    void build_on_own_connection() { own_connection_ = true; }

private:
    bool build_apart();

    Database& db_;
    std::vector<std::string> dropped_;  // their CREATE statements
    bool decided_ = false;
    bool own_connection_ = false;
};

}  // namespace qv::db
