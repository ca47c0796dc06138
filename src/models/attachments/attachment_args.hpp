// Argument records of the LAN host's attachment commands. The uploaded bytes
// travel beside these keys (`file_data_base64`, or `file_data` as an array of
// byte values) and are read by the upload handler, not by these records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// upload_attachment: the record the file is attached to and its name. Other
// keys of the arguments are skipped unexamined.
struct UploadAttachmentArgs {
    std::string entity_type;                 // required: the kind of record ("invoice", "bill", ...)
    std::int64_t entity_id = 0;              // required
    std::string original_name;               // required: the file's name as the user chose it
    std::optional<std::string> description;  // defaulted to none: three elements make a complete array
};
QV_JSON_RECORD_DECLARE(UploadAttachmentArgs);

// download_attachment, delete_attachment.
struct AttachmentIdArgs {
    std::int64_t attachment_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(AttachmentIdArgs);

}  // namespace qv::models
