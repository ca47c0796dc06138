// The bank-feed bridge's account set as read from its reply (the bridge's own
// keys, kebab-case where it uses them: "balance-date", "available-balance"),
// the account rows and the sync result the bank-feed commands answer, and
// the remote mapping arguments. Amounts and balances stay texts as the
// bridge sent them; the bank feed reads them as numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "json/value.hpp"
#include "models/banking/bank_account.hpp"  // SimplefinAccountMapping
#include "models/banking/bank_rule.hpp"     // BankRuleApplyResult
#include "models/banking/feed_args.hpp"     // SimplefinOrganization

namespace qv::models {

// One transaction of a bridge account. Read only.
struct SimplefinTransaction {
    std::string id;
    std::int64_t posted = 0;  // Unix seconds
    std::string amount;       // decimal text; negative for money out
    std::string description;
    std::optional<std::string> payee;
    std::optional<std::string> memo;
    std::optional<std::int64_t> transacted_at;  // Unix seconds
    std::optional<bool> pending;
    std::optional<json::Value> extra;  // kept as read, unused
};
QV_JSON_RECORD_DECLARE(SimplefinTransaction);

// One bridge account. A missing or null `transactions` differs from an empty
// list. Read only.
struct SimplefinAccount {
    SimplefinOrganization org;
    std::string id;
    std::string name;
    std::string currency;
    std::string balance;  // decimal text
    std::optional<std::string> available_balance;  // key "available-balance"
    std::int64_t balance_date = 0;                 // key "balance-date", Unix seconds
    std::optional<std::vector<SimplefinTransaction>> transactions;
    std::optional<json::Value> extra;
};
QV_JSON_RECORD_DECLARE(SimplefinAccount);

// The reply of the accounts request. Read only.
struct SimplefinAccountSet {
    std::vector<std::string> errors;  // defaulted: absent is empty
    std::vector<SimplefinAccount> accounts;
};
QV_JSON_RECORD_DECLARE(SimplefinAccountSet);

// One bridge account with its mapping state. Written only.
struct SimplefinAccountRow {
    std::string id;
    std::string name;
    std::optional<std::string> org_name;
    std::string currency;
    double balance = 0;        // 0 when the bridge's text is no number
    std::string balance_date;  // "%Y-%m-%d" (UTC), empty when not representable
    bool is_mapped = false;
    std::optional<std::int64_t> mapped_bank_account_id;
    std::optional<std::string> mapped_bank_account_name;
};
QV_JSON_RECORD_DECLARE(SimplefinAccountRow);

// What one sync did. Written only.
struct SimplefinSyncResult {
    std::uint32_t accounts_synced = 0;
    std::uint32_t transactions_imported = 0;
    std::uint32_t transactions_skipped = 0;
    std::vector<std::string> errors;  // one line per transaction not stored
    BankRuleApplyResult rules;
};
QV_JSON_RECORD_DECLARE(SimplefinSyncResult);

// The remote create/update mapping arguments.
struct MappingArgs {
    SimplefinAccountMapping mapping;  // required
};
QV_JSON_RECORD_DECLARE(MappingArgs);

}  // namespace qv::models
