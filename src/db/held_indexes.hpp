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
// the run writes, never the whole history of a large book. No figure depends
// on them; the reads they speed run the same, only slower, while the run
// lasts.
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
// run; see holdable_entry_list_indexes).
enum class HeldIndexes { Speed, WithListIndexes, WithEntryLists };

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

private:
    Database& db_;
    std::vector<const char*> dropped_;  // their CREATE statements
    bool decided_ = false;
};

// The same for a write that runs in one transaction (a column-mapped
// import): dropped inside the caller's open transaction, once its documents
// are checked, and built again in it before the commit, so a rollback or a
// crash leaves them as they were. `documents`: the documents it will write,
// held against the largest table's rows as above. The drops fail only when
// the database does (the transaction is then to be rolled back).
struct HeldInTransaction {
    std::vector<const char*> dropped;  // their CREATE statements
};
DbResult<HeldInTransaction> hold_in_transaction(Connection& c, std::span<const std::string_view> tables,
                                                std::uint64_t documents, HeldIndexes which = HeldIndexes::Speed);
// Builds again what hold_in_transaction dropped (nothing to do when none).
DbResult<void> build_held_in_transaction(Connection& c, HeldInTransaction& held);

}  // namespace qv::db
