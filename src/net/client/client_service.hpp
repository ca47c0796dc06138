// The client machine's side of working in a hosted company: the saved host
// profile "remote-host.json", pairing, sign-in, and the relay of one command
// at a time over the signed-in connection. The device token stays in the
// profile file: nothing here hands it to a caller other than the sign-in.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "json/declare.hpp"
#include "json/value.hpp"
#include "net/client/client_connection.hpp"

namespace qv::net {

class ClientState;

inline constexpr const char* kHostProfileFile = "remote-host.json";

struct HostProfile {
    std::string address;
    std::string fingerprint;
    std::string device_token;
    std::string last_login;  // empty until the first sign-in
};

// What the front end sees of the profile: no token.
struct HostProfileView {
    std::string address;
    std::string fingerprint;
    std::string last_login;
};
QV_JSON_RECORD_DECLARE(HostProfileView);

struct SignInResult {
    std::string display_name;
    std::string address;
    // What became of the requests whose answers an earlier session of this
    // sign-in lost on the wire: one sentence each (saved, refused, or no
    // record of it on the host).
    std::vector<std::string> lost_requests;
};
QV_JSON_RECORD_DECLARE(SignInResult);

struct ClientStatus {
    bool connected = false;
    std::optional<std::string> display_name;
    std::optional<std::string> address;
    // Cut off from the host (see cut_off_refusal): the last session ended by
    // itself and neither a sign-in nor a disconnect came since; with the
    // words it ended with. A window that starts again (a page reload) reads
    // them to show the same refusals and banner.
    bool cut_off = false;
    std::optional<std::string> cut_off_words;
};
QV_JSON_RECORD_DECLARE(ClientStatus);

// Missing, unreadable or malformed: none (address, fingerprint and token
// must be texts; last_login may be absent).
std::optional<HostProfile> load_host_profile(const std::filesystem::path& data_dir);
// Keys address, fingerprint, device_token, last_login; two-space indent; no
// trailing newline; mode 0600; written to a temporary file and renamed over.
// On failure the file's words (`link_file_words`): that the connection was not
// saved, why, and what to do.
std::expected<void, std::string> save_host_profile(const std::filesystem::path& data_dir, const HostProfile& p);
HostProfileView view_of(const HostProfile& p);

// Trimmed; ":46600" appended when there is no ':'.
std::string normalize_host_address(std::string_view typed);

std::expected<HostProfileView, std::string> pair_with_host(const std::filesystem::path& data_dir,
                                                           std::string_view address, std::string_view code,
                                                           std::string_view device_name,
                                                           const ClientTimeouts& timeouts = {});

std::expected<SignInResult, std::string> sign_in_to_host(const std::filesystem::path& data_dir, ClientState& state,
                                                         std::string_view login, std::string_view password,
                                                         const ClientTimeouts& timeouts = {});

inline constexpr std::string_view kNotConnectedText = "Not connected to a host. Sign in first.";

// While this computer is cut off from its host (the last session ended by
// itself and neither a sign-in nor a disconnect came since): what a command
// that reads or writes company data answers, the session's ending words with
// cut_off_words. None when connected, never signed in, or disconnected on
// purpose (this computer's own books are then the ones open).
std::optional<std::string> cut_off_refusal(const ClientState& state);

// One relayed command: {"ok": value} or {"err": {"code", "message"}}, the
// ok one with the host's "missing_letters" when its reply named some. A
// `transport` outcome ends the session; its message says the host stopped
// answering (or did not answer in time) and how to sign in again when the
// connection failed. No session: rejected with cut_off_refusal (why the last
// session ended by itself, that nothing was sent) until a sign-in or a
// disconnect, else kNotConnectedText. After a `device_revoked` answer the
// connection's failure is told with the revocation's text.
std::expected<json::Value, std::string> relay_command(ClientState& state, std::string_view command, json::Value args);

// Connected: the signed-in name and the host's address. Cut off: not
// connected, cut_off with the session's ending words and the host's address.
// Otherwise every field empty.
ClientStatus client_status_of(const std::filesystem::path& data_dir, ClientState& state);
// Closes the session (if any).
void disconnect_client(ClientState& state);
// Closes the session, then removes the profile (absent: nothing to do); the
// file's words when it cannot be removed.
std::expected<void, std::string> forget_host(const std::filesystem::path& data_dir, ClientState& state);

}  // namespace qv::net
