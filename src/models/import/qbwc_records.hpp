// Records of the Web Connector side: a stored connection as every read gives
// it (never the password, only whether one is stored), the contents of a .qwc
// file, one recorded qbXML request and the outcome of one sync.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One row of qbwc_connections without its password (15 keys, in this order).
struct QbwcConnection {
    std::optional<std::int64_t> id;  // always present when read
    std::string app_name;
    std::string app_url;
    std::optional<std::string> app_id;
    std::optional<std::string> app_description;
    std::string username;
    std::optional<std::string> owner_id;
    std::optional<std::string> file_id;
    bool has_password = false;  // stored password neither NULL nor ''
    std::optional<std::int32_t> run_every_minutes;  // null: only when the user asks
    bool is_active = true;
    std::optional<std::string> last_run_at;  // UTC, SQLite datetime('now')
    std::optional<std::string> last_status;  // "ok", "nothing" or "error"
    std::optional<std::string> last_message;
    std::optional<std::string> created_at;
};
QV_JSON_RECORD_DECLARE(QbwcConnection);

// A .qwc file as read (the reply of read_qwc_file; absent values are null).
// app_support and qb_type are shown but never stored.
struct QwcFile {
    std::string app_name = "Web Connector app";
    std::optional<std::string> app_id;
    std::string app_url;
    std::optional<std::string> app_description;
    std::optional<std::string> app_support;
    std::string username;
    std::optional<std::string> owner_id;
    std::optional<std::string> file_id;
    std::optional<std::string> qb_type;
    std::optional<std::int32_t> run_every_minutes;  // as read: zero and negative kept
};
QV_JSON_RECORD_DECLARE(QwcFile);

// One qbXML request recorded during a sync. JSON keys: request, status_code,
// message, label, kind, id (the last three null when absent).
struct QbxmlRequestResult {
    std::optional<std::int64_t> id;  // the record an add created or found
    std::string request;             // the request element's name as received
    std::string message;             // statusMessage
    std::optional<std::string> label;
    std::optional<std::string> kind;
    std::int32_t status_code = 0;
};
QV_JSON_RECORD_DECLARE(QbxmlRequestResult);

// The outcome of one sync: status "ok", "nothing", "error" or "busy", one
// sentence for the user, and the recorded requests in order ([] when none).
struct QbwcSyncResult {
    std::string status;
    std::string message;
    std::vector<QbxmlRequestResult> outcomes;
};
QV_JSON_RECORD_DECLARE(QbwcSyncResult);
using QbwcRunResult = QbwcSyncResult;

// add_qbwc_connection on a hosting copy: the whole .qwc text and its
// password, both required.
struct AddQbwcArgs {
    std::string content;
    std::string password;
};
QV_JSON_RECORD_DECLARE(AddQbwcArgs);

// update_qbwc_connection on a hosting copy: an absent password keeps the
// stored one; an absent interval leaves the connection without automatic runs.
struct UpdateQbwcArgs {
    std::int64_t id = 0;  // required
    std::optional<std::string> password;
    std::optional<std::int32_t> run_every_minutes;
    bool is_active = true;  // required
};
QV_JSON_RECORD_DECLARE(UpdateQbwcArgs);

}  // namespace qv::models
