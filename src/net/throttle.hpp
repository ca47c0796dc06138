// The sign-in throttle of one hosting run: failed sign-ins counted per login
// and per peer address, with waits that double from the 3rd failure of a
// login (cap 300 s) and the 6th failure of an address (cap 900 s). A success
// forgets both entries; counts never decay. Kept in memory only.
//
// One mutex, held only for each operation's own length, never with another
// lock, never across a query or a password check. The clock is the caller's
// `now` (a monotonic instant), so tests step time themselves.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv::net {

using ThrottleClock = std::chrono::steady_clock;

// The login as sent, Unicode white space trimmed from both ends, then
// lower-cased code point by code point (util::to_lower_utf8).
std::string login_key(std::string_view login);

// The wait after `failures` failures from `threshold` on: 2^min(failures -
// threshold, 10) seconds, at most `cap`; none below the threshold.
std::optional<std::chrono::seconds> throttle_wait(std::uint32_t failures, std::uint32_t threshold,
                                                  std::chrono::seconds cap);

class SignInThrottle {
public:
    static constexpr std::uint32_t kLoginThreshold = 3;
    static constexpr std::chrono::seconds kLoginCap{300};
    static constexpr std::uint32_t kAddressThreshold = 6;
    static constexpr std::chrono::seconds kAddressCap{900};

    // None: the sign-in may go on. Else the whole seconds still to wait for
    // the later of the two blocks (0 raised to 1). Counts nothing.
    std::optional<std::int64_t> check(const std::string& key, const std::string& address,
                                      ThrottleClock::time_point now) const;
    void record_failure(const std::string& key, const std::string& address, ThrottleClock::time_point now);
    void record_success(const std::string& key, const std::string& address);

private:
    struct Entry {
        std::uint32_t failures = 0;
        ThrottleClock::time_point blocked_until;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> by_login_;
    std::unordered_map<std::string, Entry> by_address_;
};

}  // namespace qv::net
