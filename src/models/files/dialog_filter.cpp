/*
 * Ties DialogFilter's two members to their JSON keys; neither is marked defaulted, so an object
 * must supply both.
 */
#include "models/files/dialog_filter.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(DialogFilter, field("name", &Self::name), field("extensions", &Self::extensions));

}  // namespace qv::models
