// Values by id on both sides of the direct bound, negative ids and ids far
// beyond it: each id keeps its own value, clearing one leaves the rest, and
// the ids come back in ascending order with their values changeable in place.
#include "util/id_slots.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

TEST(IdSlots, EveryIdKeepsItsValueAndTheyComeBackInIdOrder) {
    qv::util::IdSlots slots(8);
    const std::vector<std::int64_t> ids = {5, -3, 7, 8, 0, 9'000'000'000, -40, 1};
    for (std::size_t k = 0; k < ids.size(); ++k) slots.set(ids[k], static_cast<std::int32_t>(k + 1));
    EXPECT_EQ(slots.size(), ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(slots.get(ids[k]), static_cast<std::int32_t>(k + 1));
    for (std::int64_t none : {2, 6, 9, -1, 100}) EXPECT_EQ(slots.get(none), 0) << none;

    slots.set(7, 0);
    slots.set(-3, 0);
    slots.set(3, 0);  // never set: nothing changes
    EXPECT_EQ(slots.size(), ids.size() - 2);
    EXPECT_EQ(slots.get(7), 0);
    EXPECT_EQ(slots.get(-3), 0);
    EXPECT_EQ(slots.get(8), 4);

    std::vector<std::pair<std::int64_t, std::int32_t>> seen;
    slots.each_in_order([&](std::int64_t id, std::int32_t& value) {
        seen.emplace_back(id, value);
        value = static_cast<std::int32_t>(100 + seen.size());
    });
    const std::vector<std::pair<std::int64_t, std::int32_t>> want = {
        {-40, 7}, {0, 5}, {1, 8}, {5, 1}, {8, 4}, {9'000'000'000, 6}};
    EXPECT_EQ(seen, want);
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_EQ(slots.get(want[k].first), static_cast<std::int32_t>(101 + k)) << want[k].first;
}

}  // namespace
