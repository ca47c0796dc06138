// The bank feed's sync and account list: bridge transactions into the bank
// register of mapped bank accounts, and the bridge's accounts with their
// mapping state. The access URL is opened here and never leaves the call.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "models/banking/simplefin.hpp"
#include "models/banking/simplefin_feed.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::banking {

// Syncs every active mapping (or those of `bank_account_id`) over the last
// 90 days. Per bridge account that has a transaction list, in one
// transaction: each transaction not yet stored for that bank account (by its
// bridge id) is inserted "unreconciled" under one batch id per account;
// pending transactions are left for later, amounts that are not decimal
// numbers are refused line by line into `errors`; the bank account's balance
// follows the bridge's (kept when that is no number) and the account and
// mapping are stamped. The lock is held once for the whole write phase; the
// bank rules then run per mapping after it. A failing rules pass leaves the
// import standing and answers "Bank rules stopped: {error}" as the one line of
// rules.failed. Refusals before any request: "SimpleFIN is not connected.
// Please set up your connection first.", the sealed-access text, "This bank
// account is not linked to a SimpleFIN account.", "No account mappings
// configured. Please map your SimpleFIN accounts to local bank accounts
// first."; then the fetch's texts (nothing written).
std::expected<models::SimplefinSyncResult, std::string> simplefin_sync_accounts(
    db::Database& db, const crypto::SessionKey& key, std::optional<std::int64_t> bank_account_id);

// The bridge's accounts (no dates asked) in its order, each with the first
// mapping (active or not, by name) of its id.
std::expected<std::vector<models::SimplefinAccountRow>, std::string> list_simplefin_accounts(
    db::Database& db, const crypto::SessionKey& key);

// The connection as shown: the access URL replaced by "configured" (or ""
// when none is stored).
std::expected<models::SimplefinConnection, std::string> shown_simplefin_connection(db::Database& db);

}  // namespace qv::banking
