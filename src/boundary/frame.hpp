// LAN frames: a 4-byte big-endian length and that many body bytes (one JSON
// text). Frames follow one another directly on the stream: no type byte, no
// checksum, no padding. The reader and writer work over ByteStream, so a TLS
// connection, a socket pair and a test buffer all serve.
//
// Kept free of std::expected and of the service error type: the frame fuzz
// target is built with a clang that cannot compile them with this libstdc++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::boundary {

// The largest body either side accepts or sends: 8 MiB, itself allowed.
inline constexpr std::size_t kMaxFrameBody = 8'388'608;
// The reader grows its buffer by at most this many bytes at a time, so a peer
// that announces a large frame and sends little holds little memory.
inline constexpr std::size_t kFrameReadStep = 64 * 1024;

// The byte stream under the frames. Implementations report failures with a
// text of their own (for example the TLS library's or the OS error's).
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Reads at most `size` (> 0) bytes into `buf`: `got` = the count read, 0
    // meaning the stream has ended. Returns false on failure, with `error` set.
    virtual bool read_some(char* buf, std::size_t size, std::size_t& got, std::string& error) = 0;
    // Writes all `size` bytes or fails.
    virtual bool write_all(const char* data, std::size_t size, std::string& error) = 0;
    // Pushes out everything written so far (a TLS stream drives its pending
    // records to the socket).
    virtual bool flush(std::string& error) = 0;
};

struct FrameError {
    enum class Kind : std::uint8_t {
        Closed,    // the stream ended before all 4 prefix bytes arrived
        TooLarge,  // a length over the limit: announced by the peer, or of a body to send
        Io,        // any other failure, the stream ending inside a body included
    };
    Kind kind = Kind::Closed;
    std::uint64_t length = 0;  // TooLarge: the length, capped at 4,294,967,295
    std::string text;          // Io: the failure's own text

    bool operator==(const FrameError&) const = default;
};

// Reads one frame into `body` (replaced). A length above `limit` (at most
// kMaxFrameBody; the host passes a smaller one before sign-in) is TooLarge and
// nothing after the prefix is read, so the stream cannot carry further frames.
// The body is gathered in pieces of at most kFrameReadStep bytes as they
// arrive; when `peak_held` is given it receives the most bytes held before the
// body was complete (never more than the bytes received plus one step).
// Returns nothing on success.
std::optional<FrameError> read_frame(ByteStream& stream, std::string& body, std::size_t limit = kMaxFrameBody,
                                     std::size_t* peak_held = nullptr);

// Writes the prefix and the body, then flushes. A body over kMaxFrameBody is
// TooLarge with nothing written, so the connection stays usable. An Io
// failure may leave part of the frame on the wire: end the connection.
std::optional<FrameError> write_frame(ByteStream& stream, std::string_view body);

// The client's text for a frame failure: "the connection closed", "the peer
// announced an absurd {length}-byte frame", or the I/O failure's own text.
std::string frame_error_text(const FrameError& e);

}  // namespace qv::boundary
