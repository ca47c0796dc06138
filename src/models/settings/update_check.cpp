/*
 * Pairs the JSON member names of the published manifest and of the update check's answer with
 * their struct fields.
 */
#include "models/settings/update_check.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(UpdateManifest,
               field("version", &Self::version),
               field("url", &Self::url),
               field("notes", &Self::notes));

// The JSON name is a string of its own, so renaming a field alone leaves the reply unchanged.
QV_JSON_RECORD(UpdateCheckResult,
               field("current_version", &Self::current_version),
               field("latest_version", &Self::latest_version),
               field("update_available", &Self::update_available),
               field("download_url", &Self::download_url),
               field("notes", &Self::notes),
               field("managed_externally", &Self::managed_externally),
               field("is_linux", &Self::is_linux),
               field("via_repo", &Self::via_repo));

}  // namespace qv::models
