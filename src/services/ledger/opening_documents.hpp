// What customers and vendors still owed when the books started here, entered
// as ordinary open documents against Opening Balance Equity (default number
// "3900"), and the move of what Opening Balance Equity has gathered into a
// real equity account.
//
// An opening invoice sells the service coded "OPENING-BALANCE" (income
// account Opening Balance Equity, not taxable); an opening bill has one line
// on Opening Balance Equity. Each is stored and posted by the invoice and
// bill services and can later be paid, credited or voided like any other.
#pragma once

#include <cstdint>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct OpeningInvoice;
struct OpeningBill;
}  // namespace qv::models

namespace qv::ledger {

// Creates the open invoice and gives its id. Checked in order, before
// anything is written: `date` a real day ("Invoice date"); the amount rounded
// to cents above 0 ("Enter what was still owed on the invoice"); the due date
// (the one given when not blank, else the customer's terms from the date; an
// unknown customer is its NotFound); a number given (trimmed) that another
// invoice carries: "Invoice number {number} is already used". A blank number
// takes the next invoice number. The opening service is created (or put back
// on Opening Balance Equity and made non-taxable) in the same transaction as
// the invoice, so a refused invoice leaves the service as it was.
Result<std::int64_t> enter_opening_invoice(db::Database& db, const models::OpeningInvoice& request);

// Creates the unpaid bill and gives its id: `date` a real day ("Bill date");
// the amount rounded to cents above 0 ("Enter what was still owed on the
// bill"); the number given (trimmed) or, when blank, the next bill number,
// chosen in the bill's transaction; due on the due date given or on its date;
// notes "Owed when the books started here"; one line on Opening Balance
// Equity described by the memo given, else "Opening balance".
Result<std::int64_t> enter_opening_bill(db::Database& db, const models::OpeningBill& request);

// Moves the balance B of Opening Balance Equity (credits minus debits) into
// the equity account `target_account_id` with one entry of source
// "opening_balance_close" dated `date`: Opening Balance Equity debited B and
// the target credited B (the sides swap for a debit balance). Refusals in
// order: `date` not a real day ("Date"); the target Opening Balance Equity
// itself; the target missing (NotFound "That account no longer exists") or
// not of category equity; `date` in the closed period ("moving Opening
// Balance Equity"); |B| under half a cent ("Opening Balance Equity is already
// empty."). The balance is read, checked and moved in one transaction, so two
// moves started together post once.
Status move_opening_balance_equity(db::Database& db, std::int64_t target_account_id, std::string_view date);

}  // namespace qv::ledger
