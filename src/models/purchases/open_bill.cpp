/*
 * Gives the rows of the pay-bills list their JSON form, each with its discount offer nested inside
 * when it has one. Nothing is computed here: balance_due and still_available go out as the caller
 * filled them.
 */
#include "models/purchases/open_bill.hpp"

#include "json/record.hpp"

namespace qv::models {

// percent is a rate and not an amount, so it goes without the money flag.
QV_JSON_RECORD(BillDiscountOffer, field("amount", &Self::amount, money), field("percent", &Self::percent),
               field("pay_by", &Self::pay_by), field("still_available", &Self::still_available));
QV_JSON_RECORD(OpenBillEntry, field("id", &Self::id), field("bill_number", &Self::bill_number),
               field("vendor_id", &Self::vendor_id), field("vendor_name", &Self::vendor_name),
               field("bill_date", &Self::bill_date), field("due_date", &Self::due_date),
               field("total", &Self::total, money), field("balance_due", &Self::balance_due, money),
               field("discount", &Self::discount), field("foreign_currency", &Self::foreign_currency));

}  // namespace qv::models
