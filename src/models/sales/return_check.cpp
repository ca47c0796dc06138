/*
 * Binds the records for a returned check to their JSON fields: the request, the result and the
 * undo call.
 */
#include "models/sales/return_check.hpp"

#include "json/record.hpp"

namespace qv::models {

// The array form can stop after return_date, the last field without a default; both fees then read
// as 0 and the fee account as none.
QV_JSON_RECORD(ReturnCheck, field("source_type", &Self::source_type), field("source_id", &Self::source_id),
               field("return_date", &Self::return_date), field("bank_fee", &Self::bank_fee, defaulted | money),
               field("bank_fee_account_id", &Self::bank_fee_account_id, defaulted),
               field("customer_fee", &Self::customer_fee, defaulted | money));

QV_JSON_RECORD(ReturnCheckArgs, field("request", &Self::request));

QV_JSON_RECORD(ReturnCheckResult, field("journal_entry_id", &Self::journal_entry_id),
               field("reopened_invoice_ids", &Self::reopened_invoice_ids),
               field("fee_invoice_id", &Self::fee_invoice_id),
               field("fee_invoice_number", &Self::fee_invoice_number));

QV_JSON_RECORD(UndoReturnArgs, field("source_type", &Self::source_type), field("source_id", &Self::source_id));

}  // namespace qv::models
