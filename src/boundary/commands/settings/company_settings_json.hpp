// The company settings as remote handlers answer them: one object of 36 keys
// in ascending byte order; empty optional texts are null.
#pragma once

#include "json/value.hpp"

namespace qv::models {
struct CompanySettings;
}

namespace qv::boundary {

json::Value company_settings_to_json(const models::CompanySettings& settings);

}  // namespace qv::boundary
