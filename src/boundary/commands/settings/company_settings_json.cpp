/*
 * Hands the settings record to the generic JSON builder, which does the whole conversion.
 */
#include "boundary/commands/settings/company_settings_json.hpp"

#include "json/json.hpp"
#include "models/settings/company_settings.hpp"

namespace qv::boundary {

json::Value company_settings_to_json(const models::CompanySettings& settings) { return json::build(settings); }

}  // namespace qv::boundary
