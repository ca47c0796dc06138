// The invoices written since the overdue refresh last looked at them, kept in
// the file so that the refresh finds what a write may have made newly due or
// lapsed without walking every invoice:
//
//   qv_perf_overdue_pending(invoice_id)
//
// A row for each invoice whose status, due day, balance or late fee is
// written while its status is open (sent, viewed, partial) or overdue: a
// payment taken back, a balance made again, a due day moved, a late fee
// applied or waived. A mark itself (an open status become overdue, nothing
// else written) adds none, so the refresh's own marks leave nothing behind;
// its lapses (a mark taken back) add their invoice, which the next step
// finds as it is. New invoices are stored with their status as of the day
// they are written (services/sales/new_invoice.cpp) and add none.
//
// The refresh (repositories/sales/overdue_refresh.cpp) reads and empties the
// table in the write that marks what it found; a write rolled back keeps its
// rows. Made at open; dropping the table or the trigger loses no figure (the
// refresh looks at every invoice once in each process).
#pragma once

#include <string_view>

namespace qv::db {

class Connection;

inline constexpr std::string_view kOverduePendingTable = "qv_perf_overdue_pending";

// Makes the table and its trigger where they are missing (a failure is
// written to stderr: a read-only file keeps none).
void create_overdue_pending(Connection& conn);

}  // namespace qv::db
