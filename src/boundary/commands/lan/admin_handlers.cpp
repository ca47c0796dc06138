// The administrator's remote commands: maintenance mode and the company
// users. The access check admits administrators only; the user services
// hash passwords before they take the connection lock.
#include "boundary/remote_command_table.hpp"
#include "boundary/leases.hpp"
#include "boundary/maintenance.hpp"
#include "boundary/news_log.hpp"
#include "boundary/notices.hpp"
#include "db/connection.hpp"
#include "models/lan/lan_records.hpp"
#include "services/lan/company_users.hpp"

namespace qv::boundary {

namespace {

// EnterMaintenanceArgs. Others' leases in force refuse without force; with
// force every lease of another identity goes (each announced). Then the
// state is taken unless another identity holds it, and maintenance_on is
// published. Lease lock, then maintenance lock, never together.
RemoteResult remote_enter_maintenance(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EnterMaintenanceArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const auto me = identity_of(actor);
    const auto others = other_editors(boundary::leases(db).names_in_force(), actor.display_name);
    if (!others.empty()) {
        if (!a->force) return std::unexpected(still_editing_error(still_editing_phrase(others), others));
        for (auto& [table, id] : boundary::leases(db).remove_all_but(me)) {
            push_notice(db, Notice{0, NoticeKind::RecordFreed, std::move(table), id, std::nullopt});
        }
    }
    if (auto holder = boundary::maintenance_hold(db).take(me, actor.display_name)) {
        return std::unexpected(maintenance_already_error(*holder));
    }
    push_notice(db, Notice{0, NoticeKind::MaintenanceOn, {}, 0, actor.display_name});
    return json::Value();
}

// No arguments; any administrator ends maintenance, whoever entered it.
RemoteResult remote_leave_maintenance(const SessionActor&, db::Database& db, json::Value) {
    if (boundary::maintenance_hold(db).clear()) push_notice(db, Notice{0, NoticeKind::MaintenanceOff, {}, 0, std::nullopt});
    return json::Value();
}

RemoteResult remote_create_user(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CreateUserArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(lan::add_user(db, a->login, a->display_name, a->password, a->is_admin, a->grants));
    if (!id) return std::unexpected(std::move(id.error()));
    return integer_result(*id);
}

// No arguments: `args` is not read.
RemoteResult remote_list_users(const SessionActor&, db::Database& db, json::Value) {
    auto users = remote(lan::list_users_with_grants(db));
    if (!users) return std::unexpected(std::move(users.error()));
    return record_result(*users);
}

RemoteResult remote_set_user_grants(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SetGrantsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(lan::replace_user_grants(db, a->user_id, a->is_admin, a->grants)); !r) {
        return std::unexpected(std::move(r.error()));
    }
    return json::Value();
}

RemoteResult remote_set_user_active(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SetActiveArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(lan::set_user_active_flag(db, a->user_id, a->is_active)); !r) {
        return std::unexpected(std::move(r.error()));
    }
    return json::Value();
}

RemoteResult remote_change_user_password(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ChangePasswordArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(lan::set_user_password(db, a->user_id, a->new_password)); !r) {
        return std::unexpected(std::move(r.error()));
    }
    return json::Value();
}

}  // namespace

void register_admin_handlers(RemoteHandlerBinder& binder) {
    binder.bind("enter_maintenance", &remote_enter_maintenance);
    binder.bind("leave_maintenance", &remote_leave_maintenance);
    binder.bind("create_user", &remote_create_user);
    binder.bind("list_users", &remote_list_users);
    binder.bind("set_user_grants", &remote_set_user_grants);
    binder.bind("set_user_active", &remote_set_user_active);
    binder.bind("change_user_password", &remote_change_user_password);
}

}  // namespace qv::boundary
