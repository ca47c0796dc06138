// Reading and writing the single-row settings tables company_settings and
// app_settings (row id 1). Each call holds the connection lock for its run.
#pragma once

#include <string>
#include <string_view>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/settings/company_settings.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::settings {

// Row 1 of app_settings; the built-in preferences when the row is missing.
// Other failures: database-kind error with the database's text.
Result<models::AppSettings> load_app_settings(db::Database& db);

// Row 1 of company_settings, unset late-fee and reminder columns read as
// their defaults. Any failure, a missing row included ("Query returned no
// rows"), is a database-kind error with the database's text.
Result<models::CompanySettings> load_company_settings(db::Database& db);

// Reads one row of the company settings query (its 36 columns in record
// order). A NULL in a required column fails.
DbResult<models::CompanySettings> read_company_settings_row(db::Stmt& st);

// Writes every field of `s` except id and created_at into row 1, with
// updated_at = now. The two document counters never move down (the stored
// counter is kept when it is higher); late_fee_repeat_days below 0 is stored
// as 0. A missing row 1 is not an error (nothing changes). Failures go through
// AppError::from_sqlite.
Status save_company_settings(db::Database& db, const models::CompanySettings& s);

// The company's currency_code; "USD" when the settings cannot be read or it
// is blank.
std::string home_currency_code(db::Database& db);

// True when `code`, trimmed, is not blank and, as stored, differs from `home`
// (ASCII case ignored; different lengths differ).
bool is_foreign_currency(std::string_view code, std::string_view home);

}  // namespace qv::settings
