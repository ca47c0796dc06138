#include "net/host/request_memory.hpp"

namespace qv::net {

void RequestMemory::forget_expired(Clock::time_point now) {
    for (auto it = kept_.begin(); it != kept_.end();) {
        const Kept& k = it->second;
        if (k.sessions <= 0 && k.ended_at && now - *k.ended_at > kRememberAfterEnd) it = kept_.erase(it);
        else ++it;
    }
}

RequestMemory::Recalled RequestMemory::recall(const SignIn& who, std::uint64_t id, const std::string& fingerprint,
                                              Clock::time_point now) {
    std::lock_guard lock(mutex_);
    forget_expired(now);
    auto it = kept_.find(who);
    if (it == kept_.end()) return {};
    for (const Answer& a : it->second.answers) {
        if (a.id != id) continue;
        if (a.fingerprint != fingerprint) return {Seen::Different, {}};
        return {Seen::Same, a.reply_text};
    }
    return {};
}

void RequestMemory::remember(const SignIn& who, std::uint64_t id, std::string fingerprint, std::string reply_text,
                             bool saved) {
    std::lock_guard lock(mutex_);
    Kept& k = kept_[who];
    k.answers.push_back(Answer{id, std::move(fingerprint), std::move(reply_text), saved});
    while (k.answers.size() > kKeptPerSignIn) k.answers.pop_front();
}

void RequestMemory::session_began(const SignIn& who, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    forget_expired(now);
    Kept& k = kept_[who];
    ++k.sessions;
    k.ended_at.reset();
}

void RequestMemory::session_ended(const SignIn& who, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    Kept& k = kept_[who];
    if (k.sessions > 0) --k.sessions;
    if (k.sessions == 0) k.ended_at = now;
}

std::vector<std::pair<std::uint64_t, std::string>> RequestMemory::outcomes(const SignIn& who,
                                                                           const std::vector<std::uint64_t>& ids,
                                                                           Clock::time_point now) {
    std::lock_guard lock(mutex_);
    forget_expired(now);
    std::vector<std::pair<std::uint64_t, std::string>> out;
    const auto it = kept_.find(who);
    for (const std::uint64_t id : ids) {
        std::string outcome = "unknown";
        if (it != kept_.end()) {
            for (const Answer& a : it->second.answers) {
                if (a.id == id) outcome = a.saved ? "saved" : "refused";
            }
        }
        out.emplace_back(id, std::move(outcome));
    }
    return out;
}

}  // namespace qv::net
