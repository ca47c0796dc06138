/*
 * Binds the keys of the profile check; id names the profile, headers the file's columns.
 */
#include "models/import/import_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ProfileColumnsArgs, field("id", &Self::id), field("headers", &Self::headers));

}  // namespace qv::models
