/*
 * Runs the host machine's sharing commands on two things: the running host kept in net::HostState,
 * and the open company's database. A start puts a host into that state; status, pairing and
 * stopping fetch it from there and read an empty slot as not hosting. The device and access-log
 * commands run their own SQL under the connection lock and never look at the host, so they answer
 * whether or not it runs. The company user commands pass their arguments to the lan services.
 * Registration at the end ties each function to the name it is called by.
 */
#include "commands/lan/hosting_commands.hpp"

#include <algorithm>
#include <mutex>

#include "boundary/host_window.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/notices.hpp"
#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "json/record.hpp"
#include "net/host/lan_host.hpp"
#include "services/lan/company_users.hpp"
#include "util/unicode_space.hpp"

namespace qv::commands {

// Pairs each member with its key in the reply; a member added to the struct needs an entry here
// too.
QV_JSON_RECORD(HostingStatus,
               field("hosting", &Self::hosting),
               field("port", &Self::port),
               field("address", &Self::address),
               field("fingerprint", &Self::fingerprint),
               field("tailscale_address", &Self::tailscale_address));

namespace {

// Shared by revoke and rename, which both learn that the id is unknown from an update that changed
// no rows.
constexpr const char* kDeviceNotListed = "That device is not in the list.";

}  // namespace

// Fetches the host once and reads port and fingerprint from that one, so a start or stop in
// between cannot mix two hosts in one answer. The two addresses do not come from the host: they
// are asked for again on each call.
HostingStatus hosting_status_of(net::HostState& state) {
    auto host = state.host();
    // The default-built value already means not hosting: hosting is false and the optionals are
    // empty.
    if (!host) return {};
    return HostingStatus{true, host->port(), net::lan_address_probe(), host->fingerprint(), net::tailscale_address()};
}

std::expected<HostingStatus, std::string> start_hosting(lib::AppState& app,
                                                        lib::Arg<"port", std::optional<std::uint16_t>> port) {
    static std::mutex start_guard;  // held across the whole start: one listener at most
    std::lock_guard guard(start_guard);
    // The check sits inside the guard. A second caller waits for the first to finish, then finds
    // its host here and gets that host's status, whatever port it asked for itself. Checked before
    // the lock, both could see no host and both start one.
    if (app.host.running()) return hosting_status_of(app.host);
    if (!app.database) return std::unexpected(std::string(lib::kDatabaseNotOpen));
    if (app.active_dir.path.empty()) return std::unexpected(std::string("Open a company before hosting it."));
    net::HostStartOptions options;
    options.folder = app.active_dir.path;
    // Only an absent port takes the default. An explicit 0 is a value, so it passes through as 0.
    options.port = port->value_or(net::kDefaultHostPort);
    options.db = app.database;
    // Hands over the key's address, not a copy, so the app state has to outlive the host's use of
    // it.
    options.session_key = &app.session_key;
    auto host = net::start_lan_host(std::move(options));
    if (!host) return std::unexpected(host.error());
    // The new host is stored only once its start has succeeded, so each earlier return leaves
    // app.host as it was. The status is then read from the stored host, which gives the port it
    // reports rather than the one requested.
    app.host.exchange(std::move(*host));
    return hosting_status_of(app.host);
}

// Takes the host out of the state before stopping it, so commands that arrive while stop() runs
// already find none. With nothing to stop, the exchange yields null and the answer is the same, so
// a repeated stop does no harm.
HostingStatus stop_hosting(net::HostState& state) {
    if (auto old = state.exchange(nullptr)) old->stop();
    return {};
}

HostingStatus hosting_status(net::HostState& state) { return hosting_status_of(state); }

std::expected<std::string, std::string> begin_pairing(net::HostState& state) {
    auto host = state.host();
    if (!host) return std::unexpected(std::string("Start hosting before pairing a device."));
    std::string code = host->begin_pairing();
    // An empty code is how the host reports failure. It becomes an error here, so the caller never
    // shows a blank code as if it were usable.
    if (code.empty()) return std::unexpected(std::string("The random source failed; try again."));
    return code;
}

// Without a host there is no pairing to cancel, so the call does nothing, where begin_pairing
// answers with an error.
void cancel_pairing(net::HostState& state) {
    if (auto host = state.host()) host->cancel_pairing();
}

// Lists revoked devices too, with their flag set. Newest come first, and the id settles the order
// of devices with the same created_at.
std::expected<std::vector<models::PairedDevice>, std::string> list_paired_devices(db::Database& db) {
    auto g = db::lock_connection(db);
    auto rows = g->query_all(
        "SELECT id, device_name, revoked, created_at, last_seen_at\n"
        "             FROM paired_devices ORDER BY created_at DESC, id DESC",
        [](db::Stmt& st) {
            // The indexes follow the column order of the SELECT above, so the two must change
            // together.
            return models::PairedDevice{st.get_int64(0), st.get_text(1), st.get_int64(2) != 0,
                                        st.get_optional_text(3), st.get_optional_text(4)};
        });
    if (!rows) return std::unexpected(db::books_failure_text(rows.error()));
    return std::move(*rows);
}

// Sets a flag instead of deleting the row, so the device stays in the list. The WHERE tests the id
// alone, so a device that is already revoked still matches.
std::expected<void, std::string> revoke_device(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    auto g = db::lock_connection(db);
    auto n = g->execute("UPDATE paired_devices SET revoked = 1 WHERE id = ?1", *id);
    if (!n) return std::unexpected(db::books_failure_text(n.error()));
    if (*n == 0) return std::unexpected(std::string(kDeviceNotListed));
    return {};
}

std::expected<void, std::string> rename_device(db::Database& db, lib::Arg<"id", std::int64_t> id,
                                               lib::Arg<"name", std::string> name) {
    // Trimmed before the empty check, so a name of spaces alone is refused, and " Till 2 " is
    // stored as "Till 2". Both steps come before the lock, so a refused name never waits for the
    // connection.
    const std::string trimmed(util::trim_unicode_space(*name));
    if (trimmed.empty()) return std::unexpected(std::string("A device needs a name."));
    auto g = db::lock_connection(db);
    auto n = g->execute("UPDATE paired_devices SET device_name = ?1 WHERE id = ?2", trimmed, *id);
    if (!n) return std::unexpected(db::books_failure_text(n.error()));
    if (*n == 0) return std::unexpected(std::string(kDeviceNotListed));
    return {};
}

std::expected<std::vector<models::AccessLogEntry>, std::string> list_access_log(
    db::Database& db, lib::Arg<"limit", std::optional<std::int64_t>> limit) {
    // The first star unwraps the argument, the second its optional. A limit of -5 becomes 1 and
    // 900 becomes 500, so the LIMIT below is never zero or negative.
    const std::int64_t n = limit->has_value() ? std::clamp<std::int64_t>(**limit, 1, 500) : 50;
    auto g = db::lock_connection(db);
    auto rows = g->query_all(
        "SELECT id, at, event, login, display_name, device_name, address, detail\n"
        "             FROM access_log ORDER BY at DESC, id DESC LIMIT ?1",
        [](db::Stmt& st) {
            // Positional like the device rows: a column added to the SELECT shifts the indexes
            // after it.
            return models::AccessLogEntry{st.get_int64(0),         st.get_text(1),          st.get_text(2),
                                          st.get_optional_text(3), st.get_optional_text(4), st.get_optional_text(5),
                                          st.get_optional_text(6), st.get_optional_text(7)};
        },
        n);
    if (!rows) return std::unexpected(db::books_failure_text(rows.error()));
    return std::move(*rows);
}

namespace {

// The open company's change notices after `seen`, as a LAN user's catch_up
// answers them, for the host machine's own screens: what LAN users (and this
// machine's other windows) changed while it hosts, and who is editing which
// record. Every notice is this machine's to see. Not hosting, none come.
json::Value hosted_catch_up(db::Database& db, lib::Arg<"seen", std::int64_t> seen) {
    const boundary::SessionActor own = boundary::host_window_actor();
    // Comes before the log is read, so that leases which have run out can show up in this same
    // answer instead of the next one.
    boundary::announce_lapsed_leases(db);
    // A negative number cast to unsigned would turn huge, -1 into 18446744073709551615, and no
    // notice would come after it. It counts as 0 instead, which asks from the beginning.
    const std::uint64_t after = *seen > 0 ? static_cast<std::uint64_t>(*seen) : 0;
    return boundary::catch_up_json(boundary::catch_up_view(own, boundary::news_log(db), after));
}

// This and the user commands below return the service's result as it is, errors included, where
// the device commands above turn theirs into text first.
Result<std::vector<models::CompanyUser>> list_company_users(db::Database& db) {
    return lan::list_users_with_grants(db);
}

// Checks and trims nothing itself, so any rule on login, password or grants has to be kept by
// lan::add_user.
Result<std::int64_t> create_company_user(db::Database& db, lib::Arg<"login", std::string> login,
                                         lib::Arg<"displayName", std::string> display_name,
                                         lib::Arg<"password", std::string> password,
                                         lib::Arg<"isAdmin", bool> is_admin,
                                         lib::Arg<"grants", std::vector<models::GrantRecord>> grants) {
    return lan::add_user(db, *login, *display_name, *password, *is_admin, *grants);
}

// Takes the admin flag and the grant list together, so a caller changing one of them sends the
// other as well.
Status set_company_user_grants(db::Database& db, lib::Arg<"userId", std::int64_t> user_id,
                               lib::Arg<"isAdmin", bool> is_admin,
                               lib::Arg<"grants", std::vector<models::GrantRecord>> grants) {
    return lan::replace_user_grants(db, *user_id, *is_admin, *grants);
}

Status set_company_user_active(db::Database& db, lib::Arg<"userId", std::int64_t> user_id,
                               lib::Arg<"isActive", bool> is_active) {
    return lan::set_user_active_flag(db, *user_id, *is_active);
}

Status change_company_user_password(db::Database& db, lib::Arg<"userId", std::int64_t> user_id,
                                    lib::Arg<"newPassword", std::string> new_password) {
    return lan::set_user_password(db, *user_id, *new_password);
}

}  // namespace

// The strings are what callers use, so a function can be renamed freely but its string cannot. The
// functions in the unnamed namespaces are reached from outside only through these entries.
void register_hosting_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "start_hosting", &start_hosting);
    lib::add_command(registry, "stop_hosting", &stop_hosting);
    lib::add_command(registry, "hosting_status", &hosting_status);
    lib::add_command(registry, "begin_pairing", &begin_pairing);
    lib::add_command(registry, "cancel_pairing", &cancel_pairing);
    lib::add_command(registry, "list_paired_devices", &list_paired_devices);
    lib::add_command(registry, "revoke_device", &revoke_device);
    lib::add_command(registry, "rename_device", &rename_device);
    lib::add_command(registry, "list_access_log", &list_access_log);
    lib::add_command(registry, "hosted_catch_up", &hosted_catch_up);
    lib::add_command(registry, "list_company_users", &list_company_users);
    lib::add_command(registry, "create_company_user", &create_company_user);
    lib::add_command(registry, "set_company_user_grants", &set_company_user_grants);
    lib::add_command(registry, "set_company_user_active", &set_company_user_active);
    lib::add_command(registry, "change_company_user_password", &change_company_user_password);
}

}  // namespace qv::commands
