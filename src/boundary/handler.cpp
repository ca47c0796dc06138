/*
 * Converts between handler values and JSON: text lists become arrays, and file bytes go out as
 * base64 text and are decoded again on the way in.
 */
#include "boundary/handler.hpp"

#include "util/base64.hpp"

namespace qv::boundary {

json::Value to_json_result(const std::vector<std::string>& texts) {
    json::Value out = json::Value::array();
    for (const auto& t : texts) out.push_back(json::Value(t));
    return out;
}

json::Value bytes_result(std::span<const std::uint8_t> bytes) { return json::Value(util::base64_encode(bytes)); }

// Text is tried first, then an array if the caller allows one; anything else, an array that is not
// allowed included, gets the base64 message.
std::expected<std::vector<std::uint8_t>, BoundaryError> bytes_from_json(const json::Value& v, std::string_view key,
                                                                        bool allow_byte_array) {
    if (const auto* s = v.string_if()) {
        auto bytes = util::base64_decode(*s);
        if (!bytes) return std::unexpected(invalid_args_error("invalid base64 in `" + std::string(key) + "`: " + bytes.error()));
        return std::move(*bytes);
    }
    if (const auto* a = v.array_if(); a && allow_byte_array) {
        std::vector<std::uint8_t> out;
        out.reserve(a->size());
        for (const auto& e : *a) {
            const auto* n = e.unsigned_if();
            // One bad element refuses the whole array: 255 passes, 256 does not. An empty array
            // succeeds and yields no bytes.
            if (!n || *n > 255) {
                return std::unexpected(
                    invalid_args_error("`" + std::string(key) + "` must hold integers from 0 to 255, one per byte"));
            }
            out.push_back(static_cast<std::uint8_t>(*n));
        }
        return out;
    }
    return std::unexpected(invalid_args_error("`" + std::string(key) + "` must be base64 text"));
}

}  // namespace qv::boundary
