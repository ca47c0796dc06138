// A small number kept for each table id (1 + a place in the owner's own
// vector, say), 0 meaning none. Table ids are mostly small and dense, so ids
// from 0 below a bound are found by indexing a vector (one memory read, where
// a node-based hash table takes three, each a cache miss on a large book);
// the vector grows, doubling, only as far as the largest id set and never
// beyond the bound, so it takes at most 4 bytes times the bound. Other ids
// (negative or beyond the bound) go to a hash table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv::util {

class IdSlots {
public:
    // Ids in [0, direct_ids) are indexed directly.
    explicit IdSlots(std::int64_t direct_ids) : direct_ids_(direct_ids) {}

    // The value of `id` (0: none).
    std::int32_t get(std::int64_t id) const {
        if (direct(id)) {
            const auto at = static_cast<std::size_t>(id);
            return at < slots_.size() ? slots_[at] : 0;
        }
        const auto it = far_.find(id);
        return it == far_.end() ? 0 : it->second;
    }

    // Sets the value of `id` (0 clears it).
    void set(std::int64_t id, std::int32_t value) {
        if (direct(id)) {
            const auto at = static_cast<std::size_t>(id);
            if (at >= slots_.size()) {
                if (value == 0) return;
                slots_.resize(std::clamp(slots_.size() * 2, at + 1, static_cast<std::size_t>(direct_ids_)), 0);
            }
            count_ += (slots_[at] == 0) - (value == 0);
            slots_[at] = value;
            return;
        }
        if (value == 0) {
            count_ -= far_.erase(id);
            return;
        }
        auto [it, added] = far_.try_emplace(id, value);
        if (added) ++count_;
        else it->second = value;
    }

    // How many ids have a value.
    std::size_t size() const { return count_; }

    // Calls f(id, value) for every id that has a value, in ascending id
    // order; f may change the value it is given (not to 0) but set no other.
    template <class F>
    void each_in_order(F&& f) {
        std::vector<std::pair<std::int64_t, std::int32_t*>> below, above;
        for (auto& [id, value] : far_) (id < 0 ? below : above).emplace_back(id, &value);
        auto by_id = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::sort(below.begin(), below.end(), by_id);
        std::sort(above.begin(), above.end(), by_id);
        for (auto& [id, value] : below) f(id, *value);
        for (std::size_t at = 0; at < slots_.size(); ++at)
            if (slots_[at] != 0) f(static_cast<std::int64_t>(at), slots_[at]);
        for (auto& [id, value] : above) f(id, *value);
    }

private:
    bool direct(std::int64_t id) const { return id >= 0 && id < direct_ids_; }

    std::int64_t direct_ids_;
    std::vector<std::int32_t> slots_;
    std::unordered_map<std::int64_t, std::int32_t> far_;
    std::size_t count_ = 0;
};

}  // namespace qv::util
