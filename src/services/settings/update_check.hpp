// Whether a newer version of the program is published: the maker's manifest
// over HTTPS ("/quorvane/latest.json" on the update server, 10 s time-out,
// "User-Agent: Quorvane/{version}"), a version comparison, and how this copy
// was installed (a Flatpak; a package source naming the maker). Every failure
// is a validation error: "Could not check for updates ({error}).", "Update
// check failed (HTTP {status}).", "Unexpected update response: {error}",
// "Update manifest is missing a version.".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "json/value.hpp"
#include "models/settings/update_check.hpp"

namespace qv::settings {

// Where the check looks on this system; tests point it elsewhere.
struct UpdateCheckEnvironment {
    std::optional<std::string> flatpak_id;  // FLATPAK_ID as valid UTF-8, none when unset
    std::filesystem::path flatpak_info = "/.flatpak-info";
    std::filesystem::path apt_sources = "/etc/apt/sources.list";
    std::filesystem::path apt_sources_dir = "/etc/apt/sources.list.d";
    std::filesystem::path yum_repos_dir = "/etc/yum.repos.d";
};

// The real system's (FLATPAK_ID read from the environment now).
UpdateCheckEnvironment system_update_environment();

Result<models::UpdateCheckResult> check_for_update(const UpdateCheckEnvironment& env);

bool detect_flatpak(const UpdateCheckEnvironment& env);

// version: a string, else "Update manifest is missing a version."; url: the
// string when it is an https address (or empty), else the product page;
// notes: the string or none.
Result<models::UpdateManifest> parse_update_manifest(const json::Value& value);

// Trimmed, leading "v"/"V" removed, split at "."; each part the number of its
// leading digits (0 when none or too large for 64 bits).
std::vector<std::uint64_t> parse_version_numbers(std::string_view version);

// True when a candidate package source (apt's list, then its folder's and
// yum's entries) mentions "tessarine" in any case; unreadable or non-UTF-8
// files are skipped.
bool installed_via_maker_repository(const UpdateCheckEnvironment& env);

}  // namespace qv::settings
