// A bill still to be paid, as the pay-bills screen lists it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// The early-payment discount a bill allows: amount in the bill's currency,
// the vendor's percent, the last day ("%Y-%m-%d") and whether today is on or
// before it.
struct BillDiscountOffer {
    double amount = 0.0;
    double percent = 0.0;
    std::string pay_by;
    bool still_available = false;
};
QV_JSON_RECORD_DECLARE(BillDiscountOffer);

struct OpenBillEntry {
    std::int64_t id = 0;
    std::string bill_number;
    std::int64_t vendor_id = 0;
    std::string vendor_name;  // empty when the vendor has no company name
    std::string bill_date;
    std::string due_date;
    double total = 0.0;
    double balance_due = 0.0;
    std::optional<BillDiscountOffer> discount;    // computed by the caller, home currency only
    std::optional<std::string> foreign_currency;  // the bill's code when not the home currency
};
QV_JSON_RECORD_DECLARE(OpenBillEntry);

}  // namespace qv::models
