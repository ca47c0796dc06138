#include "services/import/qbwc_due.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/import/qbwc_sync.hpp"

namespace qv::imports {

Result<std::vector<std::int64_t>> list_due_qbwc_connections(db::Database& db) {
    auto guard = db::lock_connection(db);
    auto ids = guard->query_all(
        "SELECT id FROM qbwc_connections WHERE is_active = 1 AND run_every_minutes IS NOT NULL "
        "AND password IS NOT NULL AND password != '' AND (last_run_at IS NULL OR "
        "datetime(last_run_at, '+' || run_every_minutes || ' minutes') <= datetime('now'))",
        [](db::Stmt& st) { return db::read_int64(st, 0); });
    if (!ids) return fail(AppError::from_sqlite(ids.error()));
    return std::move(*ids);
}

std::expected<std::vector<std::pair<std::int64_t, models::QbwcSyncResult>>, std::string> run_due_qbwc_syncs(
    db::Database& db, const crypto::SessionKey& key, const QbwcTransportFactory& make_transport) {
    auto ids = list_due_qbwc_connections(db);
    if (!ids) return std::unexpected(format_app_error(ids.error()));
    std::vector<std::pair<std::int64_t, models::QbwcSyncResult>> out;
    if (ids->empty()) return out;
    auto transport = make_transport();
    if (!transport) return std::unexpected(std::move(transport.error()));
    for (std::int64_t id : *ids) {
        auto r = run_qbwc_session(db, key, *transport, id);
        if (!r) return std::unexpected(format_app_error(r.error()));
        out.emplace_back(id, std::move(*r));
    }
    return out;
}

}  // namespace qv::imports
