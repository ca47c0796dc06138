// The journal entries of the receivables side: an invoice's sales entry (with
// the proportional split of its net sales over income accounts, classes and
// locations), the entry of a late fee, and the refund posted when a paid
// invoice is voided. Builders write nothing; the posters go through the
// ledger's one posting function and so join the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
struct JournalEntry;
}  // namespace qv::models

namespace qv::ledger {

using AccountWeight = std::pair<std::optional<std::int64_t>, double>;

// Splits `total` (rounded to cents first) over the weights in proportion:
// no weights, or weights summing to less than 0.005 in size, give the single
// pair (none, total); one weight gets the whole total; otherwise the pairs
// with an account come first (order kept), every pair but the last gets its
// share rounded to cents and the last the remainder, so the amounts add up
// to the total exactly.
std::vector<AccountWeight> allocate_rounded_total(const std::vector<AccountWeight>& weights, double total);

// The sales entry of an invoice with its lines (not stored): number "JE-" +
// 8 characters, dated invoice_date, "Invoice {n} - {customer}" (the customer
// left out when it has no name), source ("invoice",
// id), posted. Lines: Dr 1100 (total less late fees) x rate; one credit per
// revenue piece (income account of the line's service, else product, else
// 4000; grouped by account, class and location; net sales = subtotal less
// discount split over them); freight to 4300 (else 4000); tax to 2200. Each
// line is converted at the invoice's rate and rounded by itself; the cents
// that rounding leaves between the receivable and the credits go on the last
// revenue line, so the entry balances to the cent. A piece below zero (credit
// lines on an account) is booked as a debit of its size; only lines within
// 0.005 of zero are dropped. Refuses an unusable rate ("Invoice {n} has no
// usable exchange rate ({rate}), so it cannot be posted.") and missing
// default accounts. Call inside the posting's transaction (the default
// accounts may be reactivated).
Result<models::JournalEntry> build_invoice_entry(db::Database& db, const models::Invoice& invoice);

// Same posting for an invoice: equal date text and equal multisets of
// (account, debit cents, credit cents, class, location); memos and order do
// not count. Location counts, so a line moved to another location reposts.
bool same_invoice_posting(const models::JournalEntry& a, const models::JournalEntry& b);

// "Late fee - Invoice {n}" dated `date`, source ("late_fee", invoice id):
// Dr 1100 / Cr 4200 by the fee converted at the invoice's exchange rate and
// rounded to cents (the fee itself arrives rounded to cents). Gives the new
// entry's id.
Result<std::int64_t> post_late_fee_entry(db::Database& db, const models::Invoice& invoice, std::string_view date,
                                         double amount);

// "Refund for voided Invoice {n}" dated today (local), source ("refund",
// invoice id): Dr 1100 by `refund_amount`; credits per cash account of the
// invoice's payments not yet voided (a deposited payment: the deposit's bank
// ledger account; undeposited: 1050; a bank account: its ledger account;
// else 1010), the part of the refund no payment explains to 1010. A voided
// payment is never refunded again. Amounts are converted at the invoice's
// exchange rate (as its payments relieved the receivable), each account's
// credit to cents, and the receivable debit is their sum. Lines within 0.005
// of zero are dropped.
Result<std::int64_t> post_voided_invoice_refund(db::Database& db, const models::Invoice& invoice,
                                                double refund_amount);

}  // namespace qv::ledger
