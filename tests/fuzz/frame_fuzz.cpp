// libFuzzer target for the LAN frame reader and the four message readers. The
// input is the byte stream a peer sends; for any input:
//  - frames are read with the 8 MiB limit until the stream fails or ends, and
//    the reader never holds more than the bytes given plus one read step;
//  - every frame body is fed to the ClientHello, HostGreeting,
//    BoundaryRequest and BoundaryReply readers (repeated keys refused), and
//    whatever reads writes back to text that reads to the same message;
//  - nothing crashes, hangs or trips a sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "boundary/frame.hpp"
#include "boundary/messages.hpp"
#include "json/io.hpp"

namespace fuzz {

[[noreturn]] void violated(const char* what, std::string_view detail) {
    std::fprintf(stderr, "fuzz check failed: %s\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

class InputStream final : public qv::boundary::ByteStream {
public:
    InputStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool read_some(char* buf, std::size_t n, std::size_t& got, std::string&) override {
        // Uneven pieces, as a network delivers them.
        got = n < size_ - pos_ ? n : size_ - pos_;
        if (got > 1 + (pos_ % 7) * 1000) got = 1 + (pos_ % 7) * 1000;
        std::memcpy(buf, data_ + pos_, got);
        pos_ += got;
        return true;
    }
    bool write_all(const char*, std::size_t, std::string&) override { return true; }
    bool flush(std::string&) override { return true; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

template <class T>
void check_message(std::string_view body) {
    const auto& ops = qv::json::codec_ops<T>;
    T msg{};
    std::string error;
    if (!qv::json::detail::read_from_text_unique_keys(body, ops, &msg, error)) {
        if (error.empty()) violated("failure without a message", body);
        return;
    }
    std::string text;
    qv::json::detail::write_with(text, ops, &msg, false);
    T again{};
    if (!qv::json::detail::read_from_text_unique_keys(text, ops, &again, error)) {
        violated("written message does not read", text + "\n" + error);
    }
    if (!(again == msg)) violated("message changed on the way back", text);
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv::boundary;
    fuzz::InputStream stream(data, size);
    std::string body;
    for (;;) {
        std::size_t peak = 0;
        const auto e = read_frame(stream, body, kMaxFrameBody, &peak);
        if (peak > size + kFrameReadStep) fuzz::violated("reader held more than it was given", std::to_string(peak));
        if (e) {
            if (frame_error_text(*e).empty() && e->kind != FrameError::Kind::Io) fuzz::violated("empty text", "");
            break;
        }
        fuzz::check_message<ClientHello>(body);
        fuzz::check_message<HostGreeting>(body);
        fuzz::check_message<BoundaryRequest>(body);
        fuzz::check_message<BoundaryReply>(body);
    }
    return 0;
}
