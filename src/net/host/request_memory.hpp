// The host's memory of the write requests it answered, per sign-in (a paired
// device and a user): a request whose answer was lost on the wire is sent
// again by the client with the same id, and must not be carried out twice.
// The answer to each request that may change the books is kept with a
// fingerprint of the request (its command and arguments) while the sign-in's
// session runs and for a while after it ended (kRememberAfterEnd), so that a
// client that lost the connection can sign in again and ask what became of
// the requests it had sent.
//
// Kept in the company file too (keep_in: the side table
// qv_side_request_outcomes, db/side_tables.hpp), so a host that was stopped
// or restarted still knows them: at its start it takes up the answers of the
// sign-ins whose last one came less than kRememberAfterEnd ago (a host that
// stopped ended their sessions then). What is forgotten in memory is deleted
// there, and no more than kKeptPerSignIn answers per sign-in are kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/db_error.hpp"

namespace qv::db {
class Connection;
class Database;
}

namespace qv::net {

class RequestMemory {
public:
    using Clock = std::chrono::steady_clock;
    using WallClock = std::chrono::system_clock;
    // Answers kept per sign-in, oldest forgotten first.
    static constexpr std::size_t kKeptPerSignIn = 256;
    // How long answers are kept after the sign-in's last session ended.
    static constexpr std::chrono::minutes kRememberAfterEnd{15};

    struct SignIn {
        std::int64_t device_id = 0;
        std::int64_t user_id = 0;
        auto operator<=>(const SignIn&) const = default;
    };

    // New: never answered (now marked as being carried out, until remember);
    // Same: the same request, answered (resend reply_text); Different: that id
    // is another request's; Running: the same request, still being carried
    // out by an earlier session of the sign-in; SavedUnanswered: the same
    // request, saved by a host that stopped before it kept its answer (so it
    // is not carried out again, and its answer is not known).
    enum class Seen { New, Same, Different, Running, SavedUnanswered };
    struct Recalled {
        Seen seen = Seen::New;
        std::string reply_text;  // Same: the reply sent the first time
    };

    // Keeps the answers in `db` from now on, and takes up those kept there by
    // an earlier run of the host (`now` and `wall_now` are the same moment on
    // the two clocks). Rows that have expired are deleted.
    void keep_in(std::shared_ptr<db::Database> db, Clock::time_point now, WallClock::time_point wall_now);

    // What is kept for request `id` of `who` (see Seen). Forgets what has
    // expired by `now`.
    Recalled recall(const SignIn& who, std::uint64_t id, const std::string& fingerprint, Clock::time_point now);
    // Keeps the reply sent for request `id` (marked New by recall); `saved`:
    // the request succeeded. Written to the company file when keep_in was called.
    void remember(const SignIn& who, std::uint64_t id, std::string fingerprint, std::string reply_text, bool saved,
                  WallClock::time_point wall_now = WallClock::now());

    // Writes, on `c` inside the transaction that saves request `id` (marked
    // New by recall), its record as saved with no answer yet: kept together
    // with the save, so a host stopped before remember still knows the
    // request was saved (a later start recalls it as SavedUnanswered, and
    // outcomes says "saved"); remember then puts the answer in its place.
    // Does nothing before keep_in.
    DbResult<void> note_saved(db::Connection& c, const SignIn& who, std::uint64_t id, const std::string& fingerprint,
                              WallClock::time_point wall_now = WallClock::now());

    // The session of `who` began or ended (answers expire only after the last
    // one ends; a session beginning after they expired finds none).
    void session_began(const SignIn& who, Clock::time_point now);
    void session_ended(const SignIn& who, Clock::time_point now);

    // For each id: "saved", "refused", "running" (still being carried out) or
    // "unknown" (not received, or forgotten).
    std::vector<std::pair<std::uint64_t, std::string>> outcomes(const SignIn& who, const std::vector<std::uint64_t>& ids,
                                                                Clock::time_point now);

private:
    struct Answer {
        std::uint64_t id = 0;
        std::string fingerprint;
        std::string reply_text;
        bool saved = false;
        bool running = false;
        bool unanswered = false;  // saved by an earlier run of the host that kept no answer
    };
    struct Kept {
        std::deque<Answer> answers;
        int sessions = 0;
        std::optional<Clock::time_point> ended_at;
    };
    // Erases what has expired; the sign-ins erased, for forget_rows.
    std::vector<SignIn> forget_expired(Clock::time_point now);
    // Deletes the kept rows of `gone` (called without mutex_ held).
    void forget_rows(const std::vector<SignIn>& gone);

    std::mutex mutex_;
    std::map<SignIn, Kept> kept_;
    std::shared_ptr<db::Database> db_;  // set once by keep_in, before any session
};

}  // namespace qv::net
