/*
 * Counts failed sign-ins under the login and under the peer address, and turns each count into a
 * wait. A caller asks check first and then reports the outcome with record_failure or
 * record_success, using the same key throughout. One mutex guards both maps.
 */
#include "net/throttle.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::net {

std::string login_key(std::string_view login) { return util::to_lower_utf8(util::trim_unicode_space(login)); }

std::optional<std::chrono::seconds> throttle_wait(std::uint32_t failures, std::uint32_t threshold,
                                                  std::chrono::seconds cap) {
    if (failures < threshold) return std::nullopt;
    // The return above keeps the subtraction from wrapping. With threshold 3 and cap 300 s,
    // failure 3 waits 1 s, failure 5 waits 4 s, and failure 12 gets 512 s cut to 300.
    const std::uint32_t exponent = std::min<std::uint32_t>(failures - threshold, 10);
    return std::min(cap, std::chrono::seconds(std::int64_t{1} << exponent));
}

std::optional<std::int64_t> SignInThrottle::check(const std::string& key, const std::string& address,
                                                  ThrottleClock::time_point now) const {
    std::lock_guard lock(mutex_);
    std::optional<ThrottleClock::time_point> until;
    auto consider = [&](const std::unordered_map<std::string, Entry>& map, const std::string& k) {
        auto it = map.find(k);
        // A block that ends exactly at `now` is over.
        if (it == map.end() || !(it->second.blocked_until > now)) return;
        if (!until || it->second.blocked_until > *until) until = it->second.blocked_until;
    };
    consider(by_login_, key);
    consider(by_address_, address);
    if (!until) return std::nullopt;
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(*until - now).count();
    // The cast drops fractions, so 0.4 s left would read as 0.
    return std::max<std::int64_t>(whole, 1);
}

void SignInThrottle::record_failure(const std::string& key, const std::string& address,
                                    ThrottleClock::time_point now) {
    std::lock_guard lock(mutex_);
    auto bump = [now](std::unordered_map<std::string, Entry>& map, const std::string& k, std::uint32_t threshold,
                      std::chrono::seconds cap) {
        // An existing entry keeps its count; a new one starts with a block that is already over.
        auto [it, made] = map.try_emplace(k, Entry{0, now});
        Entry& e = it->second;
        // Stops at the maximum, since wrapping to 0 would lift the wait.
        if (e.failures < UINT32_MAX) ++e.failures;
        if (auto wait = throttle_wait(e.failures, threshold, cap)) e.blocked_until = now + *wait;
    };
    bump(by_login_, key, kLoginThreshold, kLoginCap);
    bump(by_address_, address, kAddressThreshold, kAddressCap);
}

void SignInThrottle::record_success(const std::string& key, const std::string& address) {
    std::lock_guard lock(mutex_);
    by_login_.erase(key);
    by_address_.erase(address);
}

}  // namespace qv::net
