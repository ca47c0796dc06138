// The host's bank-feed commands: the connection (its access URL shown only
// as "configured" or ""), the account mappings, and the claim, listing and
// syncs, which reach the SimpleFIN bridge through block_on_service after the
// host's secret check, so a locked host refuses before any network work and
// a silent bridge answers `timeout` after the limit. Mapping writes and the
// syncs announce the bank account (or, for a whole sync, bank_transactions
// 0) only after they succeeded; nothing here writes an audit row.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/block_on_service.hpp"
#include "boundary/commands/banking/simplefin_readable.hpp"
#include "boundary/host_key.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/banking/bank_account.hpp"
#include "models/banking/feed_args.hpp"
#include "models/banking/remote_banking_args.hpp"
#include "models/banking/simplefin.hpp"
#include "models/banking/simplefin_feed.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/banking/simplefin_client.hpp"
#include "services/banking/simplefin_mappings.hpp"
#include "services/banking/simplefin_store.hpp"
#include "services/banking/simplefin_sync.hpp"
#include "services/crypto/session_key.hpp"

namespace qv::boundary {

// Serves the bank-feed requests in a common shape: read the arguments, call a banking service,
// turn a failure into a BoundaryError and a success into JSON. Two key checks guard the bridge
// calls. The claim asks only for the host's data key, since it needs no stored connection, while
// the listing and both syncs come through this function, which loads the row and tests its access
// URL. The handler owns the returned key for the whole call, and the service lambdas borrow it by
// reference, so none of them may outlive the handler.
std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> require_simplefin_connection_readable(
    db::Database& db) {
    auto conn = banking::load_simplefin_connection(db);
    if (!conn) return std::unexpected(boundary_error_from_app_error(conn.error()));
    return require_readable_secret(std::optional<std::string>(conn->access_url), "SimpleFIN connection");
}

namespace simplefin_handlers {

// Label handed to block_on_service by the claim, the listing and the syncs; the key checks use the
// longer "SimpleFIN connection" instead.
constexpr const char* kFeedLabel = "SimpleFIN";
constexpr const char* kBankAccounts = "bank_accounts";
constexpr const char* kBankTransactions = "bank_transactions";

RemoteResult remote_get_simplefin_connection(const SessionActor&, db::Database& db, json::Value) {
    auto shown = banking::shown_simplefin_connection(db);
    // This service reports its failure as display text, so it needs a different converter from the
    // app error handled in the readable check.
    if (!shown) return std::unexpected(boundary_error_from_display_text(std::move(shown.error())));
    return record_result(*shown);
}

RemoteResult remote_get_simplefin_mappings(const SessionActor&, db::Database& db, json::Value) {
    auto rows = remote(banking::list_simplefin_mappings(db));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

// Answers the new mapping's id, while the announcement carries the bank account's id taken from
// the request.
RemoteResult remote_create_simplefin_mapping(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::MappingArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(banking::create_simplefin_mapping(db, a->mapping));
    if (!id) return std::unexpected(std::move(id.error()));
    // Reached only once the row is stored; a failed create has already returned, so listeners are
    // not told of a change that did not happen.
    announce_row_change(db, kBankAccounts, a->mapping.bank_account_id);
    return integer_result(*id);
}

RemoteResult remote_update_simplefin_mapping(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::MappingArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(banking::change_simplefin_mapping(db, a->mapping)); !r) return std::unexpected(std::move(r.error()));
    announce_row_change(db, kBankAccounts, a->mapping.bank_account_id);
    return json::Value();
}

RemoteResult remote_delete_simplefin_mapping(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(banking::delete_simplefin_mapping_row(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    return json::Value();
}

// Answers null on success: the value of the claim is dropped, and a client reads the connection
// back through get_simplefin_connection.
RemoteResult remote_simplefin_claim_token(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TokenArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto key = require_host_data_key(db, "SimpleFIN connection");
    if (!key) return std::unexpected(std::move(key.error()));
    // The first star opens the expected, the second the unique_ptr. The reference stays valid
    // because `key` lives until the handler returns, after block_on_service has handed back its
    // result.
    const crypto::SessionKey& k = **key;
    auto r = block_on_service(kFeedLabel, [&] { return banking::simplefin_claim_access_url(db, k, a->setup_token); });
    if (!r) return std::unexpected(std::move(r.error()));
    return json::Value();
}

// Asks for no key, so this handler does not itself refuse a locked host.
RemoteResult remote_simplefin_disconnect(const SessionActor&, db::Database& db, json::Value) {
    if (auto r = remote(banking::disconnect_simplefin(db)); !r) return std::unexpected(std::move(r.error()));
    return json::Value();
}

// Announces nothing, unlike the syncs; the accounts go only to the caller.
RemoteResult remote_simplefin_get_accounts(const SessionActor&, db::Database& db, json::Value) {
    auto key = require_simplefin_connection_readable(db);
    if (!key) return std::unexpected(std::move(key.error()));
    const crypto::SessionKey& k = **key;
    auto rows = block_on_service(kFeedLabel, [&] { return banking::list_simplefin_accounts(db, k); });
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

// Shared body of both syncs, where an absent id means the whole feed. It is not bound itself, as
// it takes an optional id rather than a request's actor and arguments.
RemoteResult synced(db::Database& db, std::optional<std::int64_t> bank_account_id) {
    auto key = require_simplefin_connection_readable(db);
    if (!key) return std::unexpected(std::move(key.error()));
    const crypto::SessionKey& k = **key;
    auto r = block_on_service(kFeedLabel, [&] { return banking::simplefin_sync_accounts(db, k, bank_account_id); });
    if (!r) return std::unexpected(std::move(r.error()));
    // Tests whether an id was given, not its value. Syncing account 7 announces bank_accounts 7; a
    // whole sync has no single row to name and announces bank_transactions 0.
    if (bank_account_id) announce_row_change(db, kBankAccounts, *bank_account_id);
    else announce_row_change(db, kBankTransactions, 0);
    return record_result(*r);
}

RemoteResult remote_simplefin_sync(const SessionActor&, db::Database& db, json::Value) {
    return synced(db, std::nullopt);
}

RemoteResult remote_simplefin_sync_account(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BankAccountIdArgs>(args);
    // Malformed arguments fail here, before the connection is read or the key checked.
    if (!a) return std::unexpected(std::move(a.error()));
    return synced(db, a->bank_account_id);
}

}  // namespace simplefin_handlers

// The handlers sit in a named namespace rather than an anonymous one, hence the using directive.
// Each bound function must keep the same signature of actor, database and JSON arguments, even
// where it ignores some of them.
void register_simplefin_handlers(RemoteHandlerBinder& binder) {
    using namespace simplefin_handlers;
    binder.bind("get_simplefin_connection", &remote_get_simplefin_connection);
    binder.bind("get_simplefin_mappings", &remote_get_simplefin_mappings);
    binder.bind("create_simplefin_mapping", &remote_create_simplefin_mapping);
    binder.bind("update_simplefin_mapping", &remote_update_simplefin_mapping);
    binder.bind("delete_simplefin_mapping", &remote_delete_simplefin_mapping);
    binder.bind("simplefin_claim_token", &remote_simplefin_claim_token);
    binder.bind("simplefin_disconnect", &remote_simplefin_disconnect);
    binder.bind("simplefin_get_accounts", &remote_simplefin_get_accounts);
    binder.bind("simplefin_sync", &remote_simplefin_sync);
    binder.bind("simplefin_sync_account", &remote_simplefin_sync_account);
}

}  // namespace qv::boundary
