// "companies.json": the list of companies and the one that opens at start.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "json/declare.hpp"

namespace qv::db {

struct CompanyEntry {
    std::string id;          // folder name under "companies"; new ids are v4 UUIDs
    std::string name;        // display name
    std::string created_at;  // local time "%Y-%m-%dT%H:%M:%S"
    bool operator==(const CompanyEntry&) const = default;
};
QV_JSON_RECORD_DECLARE(CompanyEntry);

struct CompanyRegistry {
    std::string active_id;
    std::vector<CompanyEntry> companies;
    bool operator==(const CompanyRegistry&) const = default;
};
QV_JSON_RECORD_DECLARE(CompanyRegistry);

inline constexpr const char* kRegistryFileName = "companies.json";

// The one process-wide lock of the registry. Every command that changes the
// registry (create, switch, rename, delete a company; open an accountant's
// copy) holds it from loading the registry to saving it, so two changes at
// once never overwrite each other. Not re-entrant; take it before the
// connection lock of a company database, never while holding one.
std::unique_lock<std::mutex> lock_company_registry();

// The registry in data_dir, or none when the file is missing or unreadable
// (not UTF-8, not JSON, a required member missing, a wrong type, a member
// twice, trailing text). Never reports an error.
std::optional<CompanyRegistry> load_company_registry(const std::filesystem::path& data_dir);

// Replaces data_dir/companies.json with the pretty-printed registry.
Status save_company_registry(const std::filesystem::path& data_dir, const CompanyRegistry& registry);

// The file's text: members in order, two-space indent, no trailing newline.
std::string serialize_company_registry(const CompanyRegistry& registry);
std::optional<CompanyRegistry> parse_company_registry(std::string_view text);

}  // namespace qv::db
