#include "net/client/client_service.hpp"
#include "util/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "json/json.hpp"
#include "json/record.hpp"
#include "net/client_state.hpp"
#include "net/pairing_proof.hpp"
#include "net/tls_stream.hpp"
#include "util/unicode_space.hpp"

namespace qv::net {

QV_JSON_RECORD(HostProfileView,
               field("address", &Self::address),
               field("fingerprint", &Self::fingerprint),
               field("last_login", &Self::last_login));

QV_JSON_RECORD(SignInResult,
               field("display_name", &Self::display_name),
               field("address", &Self::address));

QV_JSON_RECORD(ClientStatus,
               field("connected", &Self::connected),
               field("display_name", &Self::display_name),
               field("address", &Self::address));

namespace {

constexpr const char* kOutOfOrder = "the host answered out of order";

std::string profile_os_error(int e) { return std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")"; }

std::string quoted(const std::string& s) { return json::write(json::Value(s)); }

// Written by hand: the value tree keeps keys sorted, the file keeps this order.
std::string profile_text(const HostProfile& p) {
    return "{\n  \"address\": " + quoted(p.address) + ",\n  \"fingerprint\": " + quoted(p.fingerprint) +
           ",\n  \"device_token\": " + quoted(p.device_token) + ",\n  \"last_login\": " + quoted(p.last_login) + "\n}";
}

json::Value relay_error(std::string code, std::string message) {
    json::Value err = json::Value::object();
    err.set("code", json::Value(std::move(code)));
    err.set("message", json::Value(std::move(message)));
    json::Value out = json::Value::object();
    out.set("err", std::move(err));
    return out;
}

}  // namespace

std::optional<HostProfile> load_host_profile(const std::filesystem::path& data_dir) {
    std::ifstream in(data_dir / kHostProfileFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto v = json::parse(text.str());
    if (!v || !v->is_object()) return std::nullopt;
    auto text_of = [&](std::string_view key) -> const std::string* {
        const json::Value* m = v->find(key);
        return m ? m->string_if() : nullptr;
    };
    const std::string* address = text_of("address");
    const std::string* fingerprint = text_of("fingerprint");
    const std::string* token = text_of("device_token");
    if (!address || !fingerprint || !token) return std::nullopt;
    const std::string* last = text_of("last_login");
    return HostProfile{*address, *fingerprint, *token, last ? *last : std::string()};
}

std::expected<void, std::string> save_host_profile(const std::filesystem::path& data_dir, const HostProfile& p) {
    const std::string text = profile_text(p);
    const auto target = data_dir / kHostProfileFile;
    // The profile names a host this computer trusts: private to this user.
    util::ReplaceFileOptions options;
    options.mode = 0600;
    options.exact_mode = true;
    auto written = util::replace_file(target, text, options);
    if (!written) return std::unexpected(profile_os_error(written.error()));
    return {};
}

HostProfileView view_of(const HostProfile& p) { return HostProfileView{p.address, p.fingerprint, p.last_login}; }

std::string normalize_host_address(std::string_view typed) {
    std::string a(util::trim_unicode_space(typed));
    if (a.find(':') == std::string::npos) a += ":46600";
    return a;
}

std::expected<HostProfileView, std::string> pair_with_host(const std::filesystem::path& data_dir,
                                                           std::string_view address, std::string_view code,
                                                           std::string_view device_name,
                                                           const ClientTimeouts& timeouts) {
    const std::string normalized = normalize_host_address(address);
    auto conn = connect_to_host(normalized, std::nullopt, timeouts);
    if (!conn) return std::unexpected(conn.error());
    const boundary::ClientHello hello =
        boundary::PairGreeting{std::string(device_name), compute_pairing_proof(code, conn->cert_der)};
    if (auto e = boundary::write_frame(*conn->stream, json::write(hello)))
        return std::unexpected(boundary::frame_error_text(*e));
    auto greeting = read_host_greeting(*conn->stream);
    conn->stream.reset();  // closed as soon as the greeting is in
    if (!greeting) return std::unexpected(greeting.error());
    if (const auto* refused = std::get_if<boundary::RefusedGreeting>(&*greeting))
        return std::unexpected(refused->message);
    const auto* paired = std::get_if<boundary::PairedGreeting>(&*greeting);
    if (!paired) return std::unexpected(std::string(kOutOfOrder));
    HostProfile profile{normalized, conn->fingerprint, paired->device_token, {}};
    if (auto saved = save_host_profile(data_dir, profile); !saved)
        return std::unexpected("could not save the connection: " + saved.error());
    return view_of(profile);
}

std::expected<SignInResult, std::string> sign_in_to_host(const std::filesystem::path& data_dir, ClientState& state,
                                                         std::string_view login, std::string_view password,
                                                         const ClientTimeouts& timeouts) {
    auto profile = load_host_profile(data_dir);
    if (!profile) return std::unexpected(std::string("This machine is not paired with a host yet. Pair it first."));
    auto conn = connect_to_host(profile->address, profile->fingerprint, timeouts);
    if (!conn) return std::unexpected(conn.error());
    const boundary::ClientHello hello =
        boundary::HelloGreeting{std::string(login), std::string(password), profile->device_token};
    if (auto e = boundary::write_frame(*conn->stream, json::write(hello)))
        return std::unexpected(boundary::frame_error_text(*e));
    auto greeting = read_host_greeting(*conn->stream);
    if (!greeting) return std::unexpected(greeting.error());
    if (const auto* refused = std::get_if<boundary::RefusedGreeting>(&*greeting))
        return std::unexpected(refused->message);
    const auto* welcome = std::get_if<boundary::WelcomeGreeting>(&*greeting);
    if (!welcome) return std::unexpected(std::string(kOutOfOrder));
    conn->stream->set_read_timeout(timeouts.session_io);
    conn->stream->set_write_timeout(timeouts.session_io);
    profile->last_login = std::string(login);
    (void)save_host_profile(data_dir, *profile);  // a failure here does not undo the sign-in
    auto session = std::make_shared<ClientConnection>(std::move(conn->stream), welcome->display_name);
    if (auto old = state.exchange(session)) old->close();
    return SignInResult{welcome->display_name, profile->address};
}

namespace {

// A connection that failed under a relayed call, in words: the host stopped
// answering (or took longer than the session's time-out), and how to reach it
// again. Whether the call was done there is not known here. A frame too
// large to send keeps its own text.
std::string lost_host_text(const boundary::FrameError& e) {
    if (e.kind == boundary::FrameError::Kind::TooLarge) return boundary::frame_error_text(e);
    const std::string_view then =
        " Whether your last change was saved there shows once you are signed in again. Check that Quorvane is still "
        "running on the host computer and that this computer can reach it, then sign in to the host again from the "
        "company menu.";
    if (e.text.find("timed out") != std::string::npos) {
        return "The host did not answer in time, so the connection to it was ended." + std::string(then);
    }
    return "The host stopped answering: the connection to it was lost." + std::string(then);
}

}  // namespace

std::expected<json::Value, std::string> relay_command(ClientState& state, std::string_view command, json::Value args) {
    std::shared_ptr<ClientConnection> conn = state.connection();
    if (!conn) return std::unexpected(std::string(kNotConnectedText));
    std::unique_lock lock(conn->mutex());
    if (conn->closed_locked()) {  // replaced by a sign-in, or ended, while this call waited
        lock.unlock();
        conn = state.connection();
        if (!conn) return std::unexpected(std::string(kNotConnectedText));
        lock = std::unique_lock(conn->mutex());
        if (conn->closed_locked()) return std::unexpected(std::string(kNotConnectedText));
    }

    const std::uint64_t id = conn->take_request_id_locked();
    const boundary::BoundaryRequest request{id, std::string(command), std::move(args)};
    TlsStream& stream = *conn->stream_locked();
    json::Value outcome;
    std::string body;
    if (auto e = boundary::write_frame(stream, json::write(request))) {
        outcome = relay_error("transport", lost_host_text(*e));
    } else if (auto r = boundary::read_frame(stream, body)) {
        outcome = relay_error("transport", lost_host_text(*r));
    } else if (auto reply = json::parse(body); !reply) {
        outcome = relay_error("transport", reply.error().message());
    } else {
        const json::Value* rid = reply->is_object() ? reply->find("id") : nullptr;
        const std::uint64_t* n = rid ? rid->unsigned_if() : nullptr;
        if (!n || *n != id) {
            outcome = relay_error("transport", "the host answered a different request");
        } else if (const json::Value* err = reply->find("err")) {
            const json::Value* code = err->is_object() ? err->find("code") : nullptr;
            const json::Value* message = err->is_object() ? err->find("message") : nullptr;
            outcome = relay_error(code && code->string_if() ? *code->string_if() : "unknown",
                                  message && message->string_if() ? *message->string_if() : "");
        } else {
            const json::Value* ok = reply->find("ok");
            outcome = json::Value::object();
            outcome.set("ok", ok ? *ok : json::Value());
        }
    }
    const json::Value* err = outcome.find("err");
    const json::Value* code = err ? err->find("code") : nullptr;
    if (code && code->string_if() && *code->string_if() == "transport") {
        conn->close_locked();
        (void)state.clear_if(conn);
    }
    return outcome;
}

ClientStatus client_status_of(const std::filesystem::path& data_dir, ClientState& state) {
    auto conn = state.connection();
    if (!conn) return {};
    std::lock_guard lock(conn->mutex());  // waits behind a relay in flight
    if (conn->closed_locked()) return {};
    ClientStatus out{true, conn->display_name(), std::nullopt};
    if (auto p = load_host_profile(data_dir)) out.address = p->address;
    return out;
}

void disconnect_client(ClientState& state) {
    if (auto old = state.exchange(nullptr)) old->close();
}

std::expected<void, std::string> forget_host(const std::filesystem::path& data_dir, ClientState& state) {
    disconnect_client(state);
    const auto path = data_dir / kHostProfileFile;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (::unlink(path.c_str()) != 0) return std::unexpected(profile_os_error(errno));
    return {};
}

}  // namespace qv::net
