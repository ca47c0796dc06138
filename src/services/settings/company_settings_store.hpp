// Storing the company settings record, as the local and the remote
// update_company_settings do it.
#pragma once

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::models {
struct CompanySettings;
}

namespace qv::settings {

// Checks the record (check_company_settings; nothing stored on a refusal),
// saves it, writes one audit row (table "company_settings", record 1,
// "UPDATE", values {"entity_type": ...}) when the entity type changed byte
// for byte (a failed audit write is reported by the writer and the saved
// settings stand; an unreadable previous record skips the audit), and gives
// the settings read back.
Result<models::CompanySettings> store_company_settings(db::Database& db, const models::CompanySettings& settings);

}  // namespace qv::settings
