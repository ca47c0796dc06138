/*
 * Turns an upload's JSON into bytes, preferring base64 text over a number array, and finds the
 * folder that the stored file goes under.
 */
#include "boundary/commands/attachments/upload_bytes.hpp"

#include <string>

#include "boundary/handler.hpp"
#include "db/connection.hpp"
#include "util/base64.hpp"

namespace qv::boundary {

std::expected<std::vector<std::uint8_t>, BoundaryError> read_upload_bytes(const json::Value& args) {
    if (!args.object_if()) return std::unexpected(invalid_args_error(std::string("an upload's arguments must be an object")));
    if (const auto* b64 = args.find("file_data_base64")) {
        // A text here settles the choice, even an empty one or one that fails to decode; a value
        // of another type falls through to `file_data`.
        if (const auto* text = b64->string_if()) {
            auto bytes = util::base64_decode(*text);
            if (!bytes) return std::unexpected(invalid_args_error("The file didn't arrive whole: " + bytes.error()));
            return std::move(*bytes);
        }
    }
    const auto* data = args.find("file_data");
    if (!data) return std::unexpected(invalid_args_error(std::string("missing field `file_data`")));
    // Only the outer shape is tested here; the elements are left to bytes_from_json, which is
    // given the key name.
    if (!data->array_if())
        return std::unexpected(invalid_args_error(std::string("`file_data` must hold integers from 0 to 255, one per byte")));
    return bytes_from_json(*data, "file_data", true);
}

std::expected<std::filesystem::path, BoundaryError> require_attachments_folder(db::Database& db) {
    // An empty result becomes an error here, so callers that get a path can use it without a
    // further test.
    auto folder = db::database_folder(db);
    if (!folder)
        return std::unexpected(boundary_error(std::string(codes::kInternal),
                                              "This company has no folder on the host to keep files in."));
    return std::move(*folder);
}

}  // namespace qv::boundary
