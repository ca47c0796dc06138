// Recorded payroll tax payments: storing a payment with its posting (the
// payroll liabilities account debited, the bank's ledger account credited),
// the checked create of the front end and the LAN host, and the removal with
// the posting (the listing is repo::find_tax_payments). Dollars; days "YYYY-MM-DD".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app_error.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// The description a posted payment of `tax_type` gets ("Federal 941 deposit"
// ..); none for a text outside the ten kinds (compared exactly).
std::optional<std::string_view> tax_payment_label(std::string_view tax_type);

// Stores the row and, when `bank_account_id` is given, posts it ("JE-" entry
// of source "tax_payment" dated `payment_date`, "{label} — {start} to {end}"
// plus " (#{reference})" when the trimmed reference is not empty; liability
// account "2300", else "2000") and links the row to the posting. `amount`
// must already be rounded to cents. Joins the caller's transaction, which
// must roll back on failure so no row stays without its posting.
Result<std::int64_t> store_tax_payment(db::Database& db, const models::TaxPayment& payment);

// The checked create: the payment day (a real day) and the amount (above 0,
// rounded to cents), a `tax_type` of the ten kinds, real days for the
// period ("The tax period ends before it starts" when it ends first), a
// state (two letters, upper-cased) only on state withholding or SUTA, and
// for "local_tax" the id of an existing local tax ("Choose the local tax this
// payment is for."); then store_tax_payment in one transaction. Nothing is written when
// a check fails. The new id.
Result<std::int64_t> create_tax_payment_checked(db::Database& db, const models::TaxPayment& payment);

// Removes the payment's posting (refused in a closed period or when cleared
// in a finalized reconciliation) and its row, in one transaction. An id
// without a row: NotFound "Tax payment {id} not found", nothing changed.
Status remove_tax_payment(db::Database& db, std::int64_t id);

}  // namespace qv::payroll_tax
