// The companies of this installation: the registry "companies.json" in the
// data directory and one folder per company under "companies". Each call that
// changes the registry holds db::lock_company_registry from loading it to
// saving it. Failures are plain texts for the user.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::db {
class Database;
}
namespace qv::models {
struct CompanySummary;
}

namespace qv::company_files {

// One summary per registry entry in registry order; the name is the one in
// the company's own database, else the registry's. No registry: "Company
// registry not found.".
std::expected<std::vector<models::CompanySummary>, std::string> list_companies(const std::filesystem::path& data_dir);

// Makes a company (new v4 id, its folder, its database with the schema and
// seed rows, the built-in default data, the trimmed name stored) and
// registers it inactive. Blank name: "Company name is required."; a name with
// control characters or longer than kNameMaxChars: the validation text of
// require_plain_text (nothing is created either way). A failure after the
// folder was made removes that folder again.
std::expected<models::CompanySummary, std::string> create_company(const std::filesystem::path& data_dir,
                                                                  std::string_view name);

// Makes `id` the active company. Answers true when the registry changed and
// the program must restart (the caller asks for it), false when `id` already
// was the active one (nothing written). "Unknown company." for an id not
// registered.
std::expected<bool, std::string> switch_company(const std::filesystem::path& data_dir, std::string_view id);

// The name is checked as create_company checks it, before anything is
// written. Renames in the registry first, then in the company's own database: the
// open company on `open_db` under its lock, another company on a short-lived
// plain connection to its existing file (no migrations). A failure of the
// database write leaves the registry holding the new name.
std::expected<void, std::string> rename_company(const std::filesystem::path& data_dir, db::Database& open_db,
                                                std::string_view id, std::string_view name);

// Checks in this order: a registry; not the active company; at least two
// companies; a registered id; no other copy holding that company's books
// (refuse_while_held_elsewhere). Removes the entry, saves, then removes the
// company's folder — only when the id is one plain path component, and a
// symbolic link as a link — ignoring a failure to remove it.
std::expected<void, std::string> delete_company(const std::filesystem::path& data_dir, std::string_view id);

// True when `id` can name a folder directly inside "companies": not empty,
// not "." or "..", no "/" and no NUL.
bool is_plain_company_id(std::string_view id);

}  // namespace qv::company_files
