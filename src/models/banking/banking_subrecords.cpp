/*
 * Binds the split, fee and item-reference records to their JSON keys, with the money fields marked
 * as such.
 */
#include "models/banking/banking_subrecords.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(CategorySplit,
               field("account_id", &Self::account_id),
               field("amount", &Self::amount, money),
               field("class_id", &Self::class_id, defaulted),
               field("location_id", &Self::location_id, defaulted),
               field("memo", &Self::memo, defaulted));

QV_JSON_RECORD(DepositFee,
               field("account_id", &Self::account_id),
               field("amount", &Self::amount, money),
               field("memo", &Self::memo, defaulted),
               field("account_name", &Self::account_name, defaulted));

QV_JSON_RECORD(DepositItemRef, field("source_type", &Self::source_type), field("source_id", &Self::source_id));

}  // namespace qv::models
