// The answer of a card-payment check: whether a payment was recorded now and
// how much (0 when none). Written only.
#pragma once

#include "json/declare.hpp"

namespace qv::models {

struct PaymentLinkCheck {
    bool paid = false;
    double amount = 0;
};
QV_JSON_RECORD_DECLARE(PaymentLinkCheck);

}  // namespace qv::models
