/*
 * Maps donors, gifts, giving statements and the result of a statement batch to JSON. A statement
 * nests its gifts, and its total is stored beside them rather than summed on writing.
 */
#include "models/sales/giving.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(GivingDonor, field("customer_id", &Self::customer_id), field("customer_name", &Self::customer_name),
               field("email", &Self::email), field("gift_count", &Self::gift_count),
               field("total", &Self::total, money));

// For a 150 dollar ticket with a 40 dollar dinner, amount is 150, goods_value 40 and deductible
// 110; whoever fills the record must keep the three in step.
QV_JSON_RECORD(GivingGift, field("source_type", &Self::source_type), field("source_id", &Self::source_id),
               field("date", &Self::date), field("amount", &Self::amount, money),
               field("document_number", &Self::document_number), field("reference", &Self::reference),
               field("description", &Self::description), field("income_account", &Self::income_account),
               field("goods_value", &Self::goods_value, money), field("goods_provided", &Self::goods_provided),
               field("deductible", &Self::deductible, money));

QV_JSON_RECORD(GivingBatchMade, field("count", &Self::count), field("missing_letters", &Self::missing_letters));
// total adds the deductible parts, so it can be less than the sum of the gifts' amounts.
QV_JSON_RECORD(GivingStatement, field("customer_id", &Self::customer_id),
               field("customer_name", &Self::customer_name), field("email", &Self::email),
               field("address_lines", &Self::address_lines), field("start_date", &Self::start_date),
               field("end_date", &Self::end_date), field("gifts", &Self::gifts), field("total", &Self::total, money));

}  // namespace qv::models
