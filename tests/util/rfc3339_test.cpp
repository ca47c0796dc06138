/*
 * Checks RFC 3339 text in both directions: instants written in local time or at a fixed offset,
 * and text read back into an instant and its offset. Local time depends on the process-wide TZ
 * variable, so a scope object sets it for each case and restores it afterwards. Most cases share
 * one instant, kJan5, seen from different zones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "util/dates.hpp"

using namespace qv;

namespace {

// Sets TZ for the scope of a test and puts it back.
class ZoneScope {
public:
    // The old value is copied because setenv may invalidate the pointer getenv returned. tzset
    // makes the C library take up the change.
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, in which case the destructor removes the variable instead
    // of setting it to an empty string.
    std::optional<std::string> saved_;
};

dates::Instant at(std::int64_t seconds, std::int64_t nanos) {
    return dates::Instant(std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanos));
}

// 2026-01-05T19:03:07Z
constexpr std::int64_t kJan5 = 1767639787;

}  // namespace

// The fraction has 0, 3, 6 or 9 digits, the shortest that loses nothing: 100'000'000 ns is ".100"
// and 1 ns is ".000000001". In Kolkata 19:03 plus 5:30 passes midnight, so the date moves to
// January 6.
TEST(Rfc3339, LocalTimeWithOffsetAndTheFewestExactFractionDigits) {
    struct Case {
        const char* zone;
        std::int64_t nanos;
        const char* text;
    } cases[] = {
        {"America/New_York", 0, "2026-01-05T14:03:07-05:00"},
        {"America/New_York", 250'000'000, "2026-01-05T14:03:07.250-05:00"},
        {"America/New_York", 123'456'000, "2026-01-05T14:03:07.123456-05:00"},
        {"America/New_York", 1, "2026-01-05T14:03:07.000000001-05:00"},
        {"Asia/Kolkata", 0, "2026-01-06T00:33:07+05:30"},
        {"UTC", 0, "2026-01-05T19:03:07+00:00"},
        {"Europe/Berlin", 100'000'000, "2026-01-05T20:03:07.100+01:00"},
    };
    for (const auto& c : cases) {
        ZoneScope zone(c.zone);
        const auto t = at(kJan5, c.nanos);
        EXPECT_EQ(dates::local_time_rfc3339(t), c.text) << c.zone << " " << c.nanos;
        const auto back = dates::parse_rfc3339(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->instant, t) << c.text;
    }
}

TEST(Rfc3339, InstantsBeforeTheEpochAndAtAFixedOffset) {
    // -1 s plus 0.5 s is half a second before the epoch. Seconds must round down, to 23:59:59, for
    // the fraction to stay positive.
    EXPECT_EQ(dates::rfc3339_at_offset(at(-1, 500'000'000), 0), "1969-12-31T23:59:59.500+00:00");
    EXPECT_EQ(dates::rfc3339_at_offset(at(kJan5 + 7 * 86400, 0), -5 * 3600), "2026-01-12T14:03:07-05:00");
}

TEST(Rfc3339, ReaderTakesOffsetsAndRefusesEverythingElse) {
    const auto z = dates::parse_rfc3339("2026-01-05T19:03:07Z");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->instant, at(kJan5, 0));
    EXPECT_EQ(z->offset_seconds, 0);
    const auto ny = dates::parse_rfc3339("2026-01-05T14:03:07-05:00");
    ASSERT_TRUE(ny);
    EXPECT_EQ(ny->instant, at(kJan5, 0));
    EXPECT_EQ(ny->offset_seconds, -18000);
    // Ten fraction digits are accepted, and the tenth, beyond a nanosecond, is dropped.
    EXPECT_EQ(dates::parse_rfc3339("2026-01-05T14:03:07.1234567891-05:00")->instant, at(kJan5, 123'456'789));

    // Refused here are a missing offset, a blank for the T, a day the month lacks, hour 24, second
    // 60, a point without digits, an offset without its colon, a trailing blank and an offset of
    // 24 hours.
    for (const char* bad : {"", "2026-01-05T14:03:07", "2026-01-05 14:03:07Z", "2026-02-30T00:00:00Z",
                            "2026-01-05T24:00:00Z", "2026-01-05T14:03:60Z", "2026-01-05T14:03:07.-05:00",
                            "2026-01-05T14:03:07+0500", "2026-01-05T14:03:07+05:00 ", "not a time",
                            "2026-01-05T14:03:07+24:00"}) {
        EXPECT_FALSE(dates::parse_rfc3339(bad)) << bad;
    }
}
