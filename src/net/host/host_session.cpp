/*
 * Takes one connection through handshake, greeting and either pairing or sign-in, then hands a
 * signed-in user to the request loop. A pairing turns the code shown by the host into a device
 * token; a later sign-in presents that token together with a login and password. Both paths write
 * their access-log row before they answer the peer. The session's own objects are tied to scope:
 * leaving host_session by any return unlists the stream and then destroys it.
 */
#include "net/host/host_session.hpp"

#include <atomic>
#include <variant>

#include "app_error.hpp"
#include "boundary/messages.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "net/pairing_proof.hpp"
#include "net/tls_stream.hpp"
#include "services/auth/password_hash.hpp"
#include "util/sha256.hpp"
#include "util/unicode_space.hpp"

namespace qv::net {

// sign_in passes this through the same check_password call as a stored hash. Its cost parameters
// need to match those of the stored hashes, or an unknown login would take a different time to
// refuse than a wrong password.
const char* const kDummyPasswordHash =
    "$argon2id$v=19$m=19456,t=2,p=1$EBHaByAQi5tJNSURh1wfBA$R5uLSHxTbOrDjFJZZthkk4ZT9/5NTfFsjSs29GK+SJY";

namespace {

constexpr std::string_view kUnreadableGreeting = "That was not a greeting this host can read.";
constexpr std::string_view kNotPairing = "The host is not pairing right now.";
constexpr std::string_view kPairingExpired = "That pairing code has expired. Start pairing again on the host.";
constexpr std::string_view kPairingRefused = "Pairing was refused. Check the code on the host screen and try again.";
constexpr std::string_view kDeviceNotPaired = "This machine is not paired with the host. Pair it first.";
// Given for an unknown login and for a wrong password alike, so the reply does not tell which
// logins exist.
constexpr std::string_view kNameMismatch = "That name and password don't match.";

using OptText = std::optional<std::string>;

// Keeps the stream in the host's session list for the session's length.
struct ListedSession {
    ListedSession(HostShared& h, TlsStream& s, std::uint64_t ticket)
        : host(h), stream(s), listed(h.enter_session(&s, ticket)) {}
    // In host_session this object is declared after the stream, so it is destroyed first: the
    // stream leaves the list while it still exists, and a stop does not reach a dead pointer.
    ~ListedSession() {
        if (listed) host.leave_session(&stream);
    }
    HostShared& host;
    TlsStream& stream;
    bool listed;
};

// Decides everything under the window's mutex, so two devices with the same code cannot both be
// paired, and answers only after releasing it, so a slow peer does not hold up the window. An
// empty refusal at the end means success.
void pair_device(HostShared& host, TlsStream& stream, const boundary::PairGreeting& pair, const std::string& address) {
    std::string refusal;
    std::string token;
    {
        std::lock_guard window_lock(host.pairing->mutex);
        auto& window = host.pairing->window;
        if (!window) {
            refusal = kNotPairing;
        } else if (host.now() > window->expires_at) {
            window.reset();
            refusal = kPairingExpired;
        } else {
            // The attempt is counted before the proof is compared. Starting from 3, wrong proofs
            // leave 2, then 1, then 0; the third closes the window, and a fourth try is told that
            // the host is not pairing.
            --window->attempts_left;
            // The expected proof takes in this host's certificate as well as the code, so knowing
            // the code alone does not settle the match.
            const std::string expected = compute_pairing_proof(window->normalized_code, host.cert_der);
            if (expected != pair.proof) {
                if (window->attempts_left == 0) window.reset();
                refusal = kPairingRefused;
            } else {
                // Closed before the token and the row are made, so a failure in either still uses
                // the window up and pairing has to be started again.
                window.reset();  // one pairing per window
                token = new_device_token();
                std::string name(util::trim_unicode_space(pair.device_name));
                if (name.empty()) name = "Unnamed device";
                if (token.empty()) {
                    refusal = "could not record the device: the random source failed";
                } else {
                    auto g = db::lock_connection(*host.db);
                    // Only the token's hash is stored. sign_in hashes the token it is given and
                    // looks for that value, so the plain token exists here just long enough to be
                    // sent.
                    auto r = g->execute("INSERT INTO paired_devices (device_name, token_hash) VALUES (?1, ?2)", name,
                                        util::sha256_hex(token));
                    if (!r) refusal = "could not record the device: " + r.error().message;
                }
            }
        }
    }
    if (refusal.empty()) {
        write_access_log(*host.db, "paired", std::nullopt, std::nullopt, pair.device_name, address, std::nullopt);
        (void)boundary::write_frame(stream, boundary::write_host_greeting(boundary::PairedGreeting{token}));
    } else {
        write_access_log(*host.db, "pairing_refused", std::nullopt, std::nullopt, pair.device_name, address, refusal);
        (void)boundary::send_refusal(stream, refusal);
    }
}

struct DeviceRow {
    std::int64_t id = 0;
    std::string name;
};

struct UserRow {
    std::int64_t id = 0;
    std::string display_name;
    std::string password_hash;
    bool is_admin = false;
    bool is_active = false;
};

// The grants of a non-administrator, as area sets.
DbResult<std::pair<boundary::AreaSet, boundary::AreaSet>> read_grant_sets(db::Connection& c, std::int64_t user_id) {
    struct GrantRow {
        std::string area;
        bool can_read = false;
        bool can_write = false;
    };
    auto rows = c.query_all(
        "SELECT area, can_read, can_write FROM user_grants WHERE user_id = ?1",
        [](db::Stmt& st) { return GrantRow{st.get_text(0), st.get_int64(1) != 0, st.get_int64(2) != 0}; }, user_id);
    // An error is passed on rather than turned into empty sets, so callers can tell a failed read
    // from a user without grants.
    if (!rows) return std::unexpected(rows.error());
    boundary::AreaSet read = boundary::kNoAreas, write = boundary::kNoAreas;
    for (const auto& g : *rows) {
        const auto area = boundary::area_from_name(g.area);
        if (!area) continue;
        // A row with can_read 0 and can_write 1 adds its area to both sets; 1 and 0 adds it to the
        // read set only; 0 and 0 adds nothing.
        if (g.can_write) {
            read |= boundary::area_bit(*area);
            write |= boundary::area_bit(*area);
        } else if (g.can_read) {
            read |= boundary::area_bit(*area);
        }
    }
    return std::pair{read, write};
}

// The sign-in; the actor on success, else the refusal text (already logged).
std::optional<boundary::SessionActor> sign_in(HostShared& host, TlsStream& stream,
                                               const boundary::HelloGreeting& hello, const std::string& address,
                                               DeviceRow& device) {
    db::Database& db = *host.db;
    // Logs first and sends second, so the row is attempted even if the peer has already gone. It
    // returns the empty result, which lets each refusal be a single return statement.
    auto refuse = [&](std::string message) -> std::optional<boundary::SessionActor> {
        write_access_log(db, "sign_in_refused", hello.login, std::nullopt, std::nullopt, address, message);
        (void)boundary::send_refusal(stream, message);
        return std::nullopt;
    };

    {
        auto g = db::lock_connection(db);
        // Revoked devices are left out by the query itself, so a revoked token is refused exactly
        // like an unknown one.
        auto row = g->query_optional("SELECT id, device_name FROM paired_devices WHERE token_hash = ?1 AND revoked = 0",
                                     [](db::Stmt& st) { return DeviceRow{st.get_int64(0), st.get_text(1)}; },
                                     util::sha256_hex(hello.device_token));
        if (!row || !*row) return refuse(std::string(kDeviceNotPaired));
        device = **row;
    }

    // The same key serves the check, the failure and the success below; they have to agree, or
    // failures would be counted under one entry and looked up under another.
    const std::string key = login_key(hello.login);
    // Asked before any password work, so a throttled attempt costs no Argon2id run. The refusal
    // returns here and is not itself recorded as a further failure.
    if (auto wait = host.throttle->check(key, address, host.now()))
        return refuse("Too many attempts. Try again in " + std::to_string(*wait) + " seconds.");

    std::optional<UserRow> user;
    {
        auto g = db::lock_connection(db);
        auto row = g->query_optional(
            "SELECT id, display_name, password_hash, is_admin, is_active FROM users WHERE LOWER(login) = LOWER(?1)",
            [](db::Stmt& st) {
                return UserRow{st.get_int64(0), st.get_text(1), st.get_text(2), st.get_int64(3) != 0,
                               st.get_int64(4) != 0};
            },
            std::string(util::trim_unicode_space(hello.login)));
        // A failed query leaves user empty, just as an unknown login does, and takes the same path
        // below.
        if (row && *row) user = std::move(**row);
    }

    std::optional<std::string> failure;
    boundary::SessionActor actor;
    if (!user) {
        (void)auth::check_password(hello.password, kDummyPasswordHash);  // same cost as a known login
        failure = std::string(kNameMismatch);
    } else {
        const auto check = auth::check_password(hello.password, user->password_hash);
        // An error from the check counts as not verified; only an explicit match goes on.
        const bool verified = check && *check == auth::PasswordCheck::Match;
        if (!verified) {
            failure = std::string(kNameMismatch);
        } else if (!user->is_active) {
            // The right password: the person is told what the request loop
            // tells a user turned off mid-session, and who can undo it. Not a
            // guess, so no failure is counted against the login.
            return refuse(std::string(kUserTurnedOffText));
        } else {
            actor.user_id = user->id;
            actor.display_name = user->display_name;
            actor.is_admin = user->is_admin;
            if (user->is_admin) {
                actor.read_areas = actor.write_areas = boundary::kAllAreas;
            } else {
                auto g = db::lock_connection(db);
                auto sets = read_grant_sets(g.conn(), user->id);
                // Without this failure a user whose grants could not be read would be welcomed
                // with no rights at all.
                if (!sets) failure = format_app_error(AppError::from_sqlite(sets.error()));
                else std::tie(actor.read_areas, actor.write_areas) = *sets;
            }
        }
    }
    // Failures set above are counted against the login and address. The unpaired device, the
    // throttle wait and the turned-off user have already returned and are not.
    if (failure) {
        host.throttle->record_failure(key, address, host.now());
        return refuse(*failure);
    }
    host.throttle->record_success(key, address);
    {
        // Updating the last-seen time is a courtesy: its result is dropped, and a failure does not
        // stop the sign-in.
        auto g = db::lock_connection(db);
        (void)g->execute("UPDATE paired_devices SET last_seen_at = datetime('now') WHERE id = ?1", device.id);
    }
    // Written before the welcome goes out, so a peer that vanishes at this point still leaves a
    // sign-in row.
    write_access_log(db, "signed_in", hello.login, actor.display_name, device.name, address, std::nullopt);
    // write_frame gives a true value on failure, so this branch is the failed send.
    if (boundary::write_frame(stream, boundary::write_host_greeting(boundary::WelcomeGreeting{actor.display_name})))
        return std::nullopt;  // the welcome could not be sent: the session ends without a sign-out row
    return actor;
}

// Atomic because it may be set on one thread while session threads read it.
std::atomic<HandshakeWorkHook> g_handshake_work_hook{nullptr};

// Tells the connection's slot when the host waits for a not-yet-greeted peer
// and when it works, so that only the peer's share of the time counts
// against its grace.
class SlotWaits final : public PeerWaitWatch {
public:
    // Holds plain references, so the host and the slot must outlive this object; in host_session
    // both belong to ctx, which lasts longer than the locals.
    SlotWaits(HostShared& host, ConnectionSlot& slot) : host_(host), slot_(slot) {}
    void waiting(bool advanced) override { (void)slot_.waiting_for_peer(host_.now(), advanced); }
    // The slot is told before the hook runs, so a pause made in the hook falls into the host's
    // share of the time and not the peer's.
    void woke() override {
        (void)slot_.peer_acted(host_.now());
        if (const HandshakeWorkHook hook = g_handshake_work_hook.load()) hook();
    }

private:
    HostShared& host_;
    ConnectionSlot& slot_;
};

}  // namespace

// Every write also purges, so the log is trimmed without a separate job: a row 181 days old goes
// with the next write, one of 179 days stays. One lock covers both statements.
void write_access_log(db::Database& db, std::string_view event, const OptText& login, const OptText& display_name,
                      const OptText& device_name, const OptText& address, const OptText& detail) {
    auto g = db::lock_connection(db);
    (void)g->execute(
        "INSERT INTO access_log (event, login, display_name, device_name, address, detail) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        event, login, display_name, device_name, address, detail);
    (void)g->execute("DELETE FROM access_log WHERE at < datetime('now', ?1)", "-180 days");
}

std::optional<boundary::SessionActor> current_actor(db::Database& db, std::int64_t user_id,
                                                    const std::string& display_name) {
    // Held to the end, so the flags and the grants are read without another user of this locked
    // connection coming between them.
    auto g = db::lock_connection(db);
    struct Flags {
        bool is_admin = false;
        bool is_active = false;
    };
    auto flags = g->query_optional("SELECT is_admin, is_active FROM users WHERE id = ?1",
                                   [](db::Stmt& st) { return Flags{st.get_int64(0) != 0, st.get_int64(1) != 0}; },
                                   user_id);
    if (!flags || !*flags || !(*flags)->is_active) return std::nullopt;
    boundary::SessionActor actor;
    actor.user_id = user_id;
    // The name is the caller's and is not read again; only the rights are refreshed.
    actor.display_name = display_name;
    actor.is_admin = (*flags)->is_admin;
    if (actor.is_admin) {
        actor.read_areas = actor.write_areas = boundary::kAllAreas;
        return actor;
    }
    auto sets = read_grant_sets(g.conn(), user_id);
    // No actor, rather than one with empty sets, so a failed read is not mistaken for a user who
    // has no grants.
    if (!sets) return std::nullopt;
    std::tie(actor.read_areas, actor.write_areas) = *sets;
    return actor;
}

void set_handshake_work_hook_for_tests(HandshakeWorkHook hook) { g_handshake_work_hook = hook; }

// ctx is taken by value, so its shared_ptr keeps the host alive and its slot stays taken until
// after the locals here are destroyed.
void host_session(SessionContext ctx) {
    HostShared& host = *ctx.host;
    prepare_stream_socket(ctx.fd);
    TlsStream stream(ctx.fd, host.tls);  // owns the socket from here on
    if (!stream.usable()) return;
    // Listed before the handshake, so a stop can also interrupt a peer that is still negotiating.
    // A session without a slot is listed under ticket 0.
    const ListedSession listed(host, stream, ctx.slot ? ctx.slot->ticket() : 0);
    if (!listed.listed) return;  // hosting is stopping
    // Evicted by a newer connection before it was listed (once listed, the
    // eviction interrupts the socket instead).
    if (ctx.slot && ctx.slot->evicted()) return;

    stream.set_read_timeout(host.timings.io_timeout);
    stream.set_write_timeout(host.timings.io_timeout);
    // The deadline bounds the whole phase while the timeouts bound single reads and writes: with
    // the defaults a silent peer is ended by the 5 second deadline, well before the 15 second read
    // timeout. It is measured on TlsClock, not on host.now.
    stream.set_deadline(TlsClock::now() + host.timings.greeting_deadline);
    // The grace runs only while the host waits for the peer (from its first
    // wait on, not from the admission): the time this thread took to start
    // and the host's own handshake work are the host's, not the peer's.
    std::optional<SlotWaits> waits;
    // The stream keeps a pointer to the object inside waits, which is why waits is declared at
    // function scope and not inside this if.
    if (ctx.slot) stream.watch_peer_waits(&waits.emplace(host, *ctx.slot));
    std::string error;
    if (!stream.accept_handshake(error)) return;
    std::string body;
    // A true value means that no greeting was read, for instance because the connection broke or
    // the deadline passed.
    if (boundary::read_frame(stream, body, host.timings.greeting_frame_limit)) return;
    stream.set_deadline(std::nullopt);  // the bound covers the handshake and the greeting only
    // Taken off before the slot is marked as greeted, so later waits for requests are not reported
    // to it as waits for a greeting.
    stream.watch_peer_waits(nullptr);
    if (ctx.slot && !ctx.slot->greeted()) return;  // evicted as the greeting came
    auto hello = json::read_text_unique_keys<boundary::ClientHello>(body);
    if (!hello) {
        (void)boundary::send_refusal(stream, kUnreadableGreeting);
        return;
    }
    if (const auto* pair = std::get_if<boundary::PairGreeting>(&*hello)) {
        pair_device(host, stream, *pair, ctx.address);
        return;
    }
    DeviceRow device;
    // std::get throws for anything but a HelloGreeting, so a new kind of greeting needs its own
    // branch before this line.
    auto actor = sign_in(host, stream, std::get<boundary::HelloGreeting>(*hello), ctx.address, device);
    if (!actor) return;
    if (ctx.slot) ctx.slot->signed_in();  // out of the unsigned pool: never evicted
    // The stream is still listed while this runs, which is how a stop or a drain reaches a
    // signed-in session.
    serve_signed_in(host, stream, *actor, device.id, ctx.address);
}

}  // namespace qv::net
