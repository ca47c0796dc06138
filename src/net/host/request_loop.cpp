// The signed-in session's request loop. Checks on every request, in this
// order: the device is still paired, the user is still active (rights read
// afresh), the request is readable, then the command frame of
// boundary/remote_call.hpp (known command, access, maintenance gate, handler
// under the actor's audit scope), with the host's held password in this
// thread's credential slot around it. Every frame read gets one reply.
#include <fmt/format.h>

#include <atomic>

#include "boundary/maintenance.hpp"
#include "boundary/messages.hpp"
#include "boundary/remote_call.hpp"
#include "boundary/remote_command_table.hpp"
#include "boundary/request_reading.hpp"
#include "db/commit_note.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "net/host/host_session.hpp"
#include "net/host/request_memory.hpp"
#include "net/tls_stream.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/documents/missing_letters.hpp"

namespace qv::net {

namespace {

// Reads of one request frame: the first read waits without limit (an idle
// session stays open), every later one at most `per_read` once bytes came.
class RequestFrameStream final : public boundary::ByteStream {
public:
    RequestFrameStream(TlsStream& s, std::chrono::milliseconds per_read) : stream_(s), per_read_(per_read) {
        stream_.set_read_timeout(std::nullopt);
    }
    bool read_some(char* buf, std::size_t size, std::size_t& got, std::string& error) override {
        const bool ok = stream_.read_some(buf, size, got, error);
        if (ok && got > 0) stream_.set_read_timeout(per_read_);
        return ok;
    }
    bool write_all(const char* data, std::size_t size, std::string& error) override {
        return stream_.write_all(data, size, error);
    }
    bool flush(std::string& error) override { return stream_.flush(error); }

private:
    TlsStream& stream_;
    std::chrono::milliseconds per_read_;
};

bool device_revoked(db::Database& db, std::int64_t device_id) {
    auto g = db::lock_connection(db);
    auto r = g->query_optional("SELECT revoked FROM paired_devices WHERE id = ?1",
                               [](db::Stmt& st) { return st.get_int64(0); }, device_id);
    return !r || !*r || **r != 0;
}

// The id of a request frame, or 0 when it cannot be read as one.
std::uint64_t request_id_of(std::string_view body) {
    auto r = boundary::read_boundary_request(body);
    return r ? r->id : 0;
}

// Writes the reply; an answer too large for one frame is replaced by an
// `internal` refusal with the same id, so the session goes on. False when
// the connection failed.
bool send_reply(TlsStream& stream, const boundary::BoundaryReply& reply) {
    const std::string text = boundary::write_boundary_reply(reply);
    auto e = boundary::write_frame(stream, text);
    if (!e) return true;
    if (e->kind != boundary::FrameError::Kind::TooLarge) return false;
    const boundary::BoundaryReply refusal{
        reply.id, boundary::boundary_error(
                      std::string(boundary::codes::kInternal),
                      fmt::format("The answer to this request is too large to send over the network ({} bytes). Ask "
                                  "for less at once, or do it on the host machine.",
                                  text.size())),
        {}};
    return !boundary::write_frame(stream, boundary::write_boundary_reply(refusal));
}

// With a stop hook set (tests only): the reply's frame in two writes, the
// first the length and half the body, pushed out before the hook is asked
// at ReplyPartlySent. False when the connection failed or the hook ended it.
bool send_reply_in_two(TlsStream& stream, const boundary::BoundaryReply& reply, std::string_view command,
                       RequestStopHook stop) {
    const std::string text = boundary::write_boundary_reply(reply);
    if (text.size() > boundary::kMaxFrameBody) return send_reply(stream, reply);
    const auto n = static_cast<std::uint32_t>(text.size());
    const char prefix[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                            static_cast<char>(n)};
    const std::size_t half = text.size() / 2;
    std::string error;
    if (!stream.write_all(prefix, sizeof prefix, error) || !stream.write_all(text.data(), half, error) ||
        !stream.flush(error))
        return false;
    if (stop(RequestStop::ReplyPartlySent, command)) return false;
    return stream.write_all(text.data() + half, text.size() - half, error) && stream.flush(error);
}

std::atomic<ReplyDropHook> g_reply_drop_hook{nullptr};
std::atomic<RequestStopHook> g_request_stop_hook{nullptr};

// "lan-{n}", a new n for each signed-in session of this run.
std::string next_session_tag() {
    static std::atomic<std::uint64_t> next{1};
    return "lan-" + std::to_string(next.fetch_add(1));
}

bool stop_here(RequestStop point, std::string_view command) {
    const RequestStopHook stop = g_request_stop_hook.load();
    return stop && stop(point, command);
}

// Every command but a plain read may change the books.
bool may_change_books(const std::string& command) {
    const boundary::RemoteCommand* found = boundary::find_remote_command(command);
    return found != nullptr && found->kind != boundary::AccessKind::Read;
}

// The answer to kRequestOutcomesCommand: {"ids":[n, ...]} gives
// [{"id":n,"outcome":"saved"|"refused"|"unknown"}, ...] for this sign-in.
std::variant<json::Value, boundary::BoundaryError> outcomes_of(RequestMemory& memory, const RequestMemory::SignIn& who,
                                                               const json::Value& args, HostClock::time_point now) {
    const json::Value* ids = args.is_object() ? args.find("ids") : nullptr;
    const json::Array* list = ids ? ids->array_if() : nullptr;
    if (!list) return boundary::invalid_request_error("the list of request numbers (ids) is missing");
    std::vector<std::uint64_t> wanted;
    for (const json::Value& v : *list) {
        const std::uint64_t* n = v.unsigned_if();
        if (!n) return boundary::invalid_request_error("a request number (ids) is not a whole number");
        wanted.push_back(*n);
    }
    json::Value out = json::Value::array();
    for (const auto& [id, outcome] : memory.outcomes(who, wanted, now)) {
        json::Value row = json::Value::object();
        row.set("id", json::Value(id));
        row.set("outcome", json::Value(outcome));
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace

void set_reply_drop_hook_for_tests(ReplyDropHook hook) { g_reply_drop_hook = hook; }
void set_request_stop_hook_for_tests(RequestStopHook hook) { g_request_stop_hook = hook; }

void serve_signed_in(HostShared& host, TlsStream& stream, const boundary::SessionActor& signed_in,
                     std::int64_t device_id, const std::string& address) {
    db::Database& db = *host.db;
    std::optional<std::string> end_detail;
    const boundary::MaintenanceQuestion maintenance = [&db](const boundary::SessionActor& a) {
        return boundary::maintenance_block(db, a);
    };
    const RequestMemory::SignIn who{device_id, signed_in.user_id.value_or(0)};
    // The notices this session's requests write carry this tag; its catch_up
    // answer names it, so the client tells its own changes from others'.
    const std::string session_tag = next_session_tag();
    host.requests->session_began(who, host.now());
    std::string body;
    for (;;) {
        {
            RequestFrameStream reader(stream, host.timings.request_read_timeout);
            if (boundary::read_frame(reader, body)) break;
        }
        if (host.stop.load()) {
            // The host is closing: a request read now is not begun.
            (void)boundary::write_frame(
                stream, boundary::write_boundary_reply(
                            {request_id_of(body),
                             boundary::static_boundary_error(boundary::codes::kBusinessRule, kHostClosingText), {}}));
            break;
        }
        if (device_revoked(db, device_id)) {
            (void)boundary::write_frame(
                stream, boundary::write_boundary_reply({request_id_of(body), boundary::device_revoked_error(), {}}));
            end_detail = "the machine's pairing was revoked";
            break;
        }
        auto actor = signed_in.user_id ? current_actor(db, *signed_in.user_id, signed_in.display_name)
                                       : std::optional<boundary::SessionActor>{};
        if (actor) actor->session_tag = session_tag;
        if (!actor) {
            (void)boundary::write_frame(
                stream, boundary::write_boundary_reply(
                            {request_id_of(body), boundary::static_boundary_error(boundary::codes::kNotPermitted,
                                                                                  kUserTurnedOffText),
                             {}}));
            end_detail = "the user was deactivated";
            break;
        }
        auto request = boundary::read_boundary_request(body);
        boundary::BoundaryReply reply;
        if (!request) {
            reply = {0, boundary::invalid_request_error(request.error()), {}};
        } else if (request->command == kRequestOutcomesCommand) {
            reply = {request->id, outcomes_of(*host.requests, who, request->args, host.now()), {}};
        } else {
            reply.id = request->id;
            // A request that may change the books is carried out once per id:
            // a repeat (its answer was lost on the wire) gets the first answer.
            const bool remembered = may_change_books(request->command);
            const std::string fingerprint =
                remembered ? request->command + '\n' + json::write(request->args) : std::string();
            const auto recalled = remembered ? host.requests->recall(who, request->id, fingerprint, host.now())
                                             : RequestMemory::Recalled{};
            if (recalled.seen == RequestMemory::Seen::Same) {
                if (boundary::write_frame(stream, recalled.reply_text)) break;
                continue;
            }
            if (recalled.seen == RequestMemory::Seen::Different) {
                reply.outcome = boundary::invalid_request_error(
                    "its number was already used by another request of this sign-in, so nothing was done");
            } else if (recalled.seen == RequestMemory::Seen::Running) {
                reply.outcome = boundary::static_boundary_error(boundary::codes::kBusinessRule, kStillRunningText);
            } else if (recalled.seen == RequestMemory::Seen::SavedUnanswered) {
                reply.outcome = boundary::static_boundary_error(boundary::codes::kBusinessRule, kSavedUnansweredText);
            } else {
                if (remembered && stop_here(RequestStop::BeforeRun, request->command)) break;
                std::optional<crypto::CredentialSlotScope> credential;
                if (host.session_key) credential.emplace(*host.session_key);
                // The request's record goes into every transaction the
                // command commits: saved with its record, or not saved.
                bool stopped = false;
                std::optional<db::CommitNoteScope> noted;
                if (remembered) {
                    noted.emplace(db.unlocked_connection(), [&](db::Connection& c) -> DbResult<void> {
                        if (stop_here(RequestStop::BeforeCommit, request->command)) {
                            stopped = true;
                            return std::unexpected(DbError{1, "the host was stopped", false});
                        }
                        auto noted_now = host.requests->note_saved(c, who, request->id, fingerprint);
                        if (noted_now && stop_here(RequestStop::RecordWritten, request->command)) {
                            stopped = true;
                            return std::unexpected(DbError{1, "the host was stopped", false});
                        }
                        return noted_now;
                    });
                }
                const documents::MissingLetters missing;
                auto answer = boundary::run_remote_command(*actor, db, request->command, std::move(request->args),
                                                           maintenance);
                noted.reset();
                reply.missing_letters = missing.text();
                if (stopped || (remembered && stop_here(RequestStop::AfterCommit, request->command))) break;
                if (answer) reply.outcome = std::move(*answer);
                else reply.outcome = std::move(answer.error());
                if (remembered) {
                    host.requests->remember(who, reply.id, fingerprint, boundary::write_boundary_reply(reply),
                                            answer.has_value());
                    if (stop_here(RequestStop::AnswerKept, request->command)) break;
                    if (const ReplyDropHook drop = g_reply_drop_hook.load(); drop && drop(request->command)) break;
                    if (const RequestStopHook stop = g_request_stop_hook.load()) {
                        if (!send_reply_in_two(stream, reply, request->command, stop)) break;
                        continue;
                    }
                }
            }
        }
        if (!send_reply(stream, reply)) break;
    }
    host.requests->session_ended(who, host.now());
    write_access_log(db, "signed_out", std::nullopt, signed_in.display_name, std::nullopt, address, end_detail);
}

}  // namespace qv::net
