/*
 * Finds out whether a newer version is published and how this copy was installed. check_for_update
 * answers at once for a Flatpak; otherwise it fetches the manifest, parses it, compares version
 * numbers and looks through the package sources. The file system paths come from
 * UpdateCheckEnvironment, while the addresses come from the shared service addresses. Problems
 * with local files never fail the check, they only count as "not found"; problems with the
 * download or the manifest do.
 */
#include "services/settings/update_check.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "json/json.hpp"
#include "services/settings/service_addresses.hpp"
#include "util/https_client.hpp"
#include "util/text_case.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"
#include "util/version.hpp"

namespace qv::settings {

namespace {

// None means missing, not a regular file or unreadable; an empty file gives an empty string.
std::optional<std::string> update_read_whole(const std::filesystem::path& p) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

bool update_names_maker(const std::filesystem::path& p) {
    auto text = update_read_whole(p);
    if (!text || util::utf8_error(*text)) return false;
    std::string lower = *text;
    // Lowers ASCII letters only, which is enough for the ASCII name searched for and leaves other
    // UTF-8 bytes alone.
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower.find("tessarine") != std::string::npos;
}

}  // namespace

UpdateCheckEnvironment system_update_environment() {
    UpdateCheckEnvironment env;
    // An id that is not valid UTF-8 is treated as unset; detection can then still succeed through
    // the info file.
    if (const char* id = std::getenv("FLATPAK_ID"); id && !util::utf8_error(id)) env.flatpak_id = std::string(id);
    return env;
}

bool detect_flatpak(const UpdateCheckEnvironment& env) {
    if (env.flatpak_id) return true;
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as absent.
    return std::filesystem::exists(env.flatpak_info, ec);
}

// "v1.10.0-beta" gives {1, 10, 0}: the last part "0-beta" stops at the hyphen. Empty text gives
// {0}, so the result always has at least one number.
std::vector<std::uint64_t> parse_version_numbers(std::string_view version) {
    std::string_view v = util::trim_unicode_space(version);
    while (!v.empty() && (v.front() == 'v' || v.front() == 'V')) v.remove_prefix(1);
    std::vector<std::uint64_t> out;
    for (;;) {
        const std::size_t dot = v.find('.');
        const std::string_view part = v.substr(0, dot);
        std::uint64_t n = 0;
        bool overflow = false;
        for (char ch : part) {
            if (ch < '0' || ch > '9') break;
            const std::uint64_t d = static_cast<std::uint64_t>(ch - '0');
            // Tested before multiplying, since unsigned arithmetic would wrap silently. The
            // condition is n * 10 + d > UINT64_MAX, rearranged so that it cannot overflow itself.
            if (n > (UINT64_MAX - d) / 10) {
                overflow = true;
                break;
            }
            n = n * 10 + d;
        }
        out.push_back(overflow ? 0 : n);
        if (dot == std::string_view::npos) break;
        v.remove_prefix(dot + 1);
    }
    return out;
}

Result<models::UpdateManifest> parse_update_manifest(const json::Value& value) {
    // Anything but a JSON object has no version and ends in the error below, so the later lookups
    // run on an object only.
    const json::Value* version = value.is_object() ? value.find("version") : nullptr;
    if (!version || !version->string_if())
        return fail(AppError::validation("Update manifest is missing a version."));
    models::UpdateManifest m;
    m.version = *version->string_if();
    // Set first, so it stands when the url is missing, not a string or not https.
    m.url = service_addresses().product_page;
    // Only an https address is handed on (the front end opens it).
    if (const json::Value* url = value.find("url"); url && url->string_if()) {
        const std::string& u = *url->string_if();
        auto parts = util::parse_url(u);
        // An empty url is kept as empty and does not fall back to the product page.
        if (u.empty() || (parts && parts->scheme == "https")) m.url = u;
    }
    if (const json::Value* notes = value.find("notes"); notes && notes->string_if()) m.notes = *notes->string_if();
    return m;
}

bool installed_via_maker_repository(const UpdateCheckEnvironment& env) {
    if (update_names_maker(env.apt_sources)) return true;
    // Only direct entries of the two folders are looked at; a subfolder is passed over because it
    // is not a regular file.
    for (const auto& dir : {env.apt_sources_dir, env.yum_repos_dir}) {
        std::error_code ec;
        std::filesystem::directory_iterator it(dir, ec);
        // A missing folder is normal, as a system usually has only one of the two package
        // managers, so the search moves on.
        if (ec) continue;
        for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (update_names_maker(it->path())) return true;
        }
    }
    return false;
}

Result<models::UpdateCheckResult> check_for_update(const UpdateCheckEnvironment& env) {
    models::UpdateCheckResult out;
    out.current_version = std::string(util::kAppVersion);
    // Decided before any request, so a Flatpak copy never contacts the update server and reports
    // its own version as the latest.
    if (detect_flatpak(env)) {
        out.latest_version = out.current_version;
        out.managed_externally = true;
        return out;
    }
    util::HttpsRequest req;
    req.url = service_addresses().update_server + "/quorvane/latest.json";
    req.headers.emplace_back("User-Agent", "Quorvane/" + std::string(util::kAppVersion));
    req.connect_timeout_ms = 10000;
    req.total_timeout_ms = 10000;
    auto resp = util::https_send(req);
    if (!resp) return fail(AppError::validation("Could not check for updates (" + resp.error() + ")."));
    if (resp->status < 200 || resp->status > 299)
        return fail(AppError::validation("Update check failed (HTTP " + std::to_string(resp->status) + ")."));
    auto parsed = json::parse(resp->body);
    if (!parsed) return fail(AppError::validation("Unexpected update response: " + parsed.error().message()));
    auto manifest = parse_update_manifest(*parsed);
    if (!manifest) return fail(manifest.error());
    out.latest_version = manifest->version;
    // Vectors compare number by number from the left, so 1.10.0 is newer than 1.9.5, which a text
    // comparison would get the other way round.
    out.update_available = parse_version_numbers(manifest->version) > parse_version_numbers(util::kAppVersion);
    out.download_url = manifest->url;
    out.notes = manifest->notes;
    out.via_repo = !detect_flatpak(env) && installed_via_maker_repository(env);
    return out;
}

}  // namespace qv::settings
