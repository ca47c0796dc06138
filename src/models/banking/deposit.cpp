/*
 * Binds stored deposits, waiting receipts and new-deposit requests to their JSON keys. Data goes
 * two ways: a NewDeposit is read from the front end, while Deposit and UndepositedItem are written
 * out. The fee and item-reference elements nested in these lists use the bindings made for the
 * banking subrecords.
 */
#include "models/banking/deposit.hpp"

#include "json/record.hpp"

namespace qv::models {

// Both amounts are marked money, but only `amount` is in the home currency; adding up
// foreign_amount across items would mix currencies.
QV_JSON_RECORD(DepositItem,
               field("id", &Self::id),
               field("source_type", &Self::source_type),
               field("source_id", &Self::source_id),
               field("amount", &Self::amount, money),
               field("payer", &Self::payer),
               field("reference", &Self::reference),
               field("currency_code", &Self::currency_code),
               field("foreign_amount", &Self::foreign_amount, money));

QV_JSON_RECORD(Deposit,
               field("id", &Self::id),
               field("deposit_number", &Self::deposit_number),
               field("bank_account_id", &Self::bank_account_id),
               field("bank_account_name", &Self::bank_account_name),
               field("deposit_date", &Self::deposit_date),
               field("memo", &Self::memo),
               field("total", &Self::total, money),
               field("item_count", &Self::item_count),
               field("journal_entry_id", &Self::journal_entry_id),
               field("created_at", &Self::created_at),
               field("items", &Self::items),
               field("fee_total", &Self::fee_total, money),
               field("fees", &Self::fees));

// source_type and source_id together name a receipt, and the same pair goes back as a
// DepositItemRef when the receipt is put into a new deposit.
QV_JSON_RECORD(UndepositedItem,
               field("source_type", &Self::source_type),
               field("source_id", &Self::source_id),
               field("date", &Self::date),
               field("amount", &Self::amount, money),
               field("payer", &Self::payer),
               field("customer_id", &Self::customer_id),
               field("reference", &Self::reference),
               field("payment_method", &Self::payment_method),
               field("document_number", &Self::document_number),
               field("notes", &Self::notes),
               field("currency_code", &Self::currency_code),
               field("foreign_amount", &Self::foreign_amount, money));

// Only memo and fees may be left out. A request without `items` fails to read, whereas one without
// `fees` gives an empty list.
QV_JSON_RECORD(NewDeposit,
               field("bank_account_id", &Self::bank_account_id),
               field("deposit_date", &Self::deposit_date),
               field("memo", &Self::memo, defaulted),
               field("items", &Self::items),
               field("fees", &Self::fees, defaulted));

QV_JSON_RECORD(NewDepositArgs, field("deposit", &Self::deposit));

}  // namespace qv::models
