// The company settings and application settings commands:
// get_company_settings, update_company_settings, read_logo_preview,
// get_app_settings, update_app_settings.
#pragma once

#include <expected>
#include <string>

#include "app_error.hpp"
#include "json/value.hpp"
#include "lib/command_binding.hpp"
#include "models/settings/company_settings.hpp"

namespace qv::commands {

// Row 1 of company_settings as its JSON object, plus "nonprofit_wording": the
// business word → nonprofit word table (models/settings/nonprofit_wording).
Result<json::Value> get_company_settings(db::Database& db);

// Replaces row 1 with `settings` (id, created_at and updated_at are not
// used; the document counters never move down) and answers the row as
// stored. A change of entity_type writes one audit row (table
// "company_settings", record 1, "UPDATE", {"entity_type": old} -> {"entity_type": new});
// a failed audit write does not fail the command.
Result<models::CompanySettings> update_company_settings(db::Database& db,
                                                        lib::Arg<"settings", models::CompanySettings> settings);

// The image file at `path` (at most 8 MiB; PNG, JPEG, GIF or BMP judged by
// its leading bytes) as a "data:{type};base64,{bytes}" URL. Fails with a
// plain text saying what to do. Reads only this machine's files.
std::expected<std::string, std::string> read_logo_preview(lib::Arg<"path", std::string> path);

// Row 1 of app_settings; the built-in preferences when the row is missing.
Result<models::AppSettings> get_app_settings(db::Database& db);

// Replaces row 1 whole (created_at and updated_at become now) and answers it
// read again. Texts are stored as given.
Result<models::AppSettings> update_app_settings(db::Database& db, lib::Arg<"settings", models::AppSettings> settings);

void register_settings_commands(lib::CommandRegistry& registry);

// get_tax_rates, create_tax_rate and update_tax_rate (tax_rate_commands.cpp);
// called by register_settings_commands.
void register_tax_rate_commands(lib::CommandRegistry& registry);

// get/update/reset_invoice_labels and get/update/reset_giving_labels
// (label_commands.cpp); called by register_settings_commands.
void register_label_commands(lib::CommandRegistry& registry);

// get_payment_settings and update_payment_settings
// (payment_settings_commands.cpp); called by register_settings_commands.
void register_payment_settings_commands(lib::CommandRegistry& registry);

// check_for_update (update_commands.cpp); called by register_settings_commands.
void register_update_check_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
