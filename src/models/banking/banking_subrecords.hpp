// Line records carried in lists inside banking commands: the split lines of a
// bank register entry or categorised bank transaction, and the fees and items
// of a new deposit. Amounts are dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One share of an entry charged to its own account. The array form may stop
// after `amount`.
struct CategorySplit {
    std::int64_t account_id = 0;              // required
    double amount = 0.0;                      // required
    std::optional<std::int64_t> class_id;     // defaults to absent
    std::optional<std::int64_t> location_id;  // defaults to absent
    std::optional<std::string> memo;          // defaults to absent
};
QV_JSON_RECORD_DECLARE(CategorySplit);

// A fee taken off a deposit. A deposit stores only the account, amount and
// memo; `account_name` is filled when read back ("{number} - {name}").
struct DepositFee {
    std::int64_t account_id = 0;              // required
    double amount = 0.0;                      // required
    std::optional<std::string> memo;          // defaults to absent
    std::optional<std::string> account_name;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(DepositFee);

// A received payment or sales receipt taken into a new deposit. Any
// `source_type` text reads; the deposit service decides what it accepts.
struct DepositItemRef {
    std::string source_type;     // required: "payment", "received_payment" or "sales_receipt"
    std::int64_t source_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(DepositItemRef);

}  // namespace qv::models
