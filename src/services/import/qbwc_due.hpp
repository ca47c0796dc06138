// Syncing every Web Connector connection that is due, one after another. The
// front end asks every 60 s; with nothing due no HTTP client is built and
// nothing goes out.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/import/qbwc_records.hpp"
#include "services/import/web_connector_transport.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::imports {

// On, with an interval and a stored password, and never synced or last
// synced at least the interval ago (UTC datetime texts), in query order.
Result<std::vector<std::int64_t>> list_due_qbwc_connections(db::Database& db);

// Builds the transport (called at most once, and only when something is due).
using QbwcTransportFactory = std::function<std::expected<QbwcTransport, std::string>()>;

// [id, result] per due connection. Fails with the text to show: the factory's
// message, or the display text of the first session's service error (the
// sessions after it are not run; the ones before have recorded their outcome).
std::expected<std::vector<std::pair<std::int64_t, models::QbwcSyncResult>>, std::string> run_due_qbwc_syncs(
    db::Database& db, const crypto::SessionKey& key, const QbwcTransportFactory& make_transport);

}  // namespace qv::imports
