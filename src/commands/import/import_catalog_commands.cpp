// The column import's commands: the catalogue and the preview of a list
// file's text (no company needed), and execute_import, which writes the rows
// into the open company all or nothing.
#include <expected>
#include <string>
#include <vector>

#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"
#include "models/import/column_mapping.hpp"
#include "models/import/import_catalog.hpp"
#include "models/import/import_preview.hpp"
#include "models/import/import_result.hpp"
#include "services/import/import_catalog.hpp"
#include "services/import/import_preview.hpp"
#include "services/import/mapped_import.hpp"

namespace qv::commands::import_catalog_detail {

namespace {

std::vector<models::ImportEntityType> get_import_entity_types() { return imports::import_entity_types(); }

std::vector<models::ImportTemplate> get_import_templates() { return imports::import_templates(); }

// An id other than the eight exact ones is refused with a plain text.
std::expected<std::vector<models::ImportTargetField>, std::string> get_import_target_fields(
    lib::Arg<"entityType", std::string> entity_type) {
    const auto position = imports::import_entity_position(*entity_type);
    if (!position) return std::unexpected("Unknown entity type: " + *entity_type);
    return imports::import_target_fields(*position);
}

Result<models::ImportPreview> parse_import_file(lib::Arg<"content", std::string> content) {
    return imports::preview_import_text(*content);
}

Result<models::ImportResult> execute_import(db::Database& db, lib::Arg<"entityType", std::string> entity_type,
                                            lib::Arg<"content", std::string> content,
                                            lib::Arg<"mappings", std::vector<models::ColumnMapping>> mappings) {
    return imports::import_mapped_rows(db, *entity_type, *content, *mappings);
}

}  // namespace

}  // namespace qv::commands::import_catalog_detail

namespace qv::commands {

void register_column_import_commands(lib::CommandRegistry& r) {
    using namespace import_catalog_detail;
    lib::add_command(r, "get_import_entity_types", &get_import_entity_types);
    lib::add_command(r, "get_import_templates", &get_import_templates);
    lib::add_command(r, "get_import_target_fields", &get_import_target_fields);
    lib::add_command(r, "parse_import_file", &parse_import_file);
    lib::add_command(r, "execute_import", &execute_import);
}

}  // namespace qv::commands
