// The host machine's own commands for sharing the open company on the LAN:
// start_hosting, stop_hosting, hosting_status, begin_pairing, cancel_pairing,
// the administration of paired devices, the access log and company users, and
// hosted_catch_up (the change notices, for this machine's own screens).
// All local and synchronous; a client never forwards them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "lib/command_binding.hpp"
#include "models/lan/lan_records.hpp"

namespace qv::commands {

// The answer of the three status commands, keys in this order; not hosting:
// `hosting` false and the rest null.
struct HostingStatus {
    bool hosting = false;
    std::optional<std::int64_t> port;
    std::optional<std::string> address;
    std::optional<std::string> fingerprint;
    std::optional<std::string> tailscale_address;
};
QV_JSON_RECORD_DECLARE(HostingStatus);

HostingStatus hosting_status_of(net::HostState& state);

// Starts hosting on `port` (46600 when absent; 0: the system's choice). While
// hosting, answers the current status unchanged. A guard of its own makes two
// starts never leave two listeners.
std::expected<HostingStatus, std::string> start_hosting(lib::AppState& app,
                                                        lib::Arg<"port", std::optional<std::uint16_t>> port);

// Device and access-log commands: the database's own text on failure.
std::expected<std::vector<models::PairedDevice>, std::string> list_paired_devices(db::Database& db);
std::expected<void, std::string> revoke_device(db::Database& db, lib::Arg<"id", std::int64_t> id);
std::expected<void, std::string> rename_device(db::Database& db, lib::Arg<"id", std::int64_t> id,
                                               lib::Arg<"name", std::string> name);
// limit: absent or null 50, else clamped to 1..500.
std::expected<std::vector<models::AccessLogEntry>, std::string> list_access_log(
    db::Database& db, lib::Arg<"limit", std::optional<std::int64_t>> limit);

void register_hosting_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
