// One admitted connection of the LAN host, from TLS set-up to its end.
//
// Before the welcome the session reads exactly one greeting: a frame of at
// most HostTimings::greeting_frame_limit bytes, and the TLS handshake plus
// that greeting must arrive within greeting_deadline in all (a peer that
// trickles bytes cannot hold its slot; one that sends nothing is closed at
// that deadline). Until the greeting has arrived a newer connection may
// evict this one (connection_limits.hpp): the session tells its slot each
// time the host begins and ends a wait for the peer. Any failure
// there ends the session silently; an unreadable greeting is refused
// without a log row.
//   pair  -> the pairing window's proof check, a device row, the token once;
//            the connection then ends.
//   hello -> device, throttle, user (one Argon2id verification always), grants;
//            welcome and the request loop, or a refusal.
// Every pairing and sign-in outcome and every end of a signed-in session is
// written to the access log.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "boundary/session_actor.hpp"
#include "net/host/connection_limits.hpp"
#include "net/host/host_context.hpp"

namespace qv::db {
class Database;
}

namespace qv::net {

class TlsStream;

// What one session thread receives; the socket and the slot are its own.
struct SessionContext {
    std::shared_ptr<HostShared> host;
    int fd = -1;
    std::string address;  // the peer's IP text, without port
    std::unique_ptr<ConnectionSlot> slot;
};

// Runs the session to its end and closes the socket.
void host_session(SessionContext ctx);

// One access-log row (absent values NULL), then the 180-day purge. Both
// statements' failures are ignored.
void write_access_log(db::Database& db, std::string_view event, const std::optional<std::string>& login,
                      const std::optional<std::string>& display_name, const std::optional<std::string>& device_name,
                      const std::optional<std::string>& address, const std::optional<std::string>& detail);

// The signed-in user's rights as stored now: none when the user is missing,
// inactive, or cannot be read. Administrators get every area in both sets;
// others their grants (write implies read; unknown areas give nothing).
std::optional<boundary::SessionActor> current_actor(db::Database& db, std::int64_t user_id,
                                                    const std::string& display_name);

// The fixed Argon2id hash checked for logins that do not exist, so that such
// a sign-in costs what a wrong password costs.
extern const char* const kDummyPasswordHash;

// The refusal of a request, and of a sign-in with the right password, by a
// user an administrator turned off (a wrong password is told as any other).
inline constexpr std::string_view kUserTurnedOffText =
    "Your sign-in to this host has been turned off. Ask an administrator to turn it on again.";

// The protocol's own request (not a remote command): what became of the
// requests of this sign-in whose answers a client lost (request_memory.hpp).
inline constexpr std::string_view kRequestOutcomesCommand = "request_outcomes";

// The refusal of a request read after the host began to close: it was not
// carried out (a `business_rule` error).
inline constexpr std::string_view kHostClosingText =
    "The host is closing, so this request was not carried out and nothing was changed. Send it again once the "
    "host is back.";

// The refusal of a request sent again while the host still carries it out
// for an earlier session of the sign-in (a `business_rule` error): the client
// keeps it as lost, to send again under the same id.
inline constexpr std::string_view kStillRunningText =
    "The host is still carrying out this request, sent before the connection was lost. Nothing was done twice. "
    "Wait a moment, then look whether it was saved before you send it again.";

// The refusal of a request sent again that a host, stopped since, had saved
// before it could keep its answer (a `business_rule` error): nothing is
// done twice, and the client is told where to look.
inline constexpr std::string_view kSavedUnansweredText =
    "The host saved this request before it stopped, but its answer was lost with the stop, so it was not carried "
    "out again. Look for it on the host (refresh the list) rather than sending it again.";

// Tests only: where a host stop (a kill) is played out in a request that may
// change the books, in the order a save passes them. BeforeRun: before the
// command begins (nothing written). BeforeCommit: in the save's transaction,
// after its rows were written, before the request's record is (the
// transaction fails, as a kill leaves it). RecordWritten: after the record,
// before the commit (the same). AfterCommit: after the command returned,
// before its answer is kept. AnswerKept: after that, before the answer is
// sent. ReplyPartlySent: the answer's frame half written and pushed out.
// True there ends the session at once, keeping and sending nothing more; a
// test host program may instead end the process there. While a hook is set
// every such answer is written in two parts around ReplyPartlySent. nullptr
// removes it.
enum class RequestStop { BeforeRun, BeforeCommit, RecordWritten, AfterCommit, AnswerKept, ReplyPartlySent };
using RequestStopHook = bool (*)(RequestStop point, std::string_view command);
void set_request_stop_hook_for_tests(RequestStopHook hook);

// Tests only: asked after each request that may change the books was carried
// out and its answer kept, before the answer is sent; true drops the
// connection there, as a network that went away then. nullptr removes it.
using ReplyDropHook = bool (*)(std::string_view command);
void set_reply_drop_hook_for_tests(ReplyDropHook hook);

// Tests only: called on a session's thread each time a not-yet-greeted
// peer's bytes came, before the host works on them (a slow host played out
// by a pause there). nullptr removes it.
using HandshakeWorkHook = void (*)();
void set_handshake_work_hook_for_tests(HandshakeWorkHook hook);

// The request loop after the welcome (host_session calls it).
void serve_signed_in(HostShared& host, TlsStream& stream, const boundary::SessionActor& signed_in,
                     std::int64_t device_id, const std::string& address);

}  // namespace qv::net
