/*
 * Binds the attachment commands' arguments to JSON keys; `defaulted` on description lets a caller
 * leave it out, unlike the other keys.
 */
#include "models/attachments/attachment_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(UploadAttachmentArgs, field("entity_type", &Self::entity_type), field("entity_id", &Self::entity_id),
               field("original_name", &Self::original_name), field("description", &Self::description, defaulted));
QV_JSON_RECORD(AttachmentIdArgs, field("attachment_id", &Self::attachment_id));

}  // namespace qv::models
