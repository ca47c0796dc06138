// The host's memory of the write requests it answered, per sign-in (a paired
// device and a user): a request whose answer was lost on the wire is sent
// again by the client with the same id, and must not be carried out twice.
// The answer to each request that may change the books is kept with a
// fingerprint of the request (its command and arguments) while the sign-in's
// session runs and for a while after it ended (kRememberAfterEnd), so that a
// client that lost the connection can sign in again and ask what became of
// the requests it had sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::net {

class RequestMemory {
public:
    using Clock = std::chrono::steady_clock;
    // Answers kept per sign-in, oldest forgotten first.
    static constexpr std::size_t kKeptPerSignIn = 256;
    // How long answers are kept after the sign-in's last session ended.
    static constexpr std::chrono::minutes kRememberAfterEnd{15};

    struct SignIn {
        std::int64_t device_id = 0;
        std::int64_t user_id = 0;
        auto operator<=>(const SignIn&) const = default;
    };

    enum class Seen { New, Same, Different };
    struct Recalled {
        Seen seen = Seen::New;
        std::string reply_text;  // Same: the reply sent the first time
    };

    // What is kept for request `id` of `who`: New (never answered), Same (the
    // same request: resend reply_text), Different (that id answered another
    // request). Forgets what has expired by `now`.
    Recalled recall(const SignIn& who, std::uint64_t id, const std::string& fingerprint, Clock::time_point now);
    // Keeps the reply sent for request `id`; `saved`: the request succeeded.
    void remember(const SignIn& who, std::uint64_t id, std::string fingerprint, std::string reply_text, bool saved);

    // The session of `who` began or ended (answers expire only after the last
    // one ends; a session beginning after they expired finds none).
    void session_began(const SignIn& who, Clock::time_point now);
    void session_ended(const SignIn& who, Clock::time_point now);

    // For each id: "saved", "refused" or "unknown" (not received, or forgotten).
    std::vector<std::pair<std::uint64_t, std::string>> outcomes(const SignIn& who, const std::vector<std::uint64_t>& ids,
                                                                Clock::time_point now);

private:
    struct Answer {
        std::uint64_t id = 0;
        std::string fingerprint;
        std::string reply_text;
        bool saved = false;
    };
    struct Kept {
        std::deque<Answer> answers;
        int sessions = 0;
        std::optional<Clock::time_point> ended_at;
    };
    void forget_expired(Clock::time_point now);

    std::mutex mutex_;
    std::map<SignIn, Kept> kept_;
};

}  // namespace qv::net
