// Bank rules (table bank_rules): the store, the test of one rule against one
// transaction, and the rules pass that records the first fitting rule on each
// waiting transaction and categorizes it at once when the rule auto-posts.
// No operation writes an audit row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct BankRule;
struct BankRuleApplyResult;
}  // namespace qv::models
namespace qv::ledger {
class BatchAudit;
}

namespace qv::banking {

class ActiveRules;

// Every rule, active or retired, by priority then id, with its display
// names.
Result<std::vector<models::BankRule>> load_bank_rules(db::Database& db);

// Whether `rule` fits a transaction of `bank_account_id` described
// `description` (empty when missing) for the signed `amount` (positive: money
// in). In order: the rule is active; its bank account, when it names one, is
// the transaction's; direction "in" needs an amount above 0, "out" below 0;
// the size |amount| is within amount_min/amount_max give or take half a cent;
// the lower-cased description contains, starts with (after leading blanks) or
// equals (trimmed) the trimmed, lower-cased match_text.
bool rule_matches_transaction(const models::BankRule& rule, std::int64_t bank_account_id,
                              std::string_view description, double amount);

// Saves a rule (insert without id, update with one; the rule's id back).
// Validation refusals, first failing wins: "Give the rule a name", "Enter the
// text the bank's description has to contain", "Direction must be money in,
// money out, or either", "Match must be contains, starts with, or is exactly",
// "The smallest amount is more than the largest", "Amounts are sizes — enter
// them without a minus; the direction says which way", "Name either a vendor
// or a customer, not both", a category that is a bank account's ledger
// account, "Choose the account the rule categorizes to". Name, match text,
// payee and memo are stored trimmed (payee and memo NULL when blank);
// times_applied is never written. An unknown id: NotFound "Bank rule {id} not
// found".
Result<std::int64_t> upsert_bank_rule(db::Database& db, const models::BankRule& rule);

// Clears the rule from its transactions and deletes it, in one transaction.
// An unknown id changes nothing: NotFound "Bank rule {id} not found".
Status remove_bank_rule(db::Database& db, std::int64_t rule_id);

// The rules pass over the unreconciled transactions of `bank_account_id`
// (every account when none), by date then id: the first active rule that fits
// is stored on the transaction (bank_rule_id); an auto-posting rule then
// categorizes it (times_applied + 1 on success; a refusal becomes one line
// "{date} {description}: {error as shown}" of `failed` and the pass goes on),
// another counts as suggested. The writes are committed in chunks of a few
// hundred milliseconds; a failed bank_rule_id or times_applied write ends the
// pass with its error, undoing its chunk (earlier chunks stay). `audit`: the
// run whose trail each chunk's rows go into (logged before its commit; a
// chunk whose rows cannot be logged is undone and ends the pass), none: the
// pass logs nothing itself.
Result<models::BankRuleApplyResult> apply_bank_rules_to_transactions(db::Database& db,
                                                                     std::optional<std::int64_t> bank_account_id,
                                                                     ledger::BatchAudit* audit = nullptr);

// Lines whose rule was found as they were stored (an import's own lines), by
// ascending id, each with the rule that fits it (nullptr: none). A line with
// a rule holds it already, with the row version the pass's own write would
// have left (one more than the line stored alone).
struct StoredRuleFits {
    std::vector<std::pair<std::int64_t, const models::BankRule*>> lines;
    // Set when `lines` are every line of the pass's account from the first
    // of them on (an import's own, inside its transaction), all waiting for
    // review: the pass then reads from the store only the account's lines
    // before them, and takes these as they were stored. `postings` are
    // those of them whose rule auto-posts, in any order, each as the pass
    // would read it (description, amount and date as stored).
    struct Posting {
        std::int64_t id = 0;
        std::string description;
        double amount = 0;
        std::string date;
    };
    bool newest_of_account = false;
    std::vector<Posting> postings;
};

// The pass as above with the active rules read already; the lines of
// `stored` (rules of these same `rules`) are not tested again and their rule
// is not written again, and the rest go as above.
Result<models::BankRuleApplyResult> apply_bank_rules_to_transactions(db::Database& db,
                                                                     std::optional<std::int64_t> bank_account_id,
                                                                     const ActiveRules& rules,
                                                                     const StoredRuleFits& stored,
                                                                     ledger::BatchAudit* audit = nullptr);

}  // namespace qv::banking
