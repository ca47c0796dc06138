#include <array>
#include <cstddef>

#include "db/schema/steps_081_155_parts.hpp"

namespace qv::db {

namespace {

constexpr std::size_t kFirst = 81;
constexpr std::size_t kLast = 155;

// The four parts joined once, in order. Copies of Step are cheap: each holds
// a view of a string literal and a function pointer.
std::array<Step, kLast - kFirst + 1> join_parts() {
    std::array<Step, kLast - kFirst + 1> all{};
    std::size_t i = 0;
    for (auto part : {steps_081_099(), steps_100_119(), steps_120_138(), steps_139_155()}) {
        for (const Step& s : part) {
            if (i < all.size()) all[i] = s;
            ++i;
        }
    }
    return all;
}

}  // namespace

std::span<const Step> steps_081_155() {
    static const auto all = join_parts();
    return all;
}

}  // namespace qv::db
