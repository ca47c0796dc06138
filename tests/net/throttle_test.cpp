#include <gtest/gtest.h>

#include "net/throttle.hpp"

namespace qv::net {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(SignInThrottle, WaitsDoubleFromTheThresholdUpToTheCap) {
    struct ThrottleWaitCase {
        std::uint32_t failures;
        std::int64_t login_wait;    // 0: none
        std::int64_t address_wait;  // 0: none
    };
    const ThrottleWaitCase cases[] = {{1, 0, 0},     {2, 0, 0},     {3, 1, 0},     {4, 2, 0},      {5, 4, 0},
                              {6, 8, 1},     {7, 16, 2},    {11, 256, 32}, {12, 300, 64},  {13, 300, 128},
                              {15, 300, 512}, {16, 300, 900}, {40, 300, 900}};
    for (const auto& c : cases) {
        auto login = throttle_wait(c.failures, SignInThrottle::kLoginThreshold, SignInThrottle::kLoginCap);
        auto address = throttle_wait(c.failures, SignInThrottle::kAddressThreshold, SignInThrottle::kAddressCap);
        EXPECT_EQ(login ? login->count() : 0, c.login_wait) << c.failures << " failures of a login";
        EXPECT_EQ(address ? address->count() : 0, c.address_wait) << c.failures << " failures of an address";
    }
}

TEST(SignInThrottle, ThirdFailureBlocksAndTheRestIsReportedInWholeSeconds) {
    SignInThrottle t;
    const auto t0 = ThrottleClock::time_point{} + seconds(1000);
    const std::string ann = login_key("ann");
    t.record_failure(ann, "10.0.0.5", t0);
    t.record_failure(ann, "10.0.0.5", t0);
    EXPECT_FALSE(t.check(ann, "10.0.0.5", t0));
    t.record_failure(ann, "10.0.0.5", t0);
    EXPECT_EQ(t.check(ann, "10.0.0.5", t0 + milliseconds(600)), 1);  // 0.4 s left -> 1
    EXPECT_FALSE(t.check(ann, "10.0.0.5", t0 + seconds(1)));

    // A refused check counts nothing: the 4th failure waits 2 s, not more.
    for (int i = 0; i < 5; ++i) (void)t.check(ann, "10.0.0.5", t0);
    t.record_failure(ann, "10.0.0.5", t0 + seconds(2));
    EXPECT_EQ(t.check(ann, "10.0.0.5", t0 + seconds(2) + milliseconds(100)), 1);  // 1.9 s left
    t.record_failure(ann, "10.0.0.5", t0 + seconds(10));                         // 5th: 4 s
    EXPECT_EQ(t.check(ann, "10.0.0.9", t0 + seconds(11) + milliseconds(100)), 2);  // 2.9 s -> 2
    // " ANN " shares ann's entry.
    EXPECT_EQ(login_key(" ANN "), ann);
    EXPECT_EQ(login_key("\u00a0Zoë\u3000"), "zoë");
    EXPECT_TRUE(t.check(login_key(" ANN "), "192.168.1.1", t0 + seconds(11)));
}

TEST(SignInThrottle, BothBlockedReportsTheLaterEndAndSuccessForgetsBothEntries) {
    SignInThrottle t;
    const auto t0 = ThrottleClock::time_point{} + seconds(50);
    // Address X: 8 failures spread over three logins -> 4 s. Login "a": 3 -> 1 s.
    for (int i = 0; i < 3; ++i) t.record_failure("a", "X", t0);
    for (int i = 0; i < 3; ++i) t.record_failure("b", "X", t0);
    for (int i = 0; i < 2; ++i) t.record_failure("c", "X", t0);
    EXPECT_EQ(t.check("a", "X", t0), 4);
    EXPECT_EQ(t.check("a", "Y", t0), 1);
    EXPECT_EQ(t.check("z", "X", t0), 4);

    t.record_success("a", "X");
    EXPECT_FALSE(t.check("a", "X", t0));
    EXPECT_FALSE(t.check("c", "X", t0));
    EXPECT_EQ(t.check("b", "Y", t0), 1);  // b's own entry stays
}

}  // namespace
}  // namespace qv::net
