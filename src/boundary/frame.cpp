/*
 * Turns a byte stream into length-prefixed messages and back, returning a FrameError on failure
 * and an empty optional on success. The reader decodes the prefix, refuses an excessive length
 * before allocating for it, then fills the body through the same exact-read loop that read the
 * prefix. The writer checks the size before its first byte goes out and flushes last. No state is
 * kept between calls, so the stream's position alone marks where the next frame begins.
 */
#include "boundary/frame.hpp"

#include <algorithm>
#include <limits>
#include <vector>

namespace qv::boundary {

namespace {

constexpr std::uint64_t kMaxPrefixLength = std::numeric_limits<std::uint32_t>::max();

FrameError frame_io_error(std::string text) { return FrameError{FrameError::Kind::Io, 0, std::move(text)}; }

// The cap matters for a body to send, whose size may need more than 32 bits; a length read from a
// prefix already fits.
FrameError frame_too_large(std::uint64_t length) {
    return FrameError{FrameError::Kind::TooLarge, std::min(length, kMaxPrefixLength), {}};
}

// Reads exactly `size` bytes into `buf`. `ended` tells an end of stream
// before the last byte from a failure of the stream.
bool read_exact_frame_bytes(ByteStream& s, char* buf, std::size_t size, bool& ended, std::string& error) {
    ended = false;
    std::size_t done = 0;
    while (done < size) {
        std::size_t got = 0;
        if (!s.read_some(buf + done, size - done, got, error)) return false;
        if (got == 0) {
            ended = true;
            return false;
        }
        // Short reads are normal, so the loop asks again for the remainder: 4 bytes arriving as 1
        // and 3 take two turns. The min keeps done within size.
        done += std::min(got, size - done);
    }
    return true;
}

constexpr const char* kEndInsideBody = "the stream ended inside a frame body";

}  // namespace

std::optional<FrameError> read_frame(ByteStream& stream, std::string& body, std::size_t limit,
                                     std::size_t* peak_held) {
    body.clear();
    if (peak_held) *peak_held = 0;
    unsigned char prefix[4];
    bool ended = false;
    std::string error;
    if (!read_exact_frame_bytes(stream, reinterpret_cast<char*>(prefix), sizeof prefix, ended, error)) {
        // An end after 1 to 3 prefix bytes is Closed too; the same flag inside the body gives Io.
        if (ended) return FrameError{FrameError::Kind::Closed, 0, {}};
        return frame_io_error(std::move(error));
    }
    // Widened to 64 bits before shifting, so a high first byte cannot reach a sign bit: 00 01 00
    // 02 gives 65,538.
    const std::uint64_t length = (std::uint64_t{prefix[0]} << 24) | (std::uint64_t{prefix[1]} << 16) |
                                 (std::uint64_t{prefix[2]} << 8) | std::uint64_t{prefix[3]};
    if (length > std::min(limit, kMaxFrameBody)) return frame_too_large(length);

    // One piece per step, each allocated only when its bytes are due; the body
    // is joined once everything has arrived.
    const auto size = static_cast<std::size_t>(length);
    // An empty body also goes this way: the read loop takes no turn and the call succeeds.
    if (size <= kFrameReadStep) {
        body.resize(size);
        if (peak_held) *peak_held = size;
        if (!read_exact_frame_bytes(stream, body.data(), size, ended, error)) {
            body.clear();
            return frame_io_error(ended ? kEndInsideBody : std::move(error));
        }
        return std::nullopt;
    }
    std::vector<std::string> pieces;
    // Rounds up: 200,000 bytes need four pieces, three of 65,536 and a last one of 3,392.
    pieces.reserve((size + kFrameReadStep - 1) / kFrameReadStep);
    std::size_t held = 0;
    while (held < size) {
        const std::size_t step = std::min(kFrameReadStep, size - held);
        pieces.emplace_back(step, '\0');
        held += step;
        // Set before the read, so after a failure it still counts the piece being filled.
        if (peak_held) *peak_held = held;
        if (!read_exact_frame_bytes(stream, pieces.back().data(), step, ended, error)) {
            return frame_io_error(ended ? kEndInsideBody : std::move(error));
        }
    }
    // Untouched since the clear at the top, so a failure in the loop leaves body empty.
    body.reserve(size);
    for (const std::string& p : pieces) body += p;
    return std::nullopt;
}

std::optional<FrameError> write_frame(ByteStream& stream, std::string_view body) {
    if (body.size() > kMaxFrameBody) return frame_too_large(body.size());
    const auto n = static_cast<std::uint32_t>(body.size());
    const char prefix[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                            static_cast<char>(n)};
    std::string error;
    if (!stream.write_all(prefix, sizeof prefix, error)) return frame_io_error(std::move(error));
    // For an empty body the four zero prefix bytes are the whole frame.
    if (!body.empty() && !stream.write_all(body.data(), body.size(), error)) return frame_io_error(std::move(error));
    if (!stream.flush(error)) return frame_io_error(std::move(error));
    return std::nullopt;
}

std::string frame_error_text(const FrameError& e) {
    switch (e.kind) {
        case FrameError::Kind::Closed: return "the connection closed";
        case FrameError::Kind::TooLarge:
            return "the peer announced an absurd " + std::to_string(std::min(e.length, kMaxPrefixLength)) +
                   "-byte frame";
        case FrameError::Kind::Io: return e.text;
    }
    return e.text;
}

}  // namespace qv::boundary
