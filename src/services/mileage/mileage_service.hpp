// Paying employees back for approved trips, taking such a payment back, and
// the lock that keeps a paid trip as it was paid.
//
// One reimbursement is one journal entry, posted through the ledger's one
// posting function: a debit per distinct trip in ascending id order (the
// trip's expense account, else the default reimbursement account "6900"),
// then one credit of the total to the paying bank account's ledger account.
// Its number is "MI-" + 8 upper-case hex digits (redrawn on a clash), its
// source "mileage_reimbursement" with the smallest trip id. The paid trips
// become "reimbursed" and hold the entry and the payment date.
//
// A trip is paid at most once: the trips are read and checked inside the
// posting's transaction, under the connection lock, and each is marked only
// while it is still approved and unpaid; a trip that another payment took in
// between rolls the whole payment back.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/mileage/mileage_entry.hpp"
#include "models/mileage/mileage_summary.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::mileage {

// Checks, stopping at the first failure, in this order (Validation unless
// noted; {trip} is "the {entry_date} trip from {start} to {end}"):
//   no ids                     "Choose the trips to reimburse."
//   date, trimmed, not a day   "Enter the date the reimbursement was paid."
//   unknown bank account       "Choose the bank account the money was paid from."
//   no default account         NotFound "Account 6900 not found" (looked up
//                              without change; an inactive one is made active
//                              only inside the posting, and only when a trip
//                              is debited to it)
//   per trip, ascending id     NotFound "Mileage entry {id} not found",
//                              "Approve {trip} before reimbursing it.",
//                              "{trip} has already been reimbursed.",
//                              "{trip} has nothing to reimburse." (its amount,
//                              rounded to cents, not above 0)
// then the ledger's own refusals (closed period, balance). Nothing stays
// written on any failure. The audit row (table "journal_entries", INSERT,
// {"mileage_reimbursement": the ids as sent, "total": …}) is written in the
// same transaction.
Result<models::MileageReimbursement> reimburse_mileage_trips(db::Database& db,
                                                             const models::ReimburseMileageRequest& request);

// Undoes the payment of trip `id`: NotFound "Mileage entry {id} not found";
// Validation "This trip hasn't been reimbursed." unless it is "reimbursed".
// With a payment: the entry is reversed ("Mileage reimbursement undone",
// dated like the entry, or today with " (original dated {date}, in a closed
// period)" when the entry lies in the closed period) and every trip it paid
// returns to "approved" with the link and date cleared. A trip marked
// "reimbursed" by hand only becomes "approved". The number of trips set back.
Result<std::uint64_t> undo_trip_reimbursement(db::Database& db, std::int64_t id);

// Validation "This trip has been reimbursed. Undo the reimbursement first,
// then change it." when the trip holds a payment's journal entry; an unpaid
// trip, or no such trip, passes. Runs on a connection whose lock the caller
// holds, inside the caller's transaction when there is one.
Status ensure_trip_not_reimbursed(db::Connection& conn, std::int64_t id);

}  // namespace qv::mileage
