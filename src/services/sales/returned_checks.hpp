// Returned checks: a customer's check the bank sent back unpaid comes back
// out of the bank it went to, what it paid is owed again, the bank's fee is
// booked and a fee may be billed to the customer on a new invoice; and the
// undo of a return recorded in error.
//
// Both services run their checks and their writes in one db::with_transaction
// (joining a caller's), so one check cannot be returned twice by two requests
// at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Account;
struct Payment;
struct ReturnCheck;
struct ReturnCheckResult;
}  // namespace qv::models

namespace qv::sales {

// What the return service settled before the booking.
struct ReturnedCheckBooking {
    std::int64_t receivable_account_id = 0;
    std::string memo;               // "Returned {label} from {customer}"
    std::int64_t customer_id = 0;
    std::string check_description;  // the label, e.g. "check 1042 (PMT-1000)"
    double amount = 0;              // the check's own amount, in its invoice's currency
    // The entry that booked the check; the return takes back what it put on
    // the receivables and the exchange account, at home, and the bank gives
    // back what it took in. None: the amount as home dollars.
    std::optional<std::int64_t> settled_entry_id;
    std::optional<std::int64_t> bank_account_id;
    std::vector<models::Payment> payments;  // the rows to reverse, in order
    std::int64_t bank_ledger_account_id = 0;
    std::optional<std::int64_t> fee_account_id;  // only with a bank fee above 0.005
    double bank_fee = 0;                         // not below 0, to cents
    double customer_fee = 0;                     // not below 0, to cents
    std::string source_type;                     // "received_payment" or "payment"
    std::int64_t source_id = 0;
    std::string return_date;
};

// Books the return inside the caller's transaction: the entry (Dr 1100 for
// what the check's own entry took off the receivables at home, the exchange
// difference it booked taken back, Cr bank for the dollars the bank took in; with a fee account Dr fee / Cr bank "Bank fee for
// returned {label}"), one negative payments row per reversed payment, for a
// received payment its bounce and its leftover credit voided at 0, the
// invoices refreshed, the fee invoice (service "RETURNED-CHECK", made once)
// and the "INSERT" audit row on "returned_checks".
Result<models::ReturnCheckResult> record_returned_check_tx(db::Database& db, const ReturnedCheckBooking& booking);

// Checks the request (date "Return date"; kind exactly "received_payment" or
// "payment", else "Unknown payment kind: {kind}"; the source's state; the
// fee account) and books the return, all in one transaction.
Result<models::ReturnCheckResult> record_returned_check(db::Database& db, const models::ReturnCheck& request);

// Undoes a return: the same two kinds only; "That check hasn't been
// returned."; a reversal row voided since is refused; then the body and the
// "DELETE" audit row. The fee invoice stays.
Status undo_returned_check(db::Database& db, std::string_view source_type, std::int64_t source_id);

// The bank account of a deposit; a missing deposit is the database error.
Result<std::int64_t> deposit_bank_account_id(db::Database& db, std::int64_t deposit_id);

// The customer's display name; empty when it cannot be read.
std::string customer_display_name(db::Database& db, std::int64_t customer_id);

// The fee's account, or Validation "The fee's account no longer exists" in
// place of any load failure.
Result<models::Account> require_fee_account(Result<models::Account> loaded);

// The receipt's bounced_at; none for a missing receipt.
Result<std::optional<std::string>> received_payment_bounced_at(db::Database& db, std::int64_t received_payment_id);

}  // namespace qv::sales
