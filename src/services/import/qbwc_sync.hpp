// One Web Connector sync session: the program plays the Web Connector (and
// the accounting program behind it) toward the connection's web service —
// sign in, answer request sets until the service is done, sign off — and
// records the outcome on the connection's row.
//
// No database lock or transaction is held while waiting for the web service:
// each read and write below takes the connection lock for its own statement,
// and the request handlers take it per operation.
#pragma once

#include <cstdint>
#include <string_view>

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

using models::QbwcSyncResult;

inline constexpr std::string_view kQbwcClientVersion = "2.3.0.215";
inline constexpr int kQbwcMaxSendRequests = 2000;
// The host, company and preferences query answered once per session.
inline constexpr std::string_view kQbwcHostQuery =
    "<?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\"><HostQueryRq requestID=\"1\"/>"
    "<CompanyQueryRq requestID=\"2\"/><PreferencesQueryRq requestID=\"3\"/></QBXMLMsgsRq></QBXML>";

// Syncs connection `id`. A second session of the same (database, id) while
// one runs returns "busy" at once and records nothing. Fails only when the
// connection or its password cannot be read or the outcome cannot be
// recorded; every failure of the remote side is a result. The (database, id)
// pair leaves the running set on every way out, exceptions included.
Result<QbwcSyncResult> run_qbwc_session(db::Database& db, const crypto::SessionKey& key,
                                        const QbwcTransport& transport, std::int64_t id);

// True while a session of (db, id) runs (for tests and the due run).
bool qbwc_session_running(const db::Database& db, std::int64_t id);

}  // namespace qv::imports
