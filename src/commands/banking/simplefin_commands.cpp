// The bank-feed commands: the connection, the bridge's accounts, the account
// mappings and the syncs. The access URL never appears in a reply.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/banking/register.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/simplefin_feed.hpp"
#include "services/banking/simplefin_client.hpp"
#include "services/banking/simplefin_mappings.hpp"
#include "services/banking/simplefin_store.hpp"
#include "services/banking/simplefin_sync.hpp"

namespace qv::commands::banking_detail {

namespace {

// The failure type is a bare std::string instead of the Result used by the mapping commands, so
// the service's sentence goes out as it is. The same holds for the claim, account list and sync
// commands below.
std::expected<models::SimplefinConnection, std::string> get_simplefin_connection(db::Database& db) {
    return banking::shown_simplefin_connection(db);
}

Result<std::vector<models::SimplefinAccountMapping>> get_simplefin_mappings(db::Database& db) {
    return banking::list_simplefin_mappings(db);
}

// The mapping arrives as one object and is handed over whole; the number replied is the one the
// service returns.
Result<std::int64_t> create_simplefin_mapping(db::Database& db,
                                              lib::Arg<"mapping", models::SimplefinAccountMapping> mapping) {
    return banking::create_simplefin_mapping(db, *mapping);
}

// There is no separate id argument, so the row to change has to be identified by the mapping
// object itself.
Status update_simplefin_mapping(db::Database& db, lib::Arg<"mapping", models::SimplefinAccountMapping> mapping) {
    return banking::change_simplefin_mapping(db, *mapping);
}

Status delete_simplefin_mapping(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return banking::delete_simplefin_mapping_row(db, *id);
}

// The session key is passed by non-const reference, so the service works on the session's own key
// and not on a copy. The reply carries no value, just success or a sentence.
std::expected<void, std::string> simplefin_claim_token(db::Database& db, net::SessionKey& key,
                                                       lib::Arg<"setupToken", std::string> token) {
    return banking::simplefin_claim_access_url(db, key, *token);
}

// Takes no session key, unlike claiming, listing accounts and syncing, so disconnecting works from
// the database alone.
Status simplefin_disconnect(db::Database& db) { return banking::disconnect_simplefin(db); }

std::expected<std::vector<models::SimplefinAccountRow>, std::string> simplefin_get_accounts(db::Database& db,
                                                                                            net::SessionKey& key) {
    return banking::list_simplefin_accounts(db, key);
}

// std::nullopt stands for "no account named"; simplefin_sync_account calls the same service with
// an id. An id of 0 would still be a named account, not this form.
std::expected<models::SimplefinSyncResult, std::string> simplefin_sync(db::Database& db, net::SessionKey& key) {
    return banking::simplefin_sync_accounts(db, key, std::nullopt);
}

std::expected<models::SimplefinSyncResult, std::string> simplefin_sync_account(
    db::Database& db, net::SessionKey& key, lib::Arg<"bankAccountId", std::int64_t> bank_account_id) {
    return banking::simplefin_sync_accounts(db, key, *bank_account_id);
}

}  // namespace

// The handlers sit in an unnamed namespace, so they are reachable just through the names given
// here. A caller depends on these strings and on the argument names inside each lib::Arg, such as
// "bankAccountId"; changing either breaks it.
void register_simplefin_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "get_simplefin_connection", &get_simplefin_connection);
    lib::add_command(registry, "get_simplefin_mappings", &get_simplefin_mappings);
    lib::add_command(registry, "create_simplefin_mapping", &create_simplefin_mapping);
    lib::add_command(registry, "update_simplefin_mapping", &update_simplefin_mapping);
    lib::add_command(registry, "delete_simplefin_mapping", &delete_simplefin_mapping);
    lib::add_command(registry, "simplefin_claim_token", &simplefin_claim_token);
    lib::add_command(registry, "simplefin_disconnect", &simplefin_disconnect);
    lib::add_command(registry, "simplefin_get_accounts", &simplefin_get_accounts);
    lib::add_command(registry, "simplefin_sync", &simplefin_sync);
    lib::add_command(registry, "simplefin_sync_account", &simplefin_sync_account);
}

}  // namespace qv::commands::banking_detail
