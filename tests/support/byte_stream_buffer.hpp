// An in-memory ByteStream for frame tests: reads come from a fixed input
// (in pieces of at most `max_read` bytes), optionally failing once a number
// of bytes has been read; writes go to `written`, optionally failing.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "boundary/frame.hpp"

namespace qv::test {

class ByteStreamBuffer final : public boundary::ByteStream {
public:
    explicit ByteStreamBuffer(std::string input = {}) : input_(std::move(input)) {}

    std::string written;
    std::size_t max_read = 1 << 20;
    std::size_t largest_read_asked = 0;
    std::optional<std::size_t> fail_read_after;  // bytes read before reads fail
    bool fail_writes = false;
    int flushes = 0;

    bool read_some(char* buf, std::size_t size, std::size_t& got, std::string& error) override {
        largest_read_asked = std::max(largest_read_asked, size);
        if (fail_read_after && pos_ >= *fail_read_after) {
            error = "connection reset by peer";
            return false;
        }
        std::size_t n = std::min({size, max_read, input_.size() - pos_});
        if (fail_read_after) n = std::min(n, *fail_read_after - pos_);
        std::memcpy(buf, input_.data() + pos_, n);
        pos_ += n;
        got = n;
        return true;
    }
    bool write_all(const char* data, std::size_t size, std::string& error) override {
        if (fail_writes) {
            error = "broken pipe";
            return false;
        }
        written.append(data, size);
        return true;
    }
    bool flush(std::string&) override {
        ++flushes;
        return true;
    }

private:
    std::string input_;
    std::size_t pos_ = 0;
};

// The 4-byte big-endian prefix of `length`.
inline std::string frame_prefix(std::uint32_t length) {
    return std::string{static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                       static_cast<char>(length >> 8), static_cast<char>(length)};
}

}  // namespace qv::test
