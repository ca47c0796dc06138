/*
 * Lets the host machine's own window hold and release leases on records through the same
 * remote-command route that LAN users' requests take. Both commands pack the table and id into
 * JSON arguments and run a lease command as the host window actor. No lease is remembered here:
 * holding tries a renewal each time, so repeating the call is how a lease is kept.
 */
#include "commands/lan/host_lease_commands.hpp"

#include <expected>
#include <string>

#include "boundary/host_window.hpp"
#include "boundary/remote_call.hpp"
#include "boundary/errors.hpp"
#include "json/value.hpp"
#include "lib/app_state.hpp"
#include "lib/command_binding.hpp"
#include "net/host/lan_host.hpp"

namespace qv::commands {

namespace {

json::Value lease_args(const std::string& table, std::int64_t id) {
    json::Value o = json::Value::object();
    o.set("table", json::Value(table));
    o.set("id", json::Value(id));
    return o;
}

json::Value held(bool is_held) {
    json::Value o = json::Value::object();
    o.set("held", json::Value(is_held));
    return o;
}

// The host's own lease command run as the host window, as a LAN user's request runs.
boundary::RemoteResult as_host_window(db::Database& db, const char* command, const std::string& table,
                                      std::int64_t id) {
    return boundary::run_remote_command(boundary::host_window_actor(), db, command, lease_args(table, id), {});
}

std::expected<json::Value, std::string> hold_hosted_record(lib::AppState& app, lib::Arg<"table", std::string> table,
                                                           lib::Arg<"id", std::int64_t> id) {
    // With no open company or no running host, the answer is held: false, a success and not an
    // error, and no lease is taken.
    if (!app.database || !app.host.running()) return held(false);
    boundary::RemoteResult r = as_host_window(*app.database, "renew_lease", *table, *id);
    // Only a lost lease leads on to acquiring; another renewal error is reported as it is. After
    // an acquire, `r` holds that result, so its error is the one the caller sees.
    if (!r && r.error().code == boundary::codes::kLeaseLost)
        r = as_host_window(*app.database, "acquire_lease", *table, *id);
    if (!r) return std::unexpected(r.error().message);
    return held(true);
}

std::expected<json::Value, std::string> release_hosted_record(lib::AppState& app,
                                                              lib::Arg<"table", std::string> table,
                                                              lib::Arg<"id", std::int64_t> id) {
    // Unlike holding, this does not ask whether the host is running, so a release is still
    // attempted after hosting has stopped.
    if (!app.database) return json::Value();
    boundary::RemoteResult r = as_host_window(*app.database, "release_lease", *table, *id);
    if (!r) return std::unexpected(r.error().message);
    return json::Value();
}

}  // namespace

void register_host_lease_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "hold_hosted_record", &hold_hosted_record);
    lib::add_command(registry, "release_hosted_record", &release_hosted_record);
}

}  // namespace qv::commands
