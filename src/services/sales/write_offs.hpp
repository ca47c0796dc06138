// Bad-debt write-offs: what is left on an invoice moved to the bad-debt
// expense account (6750) through a credit flagged as a write-off and applied
// in full, and the reversal when the customer pays after all.
//
// Both services run their checks and their writes in one db::with_transaction
// (joining a caller's), so two write-offs at once cannot take more than the
// invoice owes; the audit row follows the commit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct WriteOff;
}

namespace qv::sales {

// What the write-off service settled before the booking.
struct WriteOffBooking {
    std::string invoice_number;
    std::int64_t invoice_id = 0;
    std::string write_off_date;
    std::string memo;  // the entry's description
    std::int64_t bad_debt_account_id = 0;
    double amount = 0;  // to cents, above 0, not above the balance
    std::int64_t receivable_account_id = 0;
    std::int64_t customer_id = 0;
    std::optional<std::string> user_memo;  // trimmed; none when blank
};

// Inside the caller's transaction: the credit number ("WO-{n}", then
// "WO-{n}-2", -3 ...), the entry (Dr 6750 / Cr 1100, source "write_off"),
// the credit ('applied', is_write_off 1), its application, the entry's
// source and customer, the invoice refreshed. Gives the credit's id.
Result<std::int64_t> write_off_invoice_tx(db::Database& db, const WriteOffBooking& booking);

// Inside the caller's transaction: the entry reversed "Write-off reversed: the
// customer paid" (dated today with the closed-period note when its date is
// closed), the applications and the credit deleted, the invoice refreshed.
Status reverse_write_off_tx(db::Database& db, std::int64_t credit_id, std::optional<std::int64_t> journal_entry_id,
                            std::optional<std::int64_t> invoice_id);

// Checks (date "Write-off date", the invoice, draft, void, nothing owed, the
// amount) and books the write-off; then the "INSERT" audit row on
// "customer_credits". Gives the credit's id.
Result<std::int64_t> write_off_invoice_balance(db::Database& db, const models::WriteOff& request);

// NotFound "That write-off no longer exists."; "That credit isn't a
// write-off."; "The invoice has since been voided."; then the reversal and
// the "DELETE" audit row.
Status reverse_bad_debt_write_off(db::Database& db, std::int64_t credit_id);

}  // namespace qv::sales
