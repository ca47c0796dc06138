// Voiding a bill: its posting reversed, every payment refunded to the bank it
// came from, its vendor credits given back, its stock taken back, all in one
// transaction, so that every account balance the bill moved is back where it
// was before the bill (the refunds dated the day of the void).
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db
namespace qv::models {
struct Bill;
}

namespace qv::purchases {

// The ledger side of a void, inside the caller's transaction, in this order:
//   1. the linked posting reversed ("Void Bill {n}", dated as the entry, or
//      today when that lies in the closed period) and unlinked;
//   2. each payment row that is neither voided nor a voiding row, newest
//      first, refunded dated today (the rows themselves stay):
//        - a payment of a vendor payment: a new "refund" entry "Refund for
//          voided Bill {n} (paid {date})": Dr the bank's ledger account (the
//          default "1010" without a bank account) the amount, Dr "5100" (else
//          "5000") the discount, Cr "2000" their sum (each only above 0.005);
//        - any other payment: the reversal of its own "bill_payment" entry,
//          "Refund for voided Bill {n} (payment of {date})"; without one and
//          with an amount above 0.005, a new "refund" entry "Refund for voided
//          Bill {n}": Dr bank, Cr "2000";
//   3. every vendor credit application undone (applied amount lowered, not
//      below 0; the credit 'open' again when more than 0.005 is left) and deleted;
//   4. the bill marked void (amounts 0) and its stock taken back.
// The first failing step's error is returned; the caller's transaction rolls back.
Status void_bill_in_ledger(db::Database& db, db::Connection& conn, const models::Bill& bill);

// Loads the bill (NotFound "Bill {id} not found"); a void bill succeeds
// unchanged; otherwise void_bill_in_ledger in one transaction.
Status void_bill_tx(db::Database& db, std::int64_t bill_id);

// void_bill_tx with the front end's audit row in the same transaction: table
// "bills", "UPDATE", old {"bill_number"}, new {"action":"void","refunded":
// the amount paid before the void}; a bill already void succeeds unchanged,
// with no second audit row (a void sent again answers as the first did).
Status void_bill_with_audit(db::Database& db, std::int64_t bill_id);

}  // namespace qv::purchases
