// The client machine's commands: client_pair, client_sign_in, remote_invoke
// (asynchronous) and client_status, client_disconnect, client_forget,
// client_profile. Always local; the device token never reaches a reply.
#include "lib/command_binding.hpp"
#include "net/client/client_service.hpp"

namespace qv::commands {

namespace {

// Pairing is given the data root but not the ClientState that sign-in, relaying, status,
// disconnecting and forgetting share. The reply is the profile's view.
std::expected<net::HostProfileView, std::string> client_pair(const lib::DataRoot& root,
                                                             lib::Arg<"address", std::string> address,
                                                             lib::Arg<"code", std::string> code,
                                                             lib::Arg<"deviceName", std::string> device_name) {
    return net::pair_with_host(root.path, *address, *code, *device_name);
}

std::expected<net::SignInResult, std::string> client_sign_in(const lib::DataRoot& root, net::ClientState& state,
                                                             lib::Arg<"login", std::string> login,
                                                             lib::Arg<"password", std::string> password) {
    return net::sign_in_to_host(root.path, state, *login, *password);
}

std::expected<json::Value, std::string> remote_invoke(net::ClientState& state,
                                                      lib::Arg<"command", std::string> command,
                                                      lib::Arg<"args", json::Value> args) {
    // The inner command's name and arguments go on as they came; they are not decoded into typed
    // arguments here. `args` is moved, which spares a copy of a large request, and must not be
    // read afterwards.
    return net::relay_command(state, *command, std::move(*args));
}

// Returns a plain value, so the screen has no error case to handle when it asks for the status.
net::ClientStatus client_status(const lib::DataRoot& root, net::ClientState& state) {
    return net::client_status_of(root.path, state);
}

// Gets only the state, not the data root, while client_forget gets both: disconnecting is about
// the current session, forgetting also about the host stored under the root.
void client_disconnect(net::ClientState& state) { net::disconnect_client(state); }

std::expected<void, std::string> client_forget(const lib::DataRoot& root, net::ClientState& state) {
    return net::forget_host(root.path, state);
}

std::optional<net::HostProfileView> client_profile(const lib::DataRoot& root) {
    auto p = net::load_host_profile(root.path);
    // A profile that does not load is answered with null, not with an error.
    if (!p) return std::nullopt;
    // The loaded profile stays here and only view_of's result leaves, so a field added to the
    // profile reaches the front end only through the view.
    return net::view_of(*p);
}

}  // namespace

void register_client_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "client_pair", &client_pair);
    lib::add_command(registry, "client_sign_in", &client_sign_in);
    lib::add_command(registry, "remote_invoke", &remote_invoke);
    lib::add_command(registry, "client_status", &client_status);
    lib::add_command(registry, "client_disconnect", &client_disconnect);
    lib::add_command(registry, "client_forget", &client_forget);
    lib::add_command(registry, "client_profile", &client_profile);
}

}  // namespace qv::commands
