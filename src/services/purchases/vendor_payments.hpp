// Paying many bills at once: the list of bills to pay, the pay-bills run that
// writes one vendor payment (one check or transfer) per vendor, the list and
// detail of vendor payments, their removal, and the void of a vendor
// payment's posting when its check is voided.
//
// Transactions: the run, a removal and a void each do their reads, checks and
// writes in one db::with_transaction (joining a caller's), so two runs at once
// cannot over-pay a bill or number two payments alike, and a failure leaves
// the books as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/purchase_args.hpp"
#include "models/purchases/vendor_payment.hpp"

namespace qv::db {
class Database;
}

namespace qv::purchases {

// Open bills (status not paid, void or draft; more than 0.005 due), of one
// vendor or all, by due date, vendor name, id. `foreign_currency` is the
// bill's code when foreign; home-currency bills carry their discount offer
// (null when the bill date cannot be read, so one bad date never hides the
// list).
Result<std::vector<models::PayableBill>> list_bills_to_pay(db::Database& db, std::optional<std::int64_t> vendor_id);

// Pays the selected bills, one vendor payment per vendor in the order of
// (vendor name, vendor id), and gives them read back with their lines; their
// audit rows ("vendor_payments", INSERT) are written inside the run. Each
// line's amount and discount are rounded to cents first. Refusals
// (Validation unless named), nothing stored:
//   the payment date under "Payment date" (a real day)
//   "A payment or discount can't be negative"
//   "The same bill is listed twice"
//   "Bill {id} no longer exists"
//   "Bill {n} is void"
//   "Bill {n} is in {cur}. Pay it from the bill, so the exchange difference posts."
//   "{a+d} is more than the {due} still owed on bill {n}" (more than 0.005 over)
//   "Choose at least one bill to pay"
//   "Nothing would be paid to {vendor} — only discounts. Enter what's being paid."
//   "Enter the number printed on the first check (digits only)." (1 to 12 digits)
//   "Check #{n} has already been written on this account. Start from a different number."
//   NotFound "bank account {id} not found", "Account {n} not found"
//   the closed-period message for "a new journal entry"
// Lines of 0 amount and 0 discount are dropped. Check numbers are written
// only when the method (absent: "check") is exactly "check" and a first
// number is given; they keep its width and grow (0998, 0999, 1000).
Result<std::vector<models::VendorPayment>> run_pay_bills(db::Database& db, const models::PayBills& request);

// The accepted lines of one vendor, in request order.
struct PayBillsLine {
    models::Bill bill;
    double amount = 0.0;    // cents
    double discount = 0.0;  // cents
};
struct PayBillsGroup {
    std::string vendor_name;  // "" when the vendor has none
    std::int64_t vendor_id = 0;
    std::vector<PayBillsLine> lines;
};
// The first check's number and the width it was typed with.
struct CheckNumberState {
    std::uint64_t next = 0;
    std::size_t width = 0;
};
struct PayBillsPosting {
    std::string payment_date;
    std::optional<std::int64_t> bank_account_id;
    std::string payment_method;
    std::int64_t payables_account_id = 0;
    std::int64_t bank_ledger_account_id = 0;
    std::optional<std::string> memo;
};
// Writes the groups in order (number, check number and its use check, the
// posting, the payment row, its bill payments, the bills' figures) inside the
// caller's transaction; gives the new ids in group order.
Result<std::vector<std::int64_t>> write_vendor_payments_tx(db::Database& db, const std::vector<PayBillsGroup>& groups,
                                                           std::optional<CheckNumberState> checks,
                                                           const PayBillsPosting& posting);

// Payments of one vendor (or all), newest first, at most `limit` (at least 1),
// each with its lines.
Result<std::vector<models::VendorPayment>> list_vendor_payments(db::Database& db,
                                                                std::optional<std::int64_t> vendor_id,
                                                                std::int64_t limit);

// NotFound "Bill payment {id} not found" for an unknown id.
Result<models::VendorPayment> load_vendor_payment(db::Database& db, std::int64_t id);

// Removes a standing vendor payment with its bill payments and posting and
// refreshes its bills. Refused ({label} "Check #{n}", else the payment
// number): "{label} was voided, and a voided check stays on record."; "{label}
// has cleared the bank in a finalized reconciliation, so it can't be
// removed."; "Bill {n} was voided after {label} paid it, and the void
// refunded that part. The payment can't be removed now."; a closed payment
// date ("removing a bill payment"). Audit row ("vendor_payments", DELETE)
// after the commit.
Status delete_vendor_payment_tx(db::Database& db, std::int64_t id);

// The void of a vendor payment's posting, inside the caller's transaction
// (the check-void service has made its refusals): the reversal described
// banking::void_description(label, reason) dated `void_date` with the
// entry's parties, one voiding row per line, voided_at, the bills refreshed,
// the audit row ("vendor_payments", UPDATE, "{}", {"voided": date}). Gives
// the reversal's id.
Result<std::int64_t> void_vendor_payment_posting(db::Database& db, std::int64_t entry_id,
                                                 std::string_view void_date,
                                                 const std::optional<std::string>& reason,
                                                 std::int64_t vendor_payment_id, std::string_view label,
                                                 const std::vector<models::VendorPaymentLine>& lines);

}  // namespace qv::purchases
