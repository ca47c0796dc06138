/*
 * Drives read_frame and write_frame over a byte stream held in memory and checks what arrives,
 * which error kind comes back and how much was asked for or sent. A frame here is a 4-byte length
 * prefix followed by that many body bytes. ByteStreamBuffer supplies the bytes, limits or breaks
 * reads and writes on demand, and records what was written, flushed and requested, so a test sets
 * the stream up, makes the call and then looks at the records.
 */
#include "boundary/frame.hpp"

#include <gtest/gtest.h>

#include "support/byte_stream_buffer.hpp"

namespace qv::boundary {
namespace {

using test::ByteStreamBuffer;
using test::frame_prefix;
using Kind = FrameError::Kind;

TEST(LanFrame, ReadsWhatTheStreamHolds) {
    struct Case {
        const char* name;
        std::string input;
        std::optional<Kind> error;  // none: the frame reads
        std::string body;
    };
    const std::string hello = R"({"hello":{}})";
    // The same early end gives two kinds: inside the prefix it is Closed, but once a body of 10 is
    // announced and only 3 bytes follow it is Io.
    const Case cases[] = {
        {"prefix 0 is an empty body", frame_prefix(0), std::nullopt, ""},
        {"a small body", frame_prefix(static_cast<std::uint32_t>(hello.size())) + hello, std::nullopt, hello},
        {"nothing at all", "", Kind::Closed, ""},
        {"2 of 4 prefix bytes then close", frame_prefix(5).substr(0, 2), Kind::Closed, ""},
        {"close inside a body", frame_prefix(10) + "abc", Kind::Io, ""},
        {"announces one byte over 8 MiB", frame_prefix(8'388'609) + "x", Kind::TooLarge, ""},
        {"announces 4 GiB", frame_prefix(0xFFFFFFFFu), Kind::TooLarge, ""},
    };
    for (const Case& c : cases) {
        ByteStreamBuffer s(c.input);
        s.max_read = 3;  // bytes trickle in
        // An empty frame must clear this old text, since the first case expects a body of "".
        std::string body = "stale";
        auto e = read_frame(s, body);
        if (!c.error) {
            EXPECT_FALSE(e) << c.name << ": " << frame_error_text(*e);
            EXPECT_EQ(body, c.body) << c.name;
        } else {
            ASSERT_TRUE(e) << c.name;
            EXPECT_EQ(e->kind, *c.error) << c.name;
        }
    }
}

TEST(LanFrame, LargestBodyIsWrittenAndReadBackAndOneMoreByteIsRefusedUnsent) {
    const std::string body(kMaxFrameBody, 'a');
    ByteStreamBuffer out;
    ASSERT_FALSE(write_frame(out, body));
    EXPECT_EQ(out.written.size(), body.size() + 4);
    EXPECT_EQ(out.written.substr(0, 4), frame_prefix(8'388'608));
    EXPECT_EQ(out.flushes, 1);

    ByteStreamBuffer in(out.written);
    std::string read;
    ASSERT_FALSE(read_frame(in, read));
    EXPECT_EQ(read, body);

    ByteStreamBuffer refused;
    // The length is judged before anything goes out, so a refused frame leaves no half-sent prefix
    // that would put the peer out of step.
    auto e = write_frame(refused, std::string(kMaxFrameBody + 1, 'a'));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, Kind::TooLarge);
    EXPECT_EQ(e->length, 8'388'609u);
    EXPECT_TRUE(refused.written.empty());
    EXPECT_EQ(refused.flushes, 0);
}

TEST(LanFrame, ReaderHoldsOnlyWhatArrivedWhenAPeerAnnouncesMuchAndSendsLittle) {
    // Only 10 of 8,388,608 announced bytes arrive. The reader has to grow its buffer by what it
    // reads; reserving the announced size would break the capacity bound below.
    ByteStreamBuffer s(frame_prefix(8'388'608) + std::string(10, 'x'));
    std::string body;
    std::size_t peak = 0;
    auto e = read_frame(s, body, kMaxFrameBody, &peak);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, Kind::Io);
    EXPECT_LE(peak, 10 + kFrameReadStep);
    EXPECT_LE(s.largest_read_asked, kFrameReadStep);
    EXPECT_LE(body.capacity(), 10 + kFrameReadStep);
}

TEST(LanFrame, ReaderTakesTheCallersLimitAndReadsNothingPastAnOversizedPrefix) {
    ByteStreamBuffer s(frame_prefix(70'000) + std::string(70'000, 'x'));
    std::string body;
    auto e = read_frame(s, body, 65'536);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, Kind::TooLarge);
    EXPECT_EQ(e->length, 70'000u);
    EXPECT_EQ(s.largest_read_asked, 4u);  // only the prefix was asked for
}

TEST(LanFrame, StreamFailuresAreIoWithTheirOwnText) {
    ByteStreamBuffer reset(frame_prefix(100) + std::string(100, 'x'));
    // Fails after 20 bytes: the 4 of the prefix and 16 of the body.
    reset.fail_read_after = 20;
    std::string body;
    auto e = read_frame(reset, body);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, Kind::Io);
    EXPECT_EQ(frame_error_text(*e), "connection reset by peer");

    ByteStreamBuffer prefix_reset(frame_prefix(100));
    prefix_reset.fail_read_after = 1;
    e = read_frame(prefix_reset, body);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, Kind::Io);  // a failure, not an end, inside the prefix

    ByteStreamBuffer broken;
    broken.fail_writes = true;
    e = write_frame(broken, "{}");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, Kind::Io);
    EXPECT_EQ(e->text, "broken pipe");
}

TEST(LanFrame, ClientTextsForEachFailure) {
    EXPECT_EQ(frame_error_text({Kind::Closed, 0, {}}), "the connection closed");
    EXPECT_EQ(frame_error_text({Kind::TooLarge, 9'000'000, {}}), "the peer announced an absurd 9000000-byte frame");
    // 1 << 40 does not fit a 32-bit prefix, and the text shows it capped at 4294967295, that is
    // 2^32 - 1.
    EXPECT_EQ(frame_error_text({Kind::TooLarge, 1ull << 40, {}}),
              "the peer announced an absurd 4294967295-byte frame");
    EXPECT_EQ(frame_error_text({Kind::Io, 0, "timed out"}), "timed out");
}

}  // namespace
}  // namespace qv::boundary
