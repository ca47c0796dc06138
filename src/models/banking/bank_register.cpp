#include "models/banking/bank_register.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(BankRegisterEntry,
               field("bank_account_id", &Self::bank_account_id),
               field("entry_type", &Self::entry_type),
               field("date", &Self::date),
               field("amount", &Self::amount),
               field("category_account_id", &Self::category_account_id),
               field("transfer_to_bank_account_id", &Self::transfer_to_bank_account_id),
               field("payee", &Self::payee),
               field("vendor_id", &Self::vendor_id),
               field("customer_id", &Self::customer_id),
               field("memo", &Self::memo),
               field("reference", &Self::reference),
               field("class_id", &Self::class_id),
               field("location_id", &Self::location_id),
               field("splits", &Self::splits, defaulted),
               field("payee_address", &Self::payee_address),
               field("to_print", &Self::to_print, defaulted));

}  // namespace qv::models
