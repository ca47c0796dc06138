// The figures of giving statements and gift receipts: a donor of a period, one
// gift, and one donor's statement of giving (keys in declaration order).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One donor who gave in the period.
struct GivingDonor {
    std::int64_t customer_id = 0;
    std::string customer_name;         // empty when the customer has no name
    std::optional<std::string> email;  // none when blank
    std::int64_t gift_count = 0;
    double total = 0;                  // as SQLite sums the gifts' deductible parts
};
QV_JSON_RECORD_DECLARE(GivingDonor);

// One gift: a sales receipt or a payment on an invoice (a pledge). A receipt
// that also paid for goods or services (a gala ticket's dinner) carries their
// value: only the rest is a gift.
struct GivingGift {
    std::string source_type;  // "sales_receipt" or "payment"
    std::int64_t source_id = 0;
    std::string date;
    double amount = 0;
    std::string document_number;  // receipt number, or the paid invoice's number
    std::optional<std::string> reference;
    std::optional<std::string> description;
    std::optional<std::string> income_account;  // none for payments
    double goods_value = 0;                     // dollars of goods or services given in return; 0: none
    std::optional<std::string> goods_provided;  // what was given in return ("Gala dinner"); none when nothing
    double deductible = 0;                      // amount - goods_value, in cents; > 0 for every listed gift
};
QV_JSON_RECORD_DECLARE(GivingGift);

// One donor's gifts of a period (a gift receipt: one gift, its own day).
struct GivingStatement {
    std::int64_t customer_id = 0;
    std::string customer_name;
    std::optional<std::string> email;  // none when blank
    std::vector<std::string> address_lines;
    std::string start_date;
    std::string end_date;
    std::vector<GivingGift> gifts;
    double total = 0;  // the sum of the gifts' deductible parts
};
QV_JSON_RECORD_DECLARE(GivingStatement);

// What a batch of giving statements answers once made: how many donors it
// holds, and the letters no installed font could draw in it (UTF-8,
// separated by spaces; none when every letter was drawn).
struct GivingBatchMade {
    std::int64_t count = 0;
    std::optional<std::string> missing_letters;
};
// JSON: {"count": n, "missing_letters": string|null} (written only).
QV_JSON_RECORD_DECLARE(GivingBatchMade);

}  // namespace qv::models
