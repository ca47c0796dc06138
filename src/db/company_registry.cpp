/*
 * Turns the company list into JSON text and back, and loads or saves it as one file in the data
 * directory. The record declarations below drive both directions, so a member renamed there no
 * longer matches files already saved. Loading and saving do not take the registry lock themselves;
 * a caller that changes the list holds it across both.
 */
#include "db/company_registry.hpp"

#include <fstream>
#include <sstream>

#include "db/company_files.hpp"
#include "json/json.hpp"
#include "json/record.hpp"

namespace qv::db {

QV_JSON_RECORD(CompanyEntry,
    field("id", &Self::id),
    field("name", &Self::name),
    field("created_at", &Self::created_at));

QV_JSON_RECORD(CompanyRegistry,
    field("active_id", &Self::active_id),
    field("companies", &Self::companies));

std::unique_lock<std::mutex> lock_company_registry() {
    // Created on the first call, which the language makes thread-safe. The caller must keep the
    // returned object, since dropping it unlocks at once.
    static std::mutex registry_mutex;
    return std::unique_lock<std::mutex>(registry_mutex);
}

std::string serialize_company_registry(const CompanyRegistry& registry) { return json::write_indented(registry); }

std::optional<CompanyRegistry> parse_company_registry(std::string_view text) {
    // Only the object form counts; an array of the two members is no registry.
    auto v = text.find_first_not_of(" \t\r\n");
    // Empty or blank text stops at the first test, before text[v] could read out of range.
    if (v == std::string_view::npos || text[v] != '{') return std::nullopt;
    auto r = json::read_text<CompanyRegistry>(text);
    if (!r) return std::nullopt;
    return std::move(*r);
}

std::optional<CompanyRegistry> load_company_registry(const std::filesystem::path& data_dir) {
    std::ifstream in(data_dir / kRegistryFileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return parse_company_registry(buf.str());
}

Status save_company_registry(const std::filesystem::path& data_dir, const CompanyRegistry& registry) {
    const std::string text = serialize_company_registry(registry);
    return write_file(data_dir / kRegistryFileName, std::span<const char>(text.data(), text.size()));
}

}  // namespace qv::db
