/*
 * Builds the values of mail headers from free text such as names, subjects and file names. Text
 * first goes through header_safe, so that it cannot start a new header line, and then takes the
 * quoted or the encoded form depending on whether it is pure ASCII. Addresses are inserted as
 * given, so callers must have checked them.
 */
#include "services/email/mail_headers.hpp"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <span>

#include <fmt/format.h>

#include "util/base64.hpp"

namespace qv::email {

namespace {

bool mh_is_ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Encoded words of at most 45 bytes each (60 Base64 characters), split on
// UTF-8 character boundaries, separated by single spaces.
std::string mh_encoded_words(std::string_view s) {
    // Each word is 60 Base64 characters plus 12 of wrapping, 72 in all, within the 75 that RFC
    // 2047 allows. With two-byte characters throughout, byte 45 falls inside a character, so the
    // first word backs up to 44 bytes, or 22 characters.
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t end = std::min(s.size(), i + 45);
        while (end < s.size() && end > i && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
        // Malformed text made of continuation bytes alone backs up to the start; taking the full
        // 45 bytes then keeps the loop moving.
        if (end == i) end = std::min(s.size(), i + 45);
        auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data() + i), end - i);
        // Readers drop the space between neighbouring encoded words, so the text joins up again
        // without a gap.
        if (!out.empty()) out += ' ';
        out += "=?utf-8?B?" + util::base64_encode(bytes) + "?=";
        i = end;
    }
    return out;
}

// Backslash and quote are escaped, so a name such as A "B" cannot end the quoted string early.
std::string mh_quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

std::string header_safe(std::string_view text) {
    std::string out(text);
    // Each character is replaced singly, so CR LF becomes two spaces and the length stays the
    // same.
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string encode_header_text(std::string_view text) {
    std::string safe = header_safe(text);
    if (mh_is_ascii(safe)) return safe;
    return mh_encoded_words(safe);
}

std::string format_mailbox(const std::optional<std::string>& name, std::string_view address) {
    if (!name || name->empty()) return "<" + std::string(address) + ">";
    std::string safe = header_safe(*name);
    // Encoded words must stay outside quotes, since mail readers do not decode them inside a
    // quoted string.
    std::string shown = mh_is_ascii(safe) ? mh_quoted(safe) : mh_encoded_words(safe);
    return shown + " <" + std::string(address) + ">";
}

std::string attachment_disposition(std::string_view file_name) {
    std::string safe = header_safe(file_name);
    if (mh_is_ascii(safe)) return "attachment; filename=" + mh_quoted(safe);
    std::string out = "attachment; filename*=utf-8''";
    // Works on UTF-8 bytes, so "é.pdf" becomes "%C3%A9.pdf".
    for (unsigned char c : safe) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) out += static_cast<char>(c);
        else out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::string mail_date_now() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    // Fixed English names, because the Date header must not follow the system's language.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return fmt::format("{}, {:02} {} {} {:02}:{:02}:{:02} +0000", kDays[tm.tm_wday], tm.tm_mday, kMonths[tm.tm_mon],
                       tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace qv::email
