/*
 * Gives bank rules, the result of a rules pass and category suggestions their JSON keys and
 * reading defaults. A rule is both read and written, while the result and the suggestion only go
 * out.
 */
#include "models/banking/bank_rule.hpp"

#include "json/record.hpp"

namespace qv::models {

// An object may leave out `priority`, `direction` and `match_type` and get 100, "any" and
// "contains"; an array must hold their places, because required fields follow. A missing
// `is_active` reads as true, so a rule saved without it is active.
QV_JSON_RECORD(BankRule,
               field("id", &Self::id),
               field("name", &Self::name),
               field("priority", &Self::priority, defaulted),
               field("bank_account_id", &Self::bank_account_id),
               field("direction", &Self::direction, defaulted),
               field("match_type", &Self::match_type, defaulted),
               field("match_text", &Self::match_text),
               field("amount_min", &Self::amount_min, money),
               field("amount_max", &Self::amount_max, money),
               field("category_account_id", &Self::category_account_id),
               field("vendor_id", &Self::vendor_id, defaulted),
               field("customer_id", &Self::customer_id, defaulted),
               field("payee", &Self::payee, defaulted),
               field("class_id", &Self::class_id, defaulted),
               field("memo", &Self::memo, defaulted),
               field("auto_post", &Self::auto_post, defaulted),
               field("is_active", &Self::is_active, defaulted),
               field("times_applied", &Self::times_applied, defaulted),
               field("category_account_name", &Self::category_account_name, defaulted),
               field("bank_account_name", &Self::bank_account_name, defaulted),
               field("party_name", &Self::party_name, defaulted));

QV_JSON_RECORD(BankRuleArgs, field("rule", &Self::rule));

// If five transactions match, three are posted, one is left as a suggestion and one fails, this
// holds 3, 1 and one message. BankImportResult nests the same record as `rules`.
QV_JSON_RECORD(BankRuleApplyResult,
               field("categorized", &Self::categorized),
               field("suggested", &Self::suggested),
               field("failed", &Self::failed));

// Apart from the two names and `rule_id`, the keys are those of CategorizeTransactionRequest, so
// an accepted suggestion carries over by name.
QV_JSON_RECORD(BankCategorySuggestion,
               field("category_account_id", &Self::category_account_id),
               field("category_account_name", &Self::category_account_name),
               field("customer_id", &Self::customer_id),
               field("vendor_id", &Self::vendor_id),
               field("rule_id", &Self::rule_id),
               field("rule_name", &Self::rule_name),
               field("payee", &Self::payee),
               field("memo", &Self::memo),
               field("class_id", &Self::class_id));

}  // namespace qv::models
