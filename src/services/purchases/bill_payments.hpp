// Paying one bill: the checks of a payment, its posting, its removal, the
// void of its posting when its check is voided, and the early-payment
// discount a bill still allows.
//
// Amounts: a payment's `amount` and `discount_amount` are rounded to cents
// before anything is checked or stored, so the bill's figures and the posting
// always agree to the cent. Transactions: every change runs its reads, checks
// and writes in one db::with_transaction (joining a caller's): two payments
// recorded at once cannot both pass the over-payment check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/open_bill.hpp"

namespace qv::db {
class Database;
}

namespace qv::purchases {

// The checks that read no data, as display texts: the payment date under the
// label "Payment date" ("Validation error: Payment date cannot be empty", "...
// must be in YYYY-MM-DD format", "... must be a valid date in YYYY-MM-DD
// format": a real day), then "Validation error: Payment amount must be greater
// than zero". None when both pass.
std::optional<std::string> validate_bill_payment(const models::BillPayment& payment);

// Records one payment of one bill and gives its id. Refusals (Validation
// unless named): amount (rounded) 0 or less "Payment amount must be
// positive"; discount below 0 "An early-payment discount cannot be
// negative."; NotFound "Bill {id} not found"; "Cannot record a payment against
// a void bill"; amount + discount more than a cent above balance_due "Payment
// of {a} plus a discount of {d} settles {s}, which is more than the {b} still
// owed on this bill." (two decimals); NotFound "Bank account {id} not found"
// for a bank account id without a bank_accounts row. Then apply_bill_payment. Uses bill_id,
// payment_date, amount, discount_amount, method, reference, bank account and
// notes of the record.
Result<std::int64_t> record_bill_payment_tx(db::Database& db, const models::BillPayment& payment);

// Inside the caller's transaction: inserts the payment row, refreshes the
// bill's figures and posts "Payment for Bill {n}" (source "bill_payment", the
// payment id), dated the payment date:
//   Dr payables ("2000")             (A + D) x Rb
//   Cr the bank's ledger account     A x Rp    (no bank account: "1010")
//   Cr purchase discounts            D x Rb    when D > 0.005 ("5100", else "5000")
//   exchange difference ("4900")     the cents left, credit when positive,
//        "Exchange difference on Bill {n} ({cur} at {Rb}, settled at {Rp})"
// each rounded to cents; Rb is the bill's rate (refused when not a finite
// number above 0), Rp the rate on file for the payment date when the bill is
// foreign and one above 0 is found, else Rb. `payment` must be rounded.
Result<std::int64_t> apply_bill_payment(db::Database& db, const models::BillPayment& payment,
                                        const models::Bill& bill);

// The payment with its `voided` flag (NotFound "Bill payment {id} not found").
Result<models::BillPayment> load_bill_payment(db::Database& db, std::int64_t payment_id);

// Removes a single payment with its posting and refreshes its bill. Refused:
// a voiding row or a voided payment ("This check was voided, and a voided
// check stays on record so its number isn't used again."); a payment of a
// vendor payment ("This is part of {label}, which paid more than one bill.
// Remove it from Pay Bills instead.", label "check #{n}" or the payment
// number); a closed payment date ("deleting a payment"); the ledger's own
// refusals of removing the posting. After the commit the audit row
// ("bill_payments", DELETE, old values the payment's JSON).
Status delete_bill_payment_tx(db::Database& db, std::int64_t payment_id);

// The void of one payment's posting, inside the caller's transaction (the
// check-void service has made its refusals): reverses `posting_entry_id`
// dated `void_date`, described banking::void_description(description,
// reason), names the vendor on the reversal, adds the voiding row, refreshes
// the bill and writes the audit row ("bill_payments", UPDATE, "{}",
// {"voided": date}). Gives the reversal's id.
Result<std::int64_t> void_bill_payment_posting(db::Database& db, const models::BillPayment& payment,
                                               std::int64_t posting_entry_id, std::string_view description,
                                               std::int64_t vendor_id, std::string_view void_date,
                                               const std::optional<std::string>& reason);

// The voiding row of `payment` (amount and discount negated, dated the void,
// notes "Voided — payment of {date}", linked to the reversal and, for a
// payment of a vendor payment, to it).
Status insert_void_bill_payment(db::Database& db, const models::BillPayment& payment, std::string_view void_date,
                                std::int64_t reversal_entry_id,
                                std::optional<std::int64_t> vendor_payment_id = std::nullopt);

// The discount the bill's vendor terms still allow: none for a bill with 0.005
// or less due, a void bill, a vendor without both a percent above 0 and 0 or
// more days, or a discount of 0.005 or less. amount = min(balance, subtotal x
// percent / 100) in cents; pay_by = bill date + days; still_available when
// today (local) is on or before it. Refusals: NotFound "Bill {id} not found",
// "Vendor {id} not found"; Validation "Bill date is not a date".
Result<std::optional<models::BillDiscountOffer>> compute_bill_discount_offer(db::Database& db, std::int64_t bill_id);
Result<std::optional<models::BillDiscountOffer>> compute_bill_discount_offer(db::Database& db,
                                                                            const models::Bill& bill);

namespace detail {
// The offer rule of compute_bill_discount_offer over figures already read
// (the pay-bills list reads them for many bills in one query). None when the
// vendor's terms give no offer; Validation "Bill date is not a date" when the
// terms give one and the bill date is not a real "YYYY-MM-DD" day.
Result<std::optional<models::BillDiscountOffer>> discount_offer_from_terms(double balance_due, double subtotal,
                                                                          bool is_void, std::string_view bill_date,
                                                                          std::optional<double> percent,
                                                                          std::optional<std::int32_t> days);
}  // namespace detail

}  // namespace qv::purchases
