// The five built-in federal income-tax returns a company's accounts can be
// mapped to, each a fixed list of lines ending with "none" ("Not on the
// return", kept off the totals), and the company's default return.
#pragma once

#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/reports/tax_form.hpp"

namespace qv::db {
class Database;
}

namespace qv::ledger {

// The return with code `code` (exact: case and blanks count), else
// Validation "Unknown tax form: {code}".
Result<models::TaxForm> tax_form_definition(std::string_view code);

// The line of `form` with code `line` (exact), or null.
const models::TaxFormLine* find_tax_form_line(const models::TaxForm& form, std::string_view line);

// The return matching the company's entity type: "s_corp"/"llc_s_corp"
// "1120s", "c_corp"/"llc_c_corp" "1120", "partnership" "1065", "nonprofit"
// "990", anything else, or settings that cannot be read, "schedule_c".
std::string default_tax_form(db::Database& db);

}  // namespace qv::ledger
