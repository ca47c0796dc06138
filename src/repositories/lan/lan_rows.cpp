/*
 * Runs the fixed queries of the host's user administration and turns result rows into records.
 * Each reader takes its columns through a RowReader, whose `finish` returns either the filled
 * record or the read error. User and grant rows are read by position, so their SELECT lists and
 * readers must change together; device and log rows are looked up by name and tolerate a reordered
 * list.
 */
#include "repositories/lan/lan_rows.hpp"

#include <string_view>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

constexpr std::string_view kLanUsersSql =
    "SELECT id, login, display_name, is_admin, is_active FROM users ORDER BY display_name";
constexpr std::string_view kLanGrantsSql =
    "SELECT area, can_read, can_write FROM user_grants WHERE user_id = ?1 ORDER BY area";
// The id breaks ties, so devices with the same created_at keep a fixed order between calls.
constexpr std::string_view kLanDevicesSql =
    "SELECT id, device_name, revoked, created_at, last_seen_at FROM paired_devices "
    "ORDER BY created_at DESC, id DESC";
// The sort comes before the cut, so ?1 keeps the newest rows. SQLite returns nothing for 0 and
// reads a negative LIMIT as no limit.
constexpr std::string_view kLanAccessLogSql =
    "SELECT id, at, event, login, display_name, device_name, address, detail FROM access_log "
    "ORDER BY at DESC, id DESC LIMIT ?1";

// A column of `st` by its name (ASCII case folded); a missing name fails the read.
rows::Column lan_column(const db::Stmt& st, std::string_view name) {
    // The name is passed along with the position it was found at. Nothing is kept here between
    // calls, so the lookup is asked for again on each row.
    return rows::Column::named(rows::find_column(st, name), name);
}

}  // namespace

DbResult<models::CompanyUser> read_company_user_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::CompanyUser u;
    u.id = r.integer(0);
    u.login = r.text(1);
    u.display_name = r.text(2);
    u.is_admin = r.nonzero_flag(3);
    u.is_active = r.nonzero_flag(4);
    return r.finish(std::move(u));
}

DbResult<models::GrantRecord> read_grant_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::GrantRecord g;
    g.area = r.text(0);
    g.can_read = r.nonzero_flag(1);
    g.can_write = r.nonzero_flag(2);
    return r.finish(std::move(g));
}

DbResult<models::PairedDevice> read_paired_device_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PairedDevice d;
    d.id = r.integer(lan_column(st, "id"));
    d.device_name = r.text(lan_column(st, "device_name"));
    d.revoked = r.nonzero_flag(lan_column(st, "revoked"));
    d.created_at = r.opt_text(lan_column(st, "created_at"));
    d.last_seen_at = r.opt_text(lan_column(st, "last_seen_at"));
    return r.finish(std::move(d));
}

DbResult<models::AccessLogEntry> read_access_log_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::AccessLogEntry e;
    e.id = r.integer(lan_column(st, "id"));
    e.at = r.text(lan_column(st, "at"));
    e.event = r.text(lan_column(st, "event"));
    e.login = r.opt_text(lan_column(st, "login"));
    e.display_name = r.opt_text(lan_column(st, "display_name"));
    e.device_name = r.opt_text(lan_column(st, "device_name"));
    e.address = r.opt_text(lan_column(st, "address"));
    e.detail = r.opt_text(lan_column(st, "detail"));
    return r.finish(std::move(e));
}

DbResult<std::vector<models::CompanyUser>> query_users_with_grants(db::Connection& conn) {
    auto users = conn.query_all(kLanUsersSql, read_company_user_row);
    if (!users) return std::unexpected(users.error());
    // Prepared even when there are no users, so a failure here ends the call for an empty list
    // too.
    auto st = conn.prepare(kLanGrantsSql);
    if (!st) return std::unexpected(st.error());
    for (auto& u : *users) {
        // The statement was stepped for the previous user, and SQLite refuses new bindings until
        // it is reset.
        st->reset();
        if (auto b = st->bind_all(u.id); !b) return std::unexpected(b.error());
        auto grants = rows::collect_rows(*st, read_grant_row);
        if (!grants) return std::unexpected(grants.error());
        // A user without grant rows gets an empty list, not an error.
        u.grants = std::move(*grants);
    }
    return users;
}

DbResult<std::vector<models::PairedDevice>> query_paired_devices(db::Connection& conn) {
    return conn.query_all(kLanDevicesSql, read_paired_device_row);
}

DbResult<std::vector<models::AccessLogEntry>> query_access_log(db::Connection& conn, std::int64_t limit) {
    return conn.query_all(kLanAccessLogSql, read_access_log_row, limit);
}

}  // namespace qv::repo
