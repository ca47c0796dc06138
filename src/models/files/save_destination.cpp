/*
 * Ties SaveDestination's members to JSON keys; a reader checks path first, since in_documents only
 * qualifies a path that is there.
 */
#include "models/files/save_destination.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(SaveDestination, field("path", &Self::path), field("in_documents", &Self::in_documents));

}  // namespace qv::models
