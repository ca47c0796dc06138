#include "services/import/qbwc_sync.hpp"

#include <mutex>
#include <set>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/sealed_value.hpp"
#include "services/crypto/session_key.hpp"
#include "services/import/qbwc_connections.hpp"
#include "services/import/qbwc_soap.hpp"
#include "services/import/qbxml_processor.hpp"
#include "util/text.hpp"

namespace qv::imports {

namespace {

using QbwcRunningKey = std::pair<const db::Database*, std::int64_t>;

std::mutex& qbwc_running_mutex() {
    static std::mutex m;
    return m;
}

std::set<QbwcRunningKey>& qbwc_running_set() {
    static std::set<QbwcRunningKey> s;
    return s;
}

// Holds a (database, id) pair in the running set for its lifetime.
class QbwcRunningClaim {
public:
    QbwcRunningClaim(const db::Database& db, std::int64_t id) : key_(&db, id) {
        std::lock_guard lock(qbwc_running_mutex());
        claimed_ = qbwc_running_set().insert(key_).second;
    }
    ~QbwcRunningClaim() {
        if (!claimed_) return;
        std::lock_guard lock(qbwc_running_mutex());
        qbwc_running_set().erase(key_);
    }
    QbwcRunningClaim(const QbwcRunningClaim&) = delete;
    QbwcRunningClaim& operator=(const QbwcRunningClaim&) = delete;
    bool claimed() const { return claimed_; }

private:
    QbwcRunningKey key_;
    bool claimed_ = false;
};

QbwcSyncResult qbwc_sync_result(std::string status, std::string message,
                                std::vector<models::QbxmlRequestResult> outcomes = {}) {
    QbwcSyncResult r;
    r.status = std::move(status);
    r.message = std::move(message);
    r.outcomes = std::move(outcomes);
    return r;
}

Result<QbwcSyncResult> qbwc_record(db::Database& db, std::int64_t id, QbwcSyncResult result) {
    auto guard = db::lock_connection(db);
    auto u = guard->execute(
        "UPDATE qbwc_connections SET last_run_at = datetime('now'), last_status = ?1, last_message = ?2 "
        "WHERE id = ?3",
        result.status, result.message, id);
    if (!u) return fail(AppError::from_sqlite(u.error()));
    return result;
}

std::string qbwc_company_file_name(db::Database& db) {
    auto s = settings::load_company_settings(db);
    return (s ? s->company_name : std::string()) + ".QBW";
}

// The rounds of sendRequestXML / receiveResponseXML after sign-in.
QbwcSyncResult qbwc_exchange(db::Database& db, const QbwcCallContext& call, const models::QbwcConnection& conn,
                             const std::string& ticket, std::int64_t id) {
    QbwcSendRequest send;
    send.ticket = ticket;
    send.company_file_name = qbwc_company_file_name(db);
    {
        QbxmlContext host{db, id, {}, {}};
        send.hcp_response = process_qbxml_request(host, kQbwcHostQuery);
    }
    QbxmlContext ctx{db, id, {}, {}};
    // Each record the other program's requests add or change, in the trail
    // with its values (each request is written in its own transaction).
    const ledger::BulkAudit audit(db, ledger::kSourceWebConnector, ledger::kImportedRecordTables);
    if (!audit.ok()) {
        (void)qbwc_close_connection(call, ticket);
        return qbwc_sync_result("error", format_app_error(audit.ok().error()));
    }
    std::optional<std::string> error, note;
    for (int calls = 0; calls < kQbwcMaxSendRequests;) {
        auto request = qbwc_send_request_xml(call, send);
        ++calls;
        send.hcp_response.clear();
        if (!request) {
            error = std::move(request.error());
            break;
        }
        if (request->empty()) {
            auto last = qbwc_get_last_error(call, ticket);
            if (last && !last->empty() && !util::ascii_iequal(*last, "NoOp")) note = std::move(*last);
            break;
        }
        const std::string response = process_qbxml_request(ctx, *request);
        auto percent = response.empty()
                           ? qbwc_receive_response_xml(call, ticket, "", "0x80040400",
                                                       "QuickBooks found an error when parsing the provided XML text "
                                                       "stream.")
                           : qbwc_receive_response_xml(call, ticket, response, "", "");
        if (!percent) {
            error = std::move(percent.error());
            break;
        }
        if (*percent < 0) {
            auto last = qbwc_get_last_error(call, ticket);
            error = (last && !last->empty()) ? std::move(*last) : conn.app_name + " reported an error.";
            break;
        }
        if (*percent >= 100) break;
    }
    (void)qbwc_close_connection(call, ticket);

    int done = 0, refused = 0;
    for (const auto& r : ctx.results) {
        if (r.status_code == 0) ++done;
        else if (r.status_code == 1000 || r.status_code >= 3000) ++refused;
    }
    if (error) return qbwc_sync_result("error", std::move(*error), std::move(ctx.results));
    if (!ctx.results.empty() && refused > 0)
        return qbwc_sync_result("error",
                                std::to_string(done) + " done, " + std::to_string(refused) +
                                    " refused \u2014 see the list for why.",
                                std::move(ctx.results));
    if (!ctx.results.empty())
        return qbwc_sync_result("ok", std::to_string(done) + " brought in.", std::move(ctx.results));
    return qbwc_sync_result("nothing", note ? std::move(*note) : std::string("Nothing to bring in."));
}

}  // namespace

bool qbwc_session_running(const db::Database& db, std::int64_t id) {
    std::lock_guard lock(qbwc_running_mutex());
    return qbwc_running_set().contains(QbwcRunningKey(&db, id));
}

Result<QbwcSyncResult> run_qbwc_session(db::Database& db, const crypto::SessionKey& key,
                                        const QbwcTransport& transport, std::int64_t id) {
    QbwcRunningClaim claim(db, id);
    if (!claim.claimed()) return qbwc_sync_result("busy", "This connection is already syncing.");

    auto conn = load_qbwc_connection(db, id);
    if (!conn) return fail(std::move(conn.error()));
    std::string stored;
    {
        auto guard = db::lock_connection(db);
        auto p = guard->query_row("SELECT COALESCE(password, '') FROM qbwc_connections WHERE id = ?1",
                                  [](db::Stmt& st) { return db::read_text(st, 0); }, id);
        if (!p) return fail(AppError::from_sqlite(p.error()));
        stored = std::move(*p);
    }
    const std::string password = crypto::decrypt_field(db, key, stored);

    if (auto refused = check_qbwc_address(conn->app_url)) return qbwc_record(db, id, qbwc_sync_result("error", *refused));
    if (password.empty())
        return qbwc_record(db, id, qbwc_sync_result("error", "No password is saved for this connection."));
    // A value still sealed after opening would go out as "ENC:..." and be
    // refused as a wrong password; say what to do instead and send nothing.
    if (crypto::has_sealed_prefix(password) &&
        crypto::looks_like_sealed_body(std::string_view(password).substr(crypto::kSealedPrefix.size())))
        return qbwc_record(db, id,
                           qbwc_sync_result("error",
                                            "This connection's password is sealed and the encryption password isn't "
                                            "entered. Unlock it under Settings \u2192 Encryption, then sync again."));

    const QbwcCallContext call{conn->app_url, transport, conn->app_name};
    auto version = qbwc_client_version(call, kQbwcClientVersion);
    if (version && version->starts_with("E:"))
        return qbwc_record(db, id,
                           qbwc_sync_result("error", conn->app_name + " won't work with this connection: " +
                                                         version->substr(2)));

    auto texts = qbwc_authenticate(call, conn->username, password);
    if (!texts) return qbwc_record(db, id, qbwc_sync_result("error", std::move(texts.error())));
    const std::string ticket = texts->empty() ? std::string() : (*texts)[0];
    if (texts->size() >= 2) {
        const std::string& word = (*texts)[1];
        if (word == "nvu")
            return qbwc_record(db, id,
                               qbwc_sync_result("error", conn->app_name + " refused the user name or password."));
        if (word == "none") {
            (void)qbwc_close_connection(call, ticket);
            return qbwc_record(db, id, qbwc_sync_result("nothing", "Nothing to bring in."));
        }
        if (word == "busy")
            return qbwc_record(db, id,
                               qbwc_sync_result("error", conn->app_name + " is busy; it will be tried again later."));
    }
    return qbwc_record(db, id, qbwc_exchange(db, call, *conn, ticket, id));
}

}  // namespace qv::imports
