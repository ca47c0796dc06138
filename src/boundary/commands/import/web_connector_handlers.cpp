// The host's Web Connector connections, for administrators only: list, add
// from a .qwc text, change schedule, on/off and password, remove. Replies say
// only whether a password is on file (`has_password`), never the password.
// Adding always seals a password, so a locked host with encryption on
// refuses ("connector's password") before the .qwc text is read; an update
// needs the host unlocked only for a non-blank new password. The update's
// writes are one transaction in the store: a failure changes nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "boundary/host_key.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/import/qbwc_records.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/session_key.hpp"
#include "services/import/qbwc_connections.hpp"
#include "util/text.hpp"

namespace qv::boundary {

namespace web_connector_handlers {

constexpr const char* kConnectorPassword = "connector's password";

RemoteResult remote_list_qbwc_connections(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(imports::list_qbwc_connection_rows(db));
}

RemoteResult remote_add_qbwc_connection(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AddQbwcArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto key = require_host_data_key(db, kConnectorPassword);
    if (!key) return std::unexpected(std::move(key.error()));
    return remote_record(imports::store_qwc_connection(db, **key, a->content, a->password));
}

RemoteResult remote_update_qbwc_connection(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::UpdateQbwcArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    std::unique_ptr<crypto::SessionKey> key;
    if (a->password && !util::trim_blanks(*a->password).empty()) {
        auto checked = require_host_data_key(db, kConnectorPassword);
        if (!checked) return std::unexpected(std::move(checked.error()));
        key = std::move(*checked);
    } else {
        key = crypto::session_data_key();
    }
    return remote_record(imports::store_qbwc_schedule(db, *key, a->id, a->password, a->run_every_minutes, a->is_active));
}

RemoteResult remote_delete_qbwc_connection(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(imports::remove_qbwc_connection(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    return json::Value();
}

}  // namespace web_connector_handlers

void register_web_connector_handlers(RemoteHandlerBinder& binder) {
    using namespace web_connector_handlers;
    binder.bind("list_qbwc_connections", &remote_list_qbwc_connections);
    binder.bind("add_qbwc_connection", &remote_add_qbwc_connection);
    binder.bind("update_qbwc_connection", &remote_update_qbwc_connection);
    binder.bind("delete_qbwc_connection", &remote_delete_qbwc_connection);
}

}  // namespace qv::boundary
