// The seven Web Connector commands: list, read a .qwc file, add, change and
// delete a connection, sync one now, and sync every connection that is due.
// Each is one service call; the syncs build the HTTP client themselves (the
// due run only when something is due).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/import/web_connector_commands.hpp"
#include "json/json.hpp"
#include "json/raw_json.hpp"
#include "lib/app_state.hpp"
#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"
#include "services/import/qbwc_connections.hpp"
#include "services/import/qbwc_due.hpp"
#include "services/import/qbwc_sync.hpp"
#include "services/import/web_connector_transport.hpp"

namespace qv::commands::web_connector {

namespace im = imports;

Result<std::vector<models::QbwcConnection>> qbwc_cmd_list(db::Database& db) {
    return im::list_qbwc_connection_rows(db);
}

// Takes neither the database nor the session key, so a file can be shown to the user before
// anything is stored.
Result<models::QwcFile> qbwc_cmd_read_file(lib::Arg<"content", std::string> content) {
    return im::parse_qwc_file(*content);
}

// Receives the file's text again, not the QwcFile that qbwc_cmd_read_file returned, so the caller
// has to keep the text between the two steps.
Result<models::QbwcConnection> qbwc_cmd_add(db::Database& db, net::SessionKey& key,
                                            lib::Arg<"content", std::string> content,
                                            lib::Arg<"password", std::string> password) {
    return im::store_qwc_connection(db, key, *content, *password);
}

// `password` and `runEveryMinutes` may be null, and null is passed on as null: a null password and
// an empty one reach the service as different values.
Result<models::QbwcConnection> qbwc_cmd_update(db::Database& db, net::SessionKey& key,
                                               lib::Arg<"id", std::int64_t> id,
                                               lib::Arg<"password", std::optional<std::string>> password,
                                               lib::Arg<"runEveryMinutes", std::optional<std::int32_t>> minutes,
                                               lib::Arg<"isActive", bool> active) {
    return im::store_qbwc_schedule(db, key, *id, *password, *minutes, *active);
}

Status qbwc_cmd_delete(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return im::remove_qbwc_connection(db, *id);
}

// The reply's error is plain text because two kinds of failure meet here: the client builder's is
// already text, the session's is an AppError and is formatted first.
std::expected<models::QbwcSyncResult, std::string> qbwc_cmd_run(db::Database& db, net::SessionKey& key,
                                                                 lib::Arg<"id", std::int64_t> id) {
    auto client = im::build_qbwc_http_client();
    if (!client) return std::unexpected(std::move(client.error()));
    auto r = im::run_qbwc_session(db, key, client->transport(), *id);
    if (!r) return std::unexpected(format_app_error(r.error()));
    // `r` has another error type than the reply, so it cannot be returned as it is; its value is
    // moved out instead.
    return std::move(*r);
}

// [[id, result], ...]
std::expected<json::RawJson, std::string> qbwc_cmd_run_due(db::Database& db, net::SessionKey& key) {
    // The service gets a factory instead of a finished transport, so it decides whether a client
    // is built. A failed build is handed back to it as text.
    auto runs = im::run_due_qbwc_syncs(db, key, []() -> std::expected<im::QbwcTransport, std::string> {
        auto client = im::build_qbwc_http_client();
        if (!client) return std::unexpected(std::move(client.error()));
        return client->transport();
    });
    if (!runs) return std::unexpected(std::move(runs.error()));
    // The array is put together by hand around json::write's output. Runs of connections 3 and 8
    // give [[3,first result],[8,second result]], and no runs give [].
    json::RawJson out{"["};
    for (std::size_t i = 0; i < runs->size(); ++i) {
        // The comma goes before every pair but the first, so none is left trailing, which JSON
        // does not allow.
        if (i) out.text += ',';
        out.text += '[' + std::to_string((*runs)[i].first) + ',' + json::write((*runs)[i].second) + ']';
    }
    out.text += ']';
    return out;
}

}  // namespace qv::commands::web_connector
