/*
 * Answers calls for the company and app settings and turns a logo file into a data URL. Company
 * settings pass through to the store calls, while the app settings row is written here in SQL and
 * then read back with the same load that serves the plain read. The logo preview uses no database:
 * it checks a file's size, reads it into memory and judges its type. Registration also brings in
 * the tax rate, label, payment and update check commands.
 */
#include "commands/settings/settings_commands.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/settings/nonprofit_wording.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/settings/company_settings_store.hpp"
#include "util/base64.hpp"

namespace qv::commands {

namespace {

// 8,388,608 bytes; a file of exactly this size passes, since the checks refuse only what is
// larger.
constexpr std::uintmax_t kMaxLogoBytes = 8u * 1024u * 1024u;

// The media type of an image judged by its leading bytes; empty when unknown.
std::string_view image_media_type(const std::vector<std::uint8_t>& b) {
    // The size test comes first so that a file shorter than the signature is never read past its
    // end; an empty file matches nothing.
    auto starts = [&b](std::initializer_list<std::uint8_t> sig) {
        return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "image/png";
    if (starts({0xFF, 0xD8, 0xFF})) return "image/jpeg";
    if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'})) return "image/gif";
    if (starts({'B', 'M'})) return "image/bmp";
    return {};
}

// Takes the errno value as an argument so that it is read right at the failed call, before another
// call can overwrite it.
std::string read_failure(int err) { return "Could not read that file: " + AppError::from_io(err).message(); }

}  // namespace

Result<json::Value> get_company_settings(db::Database& db) {
    auto settings = settings::load_company_settings(db);
    if (!settings) return fail(settings.error());
    json::Value reply = json::build(*settings);
    // Added to the built JSON by hand; the reply of update_company_settings does not carry this
    // key.
    reply.set("nonprofit_wording", models::nonprofit_wording_json());
    return reply;
}

Result<models::CompanySettings> update_company_settings(db::Database& db,
                                                        lib::Arg<"settings", models::CompanySettings> settings) {
    return settings::store_company_settings(db, *settings);
}

std::expected<std::string, std::string> read_logo_preview(lib::Arg<"path", std::string> path) {
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0) {
        return std::unexpected(std::string("That file could not be opened. Has it been moved or deleted?"));
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxLogoBytes) {
        return std::unexpected(std::string("That image is larger than 8 MB. Please use a smaller file."));
    }
    // Closes the file on every return below; a null pointer from a failed open is not passed to
    // fclose.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path->c_str(), "rb"), &std::fclose);
    if (!file) return std::unexpected(read_failure(errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.insert(bytes.end(), chunk, chunk + n);
        // A short read means the end or an error, and only ferror tells which; without it a
        // half-read image would be encoded as whole. A file of 131,072 bytes takes two full reads
        // and a third of 0 bytes.
        if (n < sizeof chunk) {
            if (std::ferror(file.get())) return std::unexpected(read_failure(errno));
            break;
        }
        if (bytes.size() > kMaxLogoBytes) {  // grew after the size check
            return std::unexpected(std::string("That image is larger than 8 MB. Please use a smaller file."));
        }
    }
    const std::string_view type = image_media_type(bytes);
    if (type.empty()) {
        return std::unexpected(std::string("That file isn't an image Quorvane can print. Use a PNG or JPEG."));
    }
    return "data:" + std::string(type) + ";base64," + util::base64_encode(bytes);
}

Result<models::AppSettings> get_app_settings(db::Database& db) { return settings::load_app_settings(db); }

Result<models::AppSettings> update_app_settings(db::Database& db, lib::Arg<"settings", models::AppSettings> settings) {
    {
        // The block lets go of the lock before the row is read again, so another write may come in
        // between and show in the reply.
        auto guard = db::lock_connection(db);
        auto r = guard->execute(
            "INSERT OR REPLACE INTO app_settings (id, theme_mode, accent_color, sidebar_collapsed, updated_at) "
            "VALUES (1, ?1, ?2, ?3, datetime('now'))",
            settings->theme_mode, settings->accent_color, settings->sidebar_collapsed ? 1 : 0);
        if (!r) return fail(AppError::from_sqlite(r.error()));
    }
    return settings::load_app_settings(db);
}

void register_settings_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "get_company_settings", &get_company_settings);
    lib::add_command(registry, "update_company_settings", &update_company_settings);
    lib::add_command(registry, "read_logo_preview", &read_logo_preview);
    lib::add_command(registry, "get_app_settings", &get_app_settings);
    lib::add_command(registry, "update_app_settings", &update_app_settings);
    register_tax_rate_commands(registry);
    register_label_commands(registry);
    register_payment_settings_commands(registry);
    register_update_check_commands(registry);
}

}  // namespace qv::commands
