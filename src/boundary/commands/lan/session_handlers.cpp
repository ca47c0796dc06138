// The remote commands every signed-in user has whatever the grants: edit
// leases (acquire, renew, release), the change-notice poll and `describe`.
// Notices are published only after the lease lock is released.
#include "boundary/remote_command_table.hpp"
#include "boundary/leases.hpp"
#include "boundary/maintenance.hpp"
#include "boundary/notices.hpp"
#include "db/connection.hpp"
#include "models/lan/lan_records.hpp"

namespace qv::boundary {

namespace {

json::Value lease_ttl_json() {
    json::Value o = json::Value::object();
    o.set("ttl_seconds", json::Value(static_cast<std::int64_t>(kLeaseTtl.count())));
    return o;
}

// LeaseArgs read and the table checked (leasable, writable by the actor).
std::expected<models::LeaseArgs, BoundaryError> read_lease_args(const SessionActor& actor, const json::Value& args) {
    auto a = read_remote_args<models::LeaseArgs>(args);
    if (!a) return a;
    if (auto refused = check_lease_table(actor, a->table)) return std::unexpected(std::move(*refused));
    return a;
}

RemoteResult remote_acquire_lease(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_lease_args(actor, args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto answer = boundary::leases(db).acquire(a->table, a->id, identity_of(actor), actor.display_name, actor.session_tag);
    if (answer.outcome == LeaseMap::Outcome::Busy) return std::unexpected(record_busy_error(answer.holder_name));
    push_notice(db, Notice{0, NoticeKind::RecordBusy, a->table, a->id, actor.display_name});
    return lease_ttl_json();
}

RemoteResult remote_renew_lease(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_lease_args(actor, args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto answer = boundary::leases(db).renew(a->table, a->id, identity_of(actor), actor.session_tag);
    switch (answer.outcome) {
        case LeaseMap::Outcome::Done: return lease_ttl_json();
        case LeaseMap::Outcome::Busy: return std::unexpected(record_busy_error(answer.holder_name));
        case LeaseMap::Outcome::Lost: break;
    }
    return std::unexpected(lease_lost_error());
}

RemoteResult remote_release_lease(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_lease_args(actor, args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (boundary::leases(db).release(a->table, a->id, identity_of(actor), actor.session_tag)) {
        push_notice(db, Notice{0, NoticeKind::RecordFreed, a->table, a->id, std::nullopt});
    }
    return json::Value();
}

RemoteResult remote_catch_up(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CatchUpArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    announce_lapsed_leases(db);
    return catch_up_json(catch_up_view(actor, boundary::news_log(db), a->seen));
}

// No arguments: the caller's display name and the maintenance holder's, or null.
json::Value area_names(AreaSet set) {
    json::Value out = json::Value::array();
    for (std::size_t i = 0; i < kAreaCount; ++i)
        if (has_area(set, static_cast<Area>(i))) out.push_back(json::Value(area_name(static_cast<Area>(i))));
    return out;
}

// Who the caller is to the host: the name, the maintenance holder, and the
// grants (administrator or not, the areas it may read and change, in area
// order), so that a screen says what it may not show instead of asking.
RemoteResult remote_describe(const SessionActor& actor, db::Database& db, json::Value) {
    const auto holder = boundary::maintenance_hold(db).holder();
    json::Value o = json::Value::object();
    o.set("display_name", json::Value(actor.display_name));
    o.set("maintenance_holder", holder ? json::Value(holder->name) : json::Value());
    o.set("is_admin", json::Value(actor.is_admin));
    o.set("read_areas", area_names(actor.read_areas));
    o.set("write_areas", area_names(actor.write_areas));
    return o;
}

}  // namespace

void register_session_handlers(RemoteHandlerBinder& binder) {
    binder.bind("acquire_lease", &remote_acquire_lease);
    binder.bind("renew_lease", &remote_renew_lease);
    binder.bind("release_lease", &remote_release_lease);
    binder.bind("catch_up", &remote_catch_up);
    binder.bind("describe", &remote_describe);
}

}  // namespace qv::boundary
