// The order-import view's commands: saved import mappings (list, save,
// delete, which columns a file lacks) and the grouped import's preview and
// run (services/import/). Each is one service call; a run that names the
// profile its mapping came from marks that profile used, ignoring a failure.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/command_binding.hpp"
#include "models/import/grouped_import.hpp"
#include "models/import/import_profile.hpp"
#include "services/import/grouped_import.hpp"
#include "services/import/import_profiles.hpp"

namespace qv::commands {

namespace {

Result<std::vector<models::ImportProfile>> get_import_profiles(db::Database& db) {
    return imports::load_import_profiles(db);
}

Result<std::int64_t> save_import_profile(db::Database& db, lib::Arg<"profile", models::ImportProfile> profile) {
    return imports::store_import_profile(db, *profile);
}

Status delete_import_profile(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return imports::remove_import_profile(db, *id);
}

// Compares a file's headers with a stored profile, not with a mapping still being edited: the
// caller sends only the profile's id.
Result<std::vector<std::string>> check_import_profile_columns(db::Database& db, lib::Arg<"id", std::int64_t> id,
                                                              lib::Arg<"headers", std::vector<std::string>> headers) {
    auto profile = imports::find_import_profile(db, *id);
    // A profile that cannot be loaded ends the call with the loader's error, before the headers
    // are looked at.
    if (!profile) return fail(profile.error());
    return imports::profile_spec_columns(profile->spec, *headers);
}

// Takes the same `content` and `spec` as run_grouped_import. Nothing is remembered between the two
// calls, so the run works from what it is sent, not from what was previewed.
Result<models::GroupedParse> preview_grouped_import(db::Database& db, lib::Arg<"content", std::string> content,
                                                    lib::Arg<"spec", models::GroupedImportSpec> spec) {
    return imports::preview_grouped_documents(db, *content, *spec);
}

Result<models::GroupedImportOutcome> run_grouped_import(db::Database& db, lib::Arg<"content", std::string> content,
                                                        lib::Arg<"spec", models::GroupedImportSpec> spec,
                                                        lib::Arg<"profileId", std::optional<std::int64_t>> profile_id) {
    auto outcome = imports::import_grouped_documents(db, *content, *spec);
    // The import comes first, so a failed one never marks the profile used. `*profile_id` is the
    // optional and `**profile_id` the id in it: with profileId 7 and a successful import, profile
    // 7 is touched; with null, or when the import fails, nothing is. The touch's result is dropped
    // because the import has already run, and an error here would hide its outcome from the user.
    if (outcome && *profile_id) (void)imports::touch_import_profile(db, **profile_id);
    return outcome;
}

}  // namespace

// The names are the front end's; the argument keys sit in each function's lib::Arg types, so a
// renamed key needs a change there and in the callers.
void register_import_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "get_import_profiles", &get_import_profiles);
    lib::add_command(registry, "save_import_profile", &save_import_profile);
    lib::add_command(registry, "delete_import_profile", &delete_import_profile);
    lib::add_command(registry, "check_import_profile_columns", &check_import_profile_columns);
    lib::add_command(registry, "preview_grouped_import", &preview_grouped_import);
    lib::add_command(registry, "run_grouped_import", &run_grouped_import);
}

}  // namespace qv::commands
