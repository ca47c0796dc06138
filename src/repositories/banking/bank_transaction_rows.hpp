// Row readers of bank transactions and bank rules. A list fails as a whole on
// its first failing row (or a failure while stepping); the caller maps the
// failure to its error. No reader rounds a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "db/db_error.hpp"
#include "models/banking/bank_rule.hpp"
#include "models/banking/bank_transaction.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Stmt;
}

namespace qv::repo {

// The stored review state: lower-cased (nothing trimmed); "matched",
// "reconciled" and "excluded" map to those states, any other text (the empty
// text, "pending", "reconciled " ...) to unreconciled.
models::ReconciliationStatus parse_reconciliation_status(std::string_view stored);

// The transaction columns by name: bt.* of bank_transactions, the bank
// account's name as bank_name and the matched entry's entry_number.
class BankTransactionColumns : public rows::ColumnLookup {
public:
    BankTransactionColumns();
};

// One transaction by column name. A NULL id, bank_account_id,
// reconciliation_status, transaction_date or description, or an amount that
// is not a number, fails the row.
DbResult<models::BankTransaction> read_bank_transaction_row(const db::Stmt& st, BankTransactionColumns& cols);

// Every row of a prepared and bound transaction query, in query order.
DbResult<std::vector<models::BankTransaction>> read_bank_transaction_rows(db::Stmt& st);

// The 21 columns of the rule load query, by position (see kBankRuleSelect).
// auto_post and is_active are true only for exactly 1.
DbResult<models::BankRule> read_bank_rule_row(const db::Stmt& st);
DbResult<std::vector<models::BankRule>> read_bank_rule_rows(db::Stmt& st);

// The rule load query: every rule, active or not, with its category account
// ("{number} - {name}", NULL when the number is missing), bank account name
// and party name, by priority then id. No parameter.
extern const std::string_view kBankRuleSelect;

// A transaction that the rules may categorise: id, bank account id,
// description ("" for NULL), amount, transaction date.
using RuleCandidate = std::tuple<std::int64_t, std::int64_t, std::string, double, std::string>;

// The candidate query: the unreconciled transactions, of bank account ?1 (all
// accounts when NULL), by transaction date then id.
extern const std::string_view kRuleCandidateSelect;
// The same rows of the one bank account ?1, read through its own index
// rather than every account's waiting rows.
extern const std::string_view kAccountRuleCandidateSelect;
// The same rows with an id below ?2 (those before the lines an import has
// just stored, which the pass takes as they were stored).
extern const std::string_view kAccountRuleCandidateBeforeSelect;

DbResult<std::vector<RuleCandidate>> read_rule_candidate_transaction_rows(db::Stmt& st);

}  // namespace qv::repo
