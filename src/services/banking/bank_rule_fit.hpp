// The rule test with its lower-casing done once: the rules pass lowers each
// rule's text and each transaction's description once instead of once per
// pair. rule_matches_transaction is these two with the lowering in between.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/banking/bank_rule.hpp"

namespace qv::db {
class Database;
}

namespace qv::banking {

// A rule's match_text trimmed and lower-cased, with its direction and kind of
// match read once from their stored words.
struct LoweredRuleText {
    enum class Match : std::uint8_t { contains, starts_with, equals };
    std::string text;
    int direction = 0;  // 1 money in only ("in"), -1 money out only ("out"), 0 either
    Match match = Match::contains;
};
LoweredRuleText lower_rule_text(const models::BankRule& rule);

// rule_matches_transaction on a description already lower-cased.
bool rule_fits_lowered(const models::BankRule& rule, const LoweredRuleText& pattern, std::int64_t bank_account_id,
                       std::string_view lowered_description, double amount);

// The active rules, by priority then id, each with its text lowered once:
// the first that fits a transaction is its rule.
class ActiveRules {
public:
    static Result<ActiveRules> load(db::Database& db);
    ActiveRules() = default;
    ActiveRules(ActiveRules&&) = default;
    ActiveRules& operator=(ActiveRules&&) = default;
    // Not copied: the tested list points into the rules it holds.
    ActiveRules(const ActiveRules&) = delete;
    ActiveRules& operator=(const ActiveRules&) = delete;

    bool empty() const { return tested_.empty(); }
    // The first active rule fitting a transaction of `bank_account_id`
    // described `lowered_description` (lower-cased) for `amount`; none: nullptr.
    const models::BankRule* first_fit(std::int64_t bank_account_id, std::string_view lowered_description,
                                      double amount) const;

private:
    struct Tested {
        const models::BankRule* rule;  // into rules_
        LoweredRuleText pattern;
    };
    std::vector<models::BankRule> rules_;
    std::vector<Tested> tested_;  // small, so that a line's test over every rule stays in the cache
};

}  // namespace qv::banking
