// The bytes of an uploaded file as a remote request carries them, beside the
// upload's other arguments, and the host folder uploads are kept under.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "boundary/errors.hpp"
#include "json/value.hpp"

namespace qv::db {
class Database;
}

namespace qv::boundary {

// `args` must be an object. A text under "file_data_base64" is used, decoded
// strictly (standard alphabet, padded): a fault is invalid_args "The file
// didn't arrive whole: {decoder's reason}". Otherwise "file_data" must be an
// array of integers 0..255 (invalid_args naming the key otherwise). Read
// before anything else, so a malformed upload costs no database work.
std::expected<std::vector<std::uint8_t>, BoundaryError> read_upload_bytes(const json::Value& args);

// The folder of the open company's database file, which holds its
// "attachments" and "receipts" folders; none (an in-memory company) is
// `internal` "This company has no folder on the host to keep files in."
std::expected<std::filesystem::path, BoundaryError> require_attachments_folder(db::Database& db);

}  // namespace qv::boundary
