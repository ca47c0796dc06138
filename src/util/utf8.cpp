/*
 * Validates UTF-8 in a single forward scan and builds repaired text from the validator's own error
 * messages. utf8_error stops at the first bad sequence. utf8_lossy calls it again on what is left
 * after each defect and parses the index and length out of the message, so the wording of those
 * messages is a contract between the two functions. count_code_points does not validate; it only
 * skips continuation bytes.
 */
#include "util/utf8.hpp"

namespace qv::util {

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::optional<std::string> utf8_error(std::string_view bytes) {
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t width = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // C0 and C1 could only start overlong forms, so they fall to the last branch with stray
        // continuation bytes and F5 to FF.
        if (c >= 0xC2 && c <= 0xDF) {
            width = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            width = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            width = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            return "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);
        }
        // Count the bytes that belong to the sequence before it goes wrong.
        std::size_t good = 1;
        for (; good < width; ++good) {
            if (i + good >= n) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
            const auto b = static_cast<unsigned char>(bytes[i + good]);
            // For E2 82 41 the third byte fails with good at 2, so two bytes are reported and 41
            // is read afresh as "A".
            const bool ok = good == 1 ? (b >= lo && b <= hi) : is_continuation(b);
            if (!ok) break;
        }
        if (good < width) {
            return "invalid utf-8 sequence of " + std::to_string(good) + " bytes from index " + std::to_string(i);
        }
        i += width;
    }
    return std::nullopt;
}

std::string utf8_lossy(std::string_view bytes) {
    if (!utf8_error(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    while (!bytes.empty()) {
        const auto err = utf8_error(bytes);
        if (!err) {
            out.append(bytes);
            break;
        }
        // "... sequence of {k} bytes from index {i}" / "incomplete ... from index {i}"
        const std::size_t i = std::stoul(err->substr(err->rfind(' ') + 1));
        out.append(bytes.substr(0, i));
        std::size_t bad = bytes.size() - i;  // an incomplete sequence runs to the end
        if (err->rfind("invalid", 0) == 0) {
            const std::size_t of = err->find(" of ") + 4;
            bad = std::stoul(err->substr(of));
        }
        out.append("\xEF\xBF\xBD");
        // bad is at least 1, so each round shortens the input and the loop ends.
        bytes.remove_prefix(i + bad);
    }
    return out;
}

std::size_t count_code_points(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace qv::util
