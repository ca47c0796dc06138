/*
 * Reads the company settings from the one required key, settings.
 */
#include "models/settings/company_settings_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(CompanySettingsArgs, field("settings", &Self::settings));

}  // namespace qv::models
