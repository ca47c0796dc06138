// Bank rules (which imported transactions they categorise, and how), the
// host's argument record of a rule save, the summary of one rules pass, and a
// category suggested for one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One categorisation rule. In the array form the array may end after
// `category_account_id` (the tenth element): the rest take their defaults.
// `amount_min`/`amount_max` are magnitudes, compared within half a cent, and
// are written as null when absent or not finite. The last three fields are
// output only.
struct BankRule {
    std::optional<std::int64_t> id;
    std::string name;                           // required
    std::int64_t priority = 100;                // lower first, then id
    std::optional<std::int64_t> bank_account_id;
    std::string direction = "any";              // "in", "out" or "any"
    std::string match_type = "contains";        // "contains", "starts_with" or "equals"
    std::string match_text;                     // required
    std::optional<double> amount_min;
    std::optional<double> amount_max;
    std::int64_t category_account_id = 0;       // required
    std::optional<std::int64_t> vendor_id;
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> payee;
    std::optional<std::int64_t> class_id;
    std::optional<std::string> memo;
    bool auto_post = false;
    bool is_active = true;
    std::int64_t times_applied = 0;             // a save ignores it
    std::optional<std::string> category_account_name;  // "{number} - {name}"
    std::optional<std::string> bank_account_name;
    std::optional<std::string> party_name;
};
QV_JSON_RECORD_DECLARE(BankRule);

struct BankRuleArgs {
    BankRule rule;  // required
};
QV_JSON_RECORD_DECLARE(BankRuleArgs);

// What one rules pass did: transactions categorised by an auto-posting rule,
// transactions only matched (left as suggestions), and one message per
// matched transaction whose categorising failed. Written only; `failed` is
// always an array.
struct BankRuleApplyResult {
    std::int64_t categorized = 0;
    std::int64_t suggested = 0;
    std::vector<std::string> failed;
};
QV_JSON_RECORD_DECLARE(BankRuleApplyResult);

// A category offered for one bank transaction, from a rule or from the entry
// of an earlier transaction with the same description. Written only.
struct BankCategorySuggestion {
    std::int64_t category_account_id = 0;
    std::string category_account_name;  // empty when unknown
    std::optional<std::int64_t> customer_id;
    std::optional<std::int64_t> vendor_id;
    std::optional<std::int64_t> rule_id;      // absent when from history
    std::optional<std::string> rule_name;
    std::optional<std::string> payee;
    std::optional<std::string> memo;
    std::optional<std::int64_t> class_id;
};
QV_JSON_RECORD_DECLARE(BankCategorySuggestion);

}  // namespace qv::models
