/*
 * Ties the card-payment check's answer to JSON, its amount marked `money`.
 */
#include "models/sales/payment_link_check.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(PaymentLinkCheck, field("paid", &Self::paid), field("amount", &Self::amount, money));

}  // namespace qv::models
