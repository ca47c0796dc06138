// The argument record of the remote update_company_settings.
#pragma once

#include "json/declare.hpp"
#include "models/settings/company_settings.hpp"

namespace qv::models {

struct CompanySettingsArgs {
    CompanySettings settings;  // required
};
QV_JSON_RECORD_DECLARE(CompanySettingsArgs);

}  // namespace qv::models
