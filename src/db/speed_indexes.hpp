// Read-only speed indexes: indexes that only make queries faster, created
// when a company is opened. They are not schema steps: the schema version is
// never changed by them, and a file without them reads the same.
#pragma once

#include <span>
#include <string_view>

namespace qv::db {

class Connection;

// Creates each speed index that is missing ("CREATE INDEX IF NOT EXISTS
// qv_perf_..."; names from a fixed list). A failure (a read-only or busy file)
// is written to standard error and the company opens without that index.
// Then builds or checks the ledger's derived totals (db/ledger_totals.hpp).
void create_speed_indexes(Connection& conn);

// A speed index that a bulk write run may drop and build again when it ends
// (see db/held_indexes.hpp): one that only lists, the agings and the
// statements read, never the statements of a run that holds it nor the
// derived totals' triggers and flushes.
struct HoldableIndex {
    std::string_view table;
    std::string_view name;
    const char* create_sql;  // the statement create_speed_indexes runs
};
std::span<const HoldableIndex> holdable_speed_indexes();

// The schema's own non-unique list indexes of invoices and entries that a
// run writing only new invoices or bills with their entries (a column-mapped
// import in one transaction, a grouped invoice import in its batches) may
// hold as well (see db/held_indexes.hpp, HeldIndexes::WithListIndexes): none
// is read by those save paths, the derived totals' triggers or their
// flushes, while a run that reads open documents by customer or date (a
// payment) must not hold them. Each statement is the schema's own, so an
// index built again reads as it did; create_speed_indexes makes any one a run
// cut off before its build left missing.
std::span<const HoldableIndex> holdable_list_indexes();

// The schema's own list indexes a run of short batches writing entries of
// every kind with its invoices and bills (an IIF run) may hold
// (HeldIndexes::WithEntryLists): entry dates, line accounts, the documents'
// due dates and status balances. None is read by that run's save paths, the
// derived totals' triggers or their flushes.
std::span<const HoldableIndex> holdable_entry_list_indexes();

// The schema's own non-unique list indexes of products and of customers that
// a run writing only new ones (a column-mapped import of them, whose checks
// read the keys once before it writes) may hold (HeldIndexes::WithRecordLists).
std::span<const HoldableIndex> holdable_record_list_indexes();

}  // namespace qv::db
