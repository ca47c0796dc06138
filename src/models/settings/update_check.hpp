// The update manifest the maker publishes and the update check's answer.
#pragma once

#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// {"version", "url", "notes"} as published; the update check reads it
// leniently (see services/settings/update_check.hpp).
struct UpdateManifest {
    std::string version;
    std::string url;
    std::optional<std::string> notes;
};
QV_JSON_RECORD_DECLARE(UpdateManifest);

// Written only.
struct UpdateCheckResult {
    std::string current_version;
    std::string latest_version;
    bool update_available = false;
    std::string download_url;
    std::optional<std::string> notes;
    bool managed_externally = false;  // a Flatpak: its store updates it
    bool is_linux = true;
    bool via_repo = false;  // a package source of the system names the maker
};
QV_JSON_RECORD_DECLARE(UpdateCheckResult);

}  // namespace qv::models
