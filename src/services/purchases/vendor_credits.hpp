// What vendors owe back: vendor credits (plain credit memos, or itemized
// returns of goods), their application to the vendor's bills, refunds of what
// is left, and prepayments (money paid before a bill, kept as a credit marked
// as a prepayment) with their void.
//
// Amounts are rounded to cents before they are checked, stored or posted.
// Transactions: each change runs its reads, checks and writes in one
// db::with_transaction (joining a caller's), so two changes of one credit at
// once cannot over-apply it, and a failure leaves the books as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "models/purchases/vendor_payment.hpp"

namespace qv::db {
class Database;
}

namespace qv::purchases {

// Issues a credit (number, vendor, date, amount, expense account, notes and
// lines of the record are used; it starts "open" with nothing applied) and
// posts "Vendor credit {n}" (source "vendor_credit"): Dr payables, Cr the
// expense side. Refusals (Validation): the credit date under "Credit date";
// plain: "Credit amount must be positive", "Choose the expense account this
// credit reduces." (none given, none on the vendor, no account "6400");
// itemized: "\"{d}\": enter how many were sent back", "\"{d}\": the cost cannot
// be negative", "\"{d}\": that product no longer exists", then "Credit amount
// must be positive" for the lines' total. An itemized credit's lines are
// quantity x unit cost in cents, its amount their total, its account the given
// one or "5000"; a line without account takes its product's expense account,
// else the credit's; a product line takes its quantity out of stock
// ("vendor_return"). A blank number takes the next of the latest "VC-" series
// (repositories/settings/series_numbers.hpp; "VC-1001" for the first); a
// number already used fails on the unique column. `import_key`, when given,
// goes in with the credit row (see repo::insert_vendor_credit).
Result<std::int64_t> issue_vendor_credit_tx(db::Database& db, const models::VendorCredit& credit,
                                            std::optional<std::string_view> import_key = std::nullopt);

// Applies `amount` of the credit to a bill of the same vendor; the bill's
// figures are refreshed. Refusals (Validation unless named): "Apply amount
// must be positive"; NotFound "Vendor credit {id} not found"; "That credit has
// been voided."; NotFound "Bill {id} not found"; "Amount exceeds the credit's
// remaining balance" (a credit with nothing left, none of it refunded,
// applied to bills: "Credit {number} is already fully applied on {bill}" or
// "{a}, {b} and {c}", oldest application first); "Amount exceeds the bill's balance" (each 0.005
// allowed); "That bill is from another vendor; a credit can only be applied to
// its own vendor's bills."
Status apply_vendor_credit_to_bill(db::Database& db, std::int64_t credit_id, std::int64_t bill_id, double amount);

// Takes `amount` of what is left of the credit back as money: posts "Refund of
// vendor credit {n}" (source "vendor_credit_refund", the credit) Dr the bank's
// ledger account (none: "1010") / Cr payables, dated `refund_date`. Refusals:
// "Refund amount must be positive"; the refund date under "Refund date";
// NotFound "Vendor credit {id} not found"; "That credit has been voided.";
// "Only {r} of this credit is still outstanding — {a} has been applied to
// bills and {f} already refunded."
Status record_vendor_credit_refund(db::Database& db, std::int64_t credit_id, const std::string& refund_date,
                                   std::optional<std::int64_t> bank_account_id, double amount);

// A prepayment ready to store: what record_prepayment read and checked.
struct PreparedPrepayment {
    std::string vendor_name;
    std::optional<std::string> reference_number;  // trimmed, absent when blank
    std::optional<std::string> memo;              // trimmed, absent when blank
    models::VendorPrepayment prepayment;
    std::int64_t payables_account_id = 0;
    double amount = 0.0;  // cents
    std::int64_t bank_ledger_account_id = 0;
};
// Inside the caller's transaction: numbers it "PRE-{n}" (1001 first), posts
// "[Check #{ref} — ]Prepayment {number} — {vendor}[ ({memo})]" (source
// "vendor_prepayment"), Dr payables / Cr bank, stores the credit and links the
// entry to it and the vendor. Gives the new credit id.
Result<std::int64_t> insert_vendor_prepayment(db::Database& db, const PreparedPrepayment& p);

// The credits of one vendor or all, newest first, each with its lines.
Result<std::vector<models::VendorCredit>> load_vendor_credits(db::Database& db,
                                                              std::optional<std::int64_t> vendor_id);

// Records a prepayment. Refusals: the date under "Date"; "A prepayment needs
// an amount above zero." (after rounding); NotFound "vendor {id} not found";
// the bank account's and the posting's own.
Result<std::int64_t> record_prepayment(db::Database& db, const models::VendorPrepayment& prepayment);

// Voids an unused prepayment: reverses its entry ("Void prepayment {n}", dated
// today when the original lies in the closed period) and marks it void.
// Voiding a void one does nothing. Refusals: NotFound "vendor credit {id} not
// found"; "Only a prepayment can be voided here."; "Prepayment {n} has been
// applied to bills or refunded ({a} applied, {r} refunded). Remove those
// first."
Status void_prepayment(db::Database& db, std::int64_t credit_id);

}  // namespace qv::purchases
