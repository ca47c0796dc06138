/*
 * Runs the client's side of the link: pairing, signing in, relaying commands, reporting the status
 * and forgetting the host. Pairing writes a profile file with the address, fingerprint and device
 * token, and signing in reads it, so pairing has to come first. ClientState holds the current
 * session, the words for how the last one ended and the requests whose answers were lost. A
 * relayed call holds the session's mutex for its whole exchange, and a failure on the wire ends
 * the session. The next sign-in asks the host what became of the lost requests.
 */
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

#include "boundary/errors.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/json.hpp"
#include "json/record.hpp"
#include "net/client_state.hpp"
#include "net/host/host_session.hpp"
#include "net/link_words.hpp"
#include "net/pairing_proof.hpp"
#include "net/tls_stream.hpp"
#include "util/unicode_space.hpp"

namespace qv::net {

// The device token is left out, so a screen that shows the profile does not receive it.
QV_JSON_RECORD(HostProfileView,
               field("address", &Self::address),
               field("fingerprint", &Self::fingerprint),
               field("last_login", &Self::last_login));

QV_JSON_RECORD(SignInResult,
               field("display_name", &Self::display_name),
               field("address", &Self::address),
               field("lost_requests", &Self::lost_requests));

QV_JSON_RECORD(ClientStatus,
               field("connected", &Self::connected),
               field("display_name", &Self::display_name),
               field("address", &Self::address),
               field("cut_off", &Self::cut_off),
               field("cut_off_words", &Self::cut_off_words));

namespace {

constexpr const char* kOutOfOrder = "the host answered out of order";

constexpr std::string_view kProfileWhat = "this machine's host connection file";

// Writing through the JSON writer escapes quotes and control characters, so a value cannot break
// the hand-built file text.
std::string quoted(const std::string& s) { return json::write(json::Value(s)); }

// Written by hand: the value tree keeps keys sorted, the file keeps this order.
std::string profile_text(const HostProfile& p) {
    return "{\n  \"address\": " + quoted(p.address) + ",\n  \"fingerprint\": " + quoted(p.fingerprint) +
           ",\n  \"device_token\": " + quoted(p.device_token) + ",\n  \"last_login\": " + quoted(p.last_login) + "\n}";
}

// Builds {"err": {"code": ..., "message": ...}}, the same shape relay_command reads from the host,
// so callers handle both kinds of error alike.
json::Value relay_error(std::string code, std::string message) {
    json::Value err = json::Value::object();
    err.set("code", json::Value(std::move(code)));
    err.set("message", json::Value(std::move(message)));
    json::Value out = json::Value::object();
    out.set("err", std::move(err));
    return out;
}

}  // namespace

// A file that is absent, is not a JSON object or lacks one of the three needed strings gives no
// profile, which signing in reports as not paired.
std::optional<HostProfile> load_host_profile(const std::filesystem::path& data_dir) {
    std::ifstream in(data_dir / kHostProfileFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto v = json::parse(text.str());
    if (!v || !v->is_object()) return std::nullopt;
    // The pointers lead into the parsed value, so the strings are copied into the profile before
    // that value goes away.
    auto text_of = [&](std::string_view key) -> const std::string* {
        const json::Value* m = v->find(key);
        return m ? m->string_if() : nullptr;
    };
    const std::string* address = text_of("address");
    const std::string* fingerprint = text_of("fingerprint");
    const std::string* token = text_of("device_token");
    if (!address || !fingerprint || !token) return std::nullopt;
    // Optional: pairing saves it empty, and a missing member is read as empty too.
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
    if (!written) {
        return std::unexpected(link_file_words(written.error(), FileStep::Write, kProfileWhat, target,
                                               "The connection to the host was not saved."));
    }
    return {};
}

HostProfileView view_of(const HostProfile& p) { return HostProfileView{p.address, p.fingerprint, p.last_login}; }

std::string normalize_host_address(std::string_view typed) {
    std::string a(util::trim_unicode_space(typed));
    if (a.find(':') == std::string::npos) a += ":46600";
    return a;
}

// Each step returns on its first failure, and the profile is written last, so a failure before
// that leaves an earlier pairing's file as it was.
std::expected<HostProfileView, std::string> pair_with_host(const std::filesystem::path& data_dir,
                                                           std::string_view address, std::string_view code,
                                                           std::string_view device_name,
                                                           const ClientTimeouts& timeouts) {
    const std::string normalized = normalize_host_address(address);
    // No fingerprint is expected yet: this connection is where the machine learns it.
    auto conn = connect_to_host(normalized, std::nullopt, timeouts);
    if (!conn) return std::unexpected(conn.error());
    // The proof is computed from the typed code and the certificate seen on this very connection,
    // so it depends on both.
    const boundary::ClientHello hello =
        boundary::PairGreeting{std::string(device_name), compute_pairing_proof(code, conn->cert_der)};
    if (auto e = boundary::write_frame(*conn->stream, json::write(hello)))
        return std::unexpected(greeting_failed_words(*e, *conn->stream));
    auto greeting = read_host_greeting(*conn->stream);
    conn->stream.reset();  // closed as soon as the greeting is in
    if (!greeting) return std::unexpected(greeting.error());
    if (const auto* refused = std::get_if<boundary::RefusedGreeting>(&*greeting))
        return std::unexpected(refused->message);
    // A welcome belongs to signing in, so here it counts as an answer out of order.
    const auto* paired = std::get_if<boundary::PairedGreeting>(&*greeting);
    if (!paired) return std::unexpected(std::string(kOutOfOrder));
    // The normalized address is kept, port included, and the fingerprint is the one later sign-ins
    // must meet.
    HostProfile profile{normalized, conn->fingerprint, paired->device_token, {}};
    // Signing in needs the token from the file, so a pairing that could not be saved is reported
    // as failed.
    if (auto saved = save_host_profile(data_dir, profile); !saved) return std::unexpected(saved.error());
    return view_of(profile);
}

namespace {

using LostRequest = ClientState::LostRequest;

// The host's answer that it still carries out a request sent again.
bool still_running(const json::Value& reply) {
    // Checks each level before going down, so a reply of another shape is simply not "still
    // running". The message must match the constant exactly.
    const json::Value* err = reply.is_object() ? reply.find("err") : nullptr;
    const json::Value* message = err && err->is_object() ? err->find("message") : nullptr;
    return message && message->string_if() && *message->string_if() == kStillRunningText;
}

// The sign-in a lost request belongs to: the login as the host compares it
// (spaces around it and the case of its letters do not count).
std::string sign_in_key(std::string_view login) {
    // Only A to Z are lowered and other bytes stay as they are: " Anna " gives "anna".
    std::string key(util::trim_unicode_space(login));
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// A request that may change the books: every command but a plain read.
bool may_change_books(std::string_view command) {
    // A command not in the table counts as not changing anything, so it is never remembered as
    // lost.
    const boundary::RemoteCommand* found = boundary::find_remote_command(command);
    return found != nullptr && found->kind != boundary::AccessKind::Read;
}

// "create_invoice" -> "create invoice".
std::string command_words(std::string command) {
    for (char& c : command) {
        if (c == '_') c = ' ';
    }
    return command;
}

// Any outcome other than the three named ones, "unknown" included, ends in the last text, which
// makes no claim that the request was saved or refused.
std::string outcome_words(const LostRequest& d, const std::string& outcome) {
    const std::string what = "your request \u201C" + command_words(d.command) + "\u201D";
    if (outcome == "saved") {
        return "Before the connection to the host was lost, " + what +
               " reached it and was saved there. Don't enter it again.";
    }
    if (outcome == "refused") {
        return "Before the connection to the host was lost, " + what +
               " reached it, but the host refused it: nothing of it was saved.";
    }
    if (outcome == "running") {
        return "The host is still carrying out " + what +
               ", sent just before the connection to it was lost. Look on the host in a moment whether it was saved "
               "before entering it again.";
    }
    return "The host has no record of " + what +
           ", sent just before the connection to it was lost (it may not have arrived, or the host forgot it a while "
           "after). Check on the host whether it is there before entering it again.";
}

// Asks the host, on the new session, what became of the requests of this
// sign-in whose answers were lost; one sentence each, and those requests are
// marked told. When the host could not be asked they stay untold.
std::vector<std::string> ask_about_lost_requests(ClientState& state, ClientConnection& conn, const std::string& key) {
    // Works on a copy of the list, and with nothing to ask the host is not contacted.
    const std::vector<LostRequest> asked = state.untold(key);
    if (asked.empty()) return {};
    json::Value ids = json::Value::array();
    for (const auto& d : asked) ids.push_back(json::Value(d.id));
    json::Value args = json::Value::object();
    args.set("ids", std::move(ids));
    // The locked accessors below need the mutex, and it covers the whole exchange so that no other
    // request can come between question and answer.
    std::lock_guard lock(conn.mutex());
    const boundary::BoundaryRequest request{conn.take_request_id_locked(), std::string(kRequestOutcomesCommand),
                                            std::move(args)};
    TlsStream& stream = *conn.stream_locked();
    std::string body;
    std::optional<json::Value> reply;
    // Both calls return an error or nothing, so the negations mean success, and the read is tried
    // only after the write went through.
    if (!boundary::write_frame(stream, json::write(request)) && !boundary::read_frame(stream, body)) {
        if (auto parsed = json::parse(body)) reply = std::move(*parsed);
    }
    const json::Value* ok = reply && reply->is_object() ? reply->find("ok") : nullptr;
    const json::Array* rows = ok ? ok->array_if() : nullptr;
    // Covers a failed exchange, an unreadable reply and an error reply. Nothing is marked, so the
    // next sign-in asks again.
    if (!rows) return {};
    std::vector<std::string> told;
    std::vector<std::uint64_t> told_ids;
    for (const LostRequest& d : asked) {
        // A request the host left out of its answer is still told to the user, with the words for
        // no record.
        std::string outcome = "unknown";
        for (const json::Value& row : *rows) {
            const json::Value* id = row.is_object() ? row.find("id") : nullptr;
            const std::uint64_t* n = id ? id->unsigned_if() : nullptr;
            const json::Value* o = row.is_object() ? row.find("outcome") : nullptr;
            // The id must match as an unsigned number; if two rows carry the same id, the later
            // one counts.
            if (n && *n == d.id && o && o->string_if()) outcome = *o->string_if();
        }
        told.push_back(outcome_words(d, outcome));
        told_ids.push_back(d.id);
    }
    // Marked only after a sentence was made for each request, so none is ticked off without words
    // for it.
    state.mark_told(key, told_ids);
    return told;
}

}  // namespace

// The session is published last: until the exchange near the end, a failure leaves the previous
// session in use and untouched.
std::expected<SignInResult, std::string> sign_in_to_host(const std::filesystem::path& data_dir, ClientState& state,
                                                         std::string_view login, std::string_view password,
                                                         const ClientTimeouts& timeouts) {
    auto profile = load_host_profile(data_dir);
    if (!profile) return std::unexpected(std::string("This machine is not paired with a host yet. Pair it first."));
    // Pins the stored fingerprint, so the password below goes only to the host this machine was
    // paired with.
    auto conn = connect_to_host(profile->address, profile->fingerprint, timeouts);
    if (!conn) return std::unexpected(conn.error());
    const boundary::ClientHello hello =
        boundary::HelloGreeting{std::string(login), std::string(password), profile->device_token};
    if (auto e = boundary::write_frame(*conn->stream, json::write(hello)))
        return std::unexpected(greeting_failed_words(*e, *conn->stream));
    auto greeting = read_host_greeting(*conn->stream);
    if (!greeting) return std::unexpected(greeting.error());
    if (const auto* refused = std::get_if<boundary::RefusedGreeting>(&*greeting))
        return std::unexpected(refused->message);
    const auto* welcome = std::get_if<boundary::WelcomeGreeting>(&*greeting);
    if (!welcome) return std::unexpected(std::string(kOutOfOrder));
    // The short handshake limits would cut off slow commands, so the session's own limits replace
    // them once the host has let the user in.
    conn->stream->set_read_timeout(timeouts.session_io);
    conn->stream->set_write_timeout(timeouts.session_io);
    // Stored as typed, unlike the key used for lost requests, which is trimmed and lowered.
    profile->last_login = std::string(login);
    (void)save_host_profile(data_dir, *profile);  // a failure here does not undo the sign-in
    auto session = std::make_shared<ClientConnection>(std::move(conn->stream), welcome->display_name);
    const std::string key = sign_in_key(login);
    // Asked before the session is published, so no relayed call can use it first.
    std::vector<std::string> lost = ask_about_lost_requests(state, *session, key);
    // Set before the exchange, so a call that picks up the new session looks up lost requests
    // under the new login.
    state.set_login(key);
    // The new session is in place before the old one closes. The close waits for a relay in
    // flight, and calls queued behind it find their session closed and move to the new one.
    if (auto old = state.exchange(session)) old->close();
    return SignInResult{welcome->display_name, profile->address, std::move(lost)};
}

// Gives no value when the last session did not end by itself, as after a plain disconnect or
// before the first sign-in.
std::optional<std::string> cut_off_refusal(const ClientState& state) {
    std::string ended = state.ended_words();
    if (ended.empty()) return std::nullopt;
    return cut_off_words(ended);
}

namespace {

// What a relayed call answers while there is no session: why the last one
// ended by itself, else the plain "sign in first".
std::string not_connected_words(const ClientState& state) {
    auto cut_off = cut_off_refusal(state);
    return cut_off ? std::move(*cut_off) : std::string(kNotConnectedText);
}

// How one relayed exchange failed on the wire, when it did.
struct WireFailure {
    std::string message;   // the `transport` reply's message
    std::string ended;     // what later calls answer
};

// A frame that could not be written or read. A connection fault is the host
// that stopped answering (or did not answer in time), unless the host had
// revoked this machine before, which is why it closed its side. A request
// too large to send keeps the frame's own text.
WireFailure frame_failure(const boundary::FrameError& e, const ClientConnection& conn, TlsStream& stream) {
    // Checked first, because a host that revoked this machine then closes the connection, and the
    // fault alone would read as a lost host.
    if (!conn.revoked_text_locked().empty()) return {conn.revoked_text_locked(), conn.revoked_text_locked()};
    const auto fault = frame_fault(e, stream);
    if (!fault) {
        const std::string text = boundary::frame_error_text(e);
        return {text, session_ended_words(text)};
    }
    return {lost_host_words(*fault), still_lost_words(*fault)};
}

WireFailure reply_failure(std::string message) {
    // Made before the message is moved from, since both texts come from the same string.
    std::string ended = session_ended_words(message);
    return {std::move(message), std::move(ended)};
}

}  // namespace

// Gives an unexpected value only when there is no session to send on. A failure on the wire comes
// back as a normal value holding an "err" with the code "transport", and so does a refusal by the
// host with its own code.
std::expected<json::Value, std::string> relay_command(ClientState& state, std::string_view command, json::Value args) {
    std::shared_ptr<ClientConnection> conn = state.connection();
    if (!conn) return std::unexpected(not_connected_words(state));
    std::unique_lock lock(conn->mutex());
    if (conn->closed_locked()) {  // replaced by a sign-in, or ended, while this call waited
        // Released before conn is replaced: that may drop the last reference to the old
        // connection, and the lock must not refer to a destroyed mutex.
        lock.unlock();
        conn = state.connection();
        if (!conn) return std::unexpected(not_connected_words(state));
        lock = std::unique_lock(conn->mutex());
        // Looked up again only once; if the second session is closed too, the call gives up
        // instead of looping.
        if (conn->closed_locked()) return std::unexpected(not_connected_words(state));
    }

    // A request that may change the books and was sent before with its
    // answer lost goes again under its first id: the host answers it as it
    // did then instead of carrying it out twice.
    const bool remembered = may_change_books(command);
    // The login is part of the lookup, so one user's lost request is not matched with the same
    // request from another.
    const std::string login = remembered ? state.login() : std::string();
    // Command, line break and arguments as JSON. Keys are written sorted, so equal arguments give
    // equal text whatever order they were set in. This must come before args is moved into the
    // request.
    const std::string fingerprint = remembered ? std::string(command) + '\n' + json::write(args) : std::string();
    const std::optional<std::uint64_t> resent = remembered ? state.lost_id(login, fingerprint) : std::nullopt;
    // A request sent again takes no new id, so the session's counter stays where it is.
    const std::uint64_t id = resent ? *resent : conn->take_request_id_locked();
    const boundary::BoundaryRequest request{id, std::string(command), std::move(args)};
    TlsStream& stream = *conn->stream_locked();
    json::Value outcome;
    std::optional<WireFailure> failed;
    std::string body;
    if (auto e = boundary::write_frame(stream, json::write(request))) {
        failed = frame_failure(*e, *conn, stream);
    } else if (auto r = boundary::read_frame(stream, body)) {
        failed = frame_failure(*r, *conn, stream);
        // Sent, but the answer was lost: the host may have carried it out.
        if (remembered) state.note_lost(LostRequest{id, std::string(command), fingerprint, login, false});
    } else if (auto reply = json::parse(body); !reply) {
        failed = reply_failure(reply.error().message());
    } else {
        const json::Value* rid = reply->is_object() ? reply->find("id") : nullptr;
        const std::uint64_t* n = rid ? rid->unsigned_if() : nullptr;
        // A matching answer settles the request, a refusal included, and its record can go. While
        // the host is still at work the record stays, so another try goes out under the same id.
        if (n && *n == id && remembered && !still_running(*reply)) state.answered(login, id);
        // With a wrong or missing id, requests and answers are out of step on this stream, so the
        // session is ended instead of reading on.
        if (!n || *n != id) {
            failed = reply_failure("the host answered a different request");
        } else if (const json::Value* err = reply->find("err")) {
            const json::Value* code = err->is_object() ? err->find("code") : nullptr;
            const json::Value* message = err->is_object() ? err->find("message") : nullptr;
            // An error without a readable code or message is still an error: it becomes "unknown"
            // with empty text.
            const std::string code_text = code && code->string_if() ? *code->string_if() : "unknown";
            std::string message_text = message && message->string_if() ? *message->string_if() : "";
            // A transport error reported by the host itself ends the session just like one noticed
            // here.
            if (code_text == "transport") {
                failed = reply_failure(std::move(message_text));
            } else {
                // The host closes its side after a revocation: the next call's
                // failure is told with the revocation, not as a lost host.
                if (code_text == boundary::codes::kDeviceRevoked) {
                    conn->set_revoked_text_locked(message_text.empty() ? std::string(boundary::sentences::kDeviceRevoked)
                                                                       : message_text);
                }
                // So does a sign-in an administrator turned off: the host
                // answered, and the sign-in ended; later calls say so.
                if (code_text == boundary::codes::kNotPermitted && message_text == kUserTurnedOffText) {
                    conn->set_revoked_text_locked(message_text);
                }
                // An ordinary refusal leaves the session open; only the failures collected in
                // "failed" close it.
                outcome = relay_error(code_text, std::move(message_text));
            }
        } else {
            const json::Value* ok = reply->find("ok");
            outcome = json::Value::object();
            // "ok" is set even when the reply has no such member, so a result always has either
            // "ok" or "err".
            outcome.set("ok", ok ? *ok : json::Value());
            if (const json::Value* letters = reply->find("missing_letters"); letters && letters->string_if())
                outcome.set("missing_letters", *letters);
        }
    }
    if (failed) {
        outcome = relay_error("transport", failed->message);
        // The mutex is already held, so close() would block here. It stays held until the return,
        // so a waiting call sees the session closed only after the ending words were handed to the
        // state.
        conn->close_locked();
        (void)state.end_if(conn, std::move(failed->ended));
    }
    return outcome;
}

ClientStatus client_status_of(const std::filesystem::path& data_dir, ClientState& state) {
    // Used both when there is no session and when the one found turns out closed. The address is
    // filled in only when the last session was cut off.
    const auto not_connected = [&] {
        ClientStatus out;
        if (const std::string ended = state.ended_words(); !ended.empty()) {
            out.cut_off = true;
            out.cut_off_words = ended;
            if (auto p = load_host_profile(data_dir)) out.address = p->address;
        }
        return out;
    };
    auto conn = state.connection();
    if (!conn) return not_connected();
    {
        std::lock_guard lock(conn->mutex());  // waits behind a relay in flight
        if (!conn->closed_locked()) {
            ClientStatus out{true, conn->display_name(), std::nullopt, false, std::nullopt};
            // The address comes from the profile file, not from the session, and stays empty if
            // the file cannot be read.
            if (auto p = load_host_profile(data_dir)) out.address = p->address;
            return out;
        }
    }
    return not_connected();
}

void disconnect_client(ClientState& state) {
    // The session is taken out of the state first, so new calls no longer find it while the close
    // waits for a relay in flight.
    if (auto old = state.exchange(nullptr)) old->close();
}

std::expected<void, std::string> forget_host(const std::filesystem::path& data_dir, ClientState& state) {
    // Disconnects first, so the text for a failed removal, disconnected but still paired, is true.
    disconnect_client(state);
    const auto path = data_dir / kHostProfileFile;
    struct stat st{};
    // With no file there is nothing to forget, so a second call succeeds as well. lstat looks at a
    // symbolic link itself, so one that leads nowhere is still found, and unlink removes the link,
    // not its target.
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (::unlink(path.c_str()) != 0) {
        return std::unexpected(link_file_words(errno, FileStep::Remove, kProfileWhat, path,
                                               "This machine is disconnected but still paired with the host."));
    }
    return {};
}

}  // namespace qv::net
