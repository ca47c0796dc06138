// Built-in default data added to the open company at every start.
#pragma once

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::company_files {

// Seeds the built-in 2026 state withholding tables (with their brackets) and
// the Maryland county tax when the company has no state tax table, all in one
// transaction (payroll_tax::seed_builtin_tax_tables). Called by the setup hook
// after the database is open, where a failure is only reported.
Status seed_default_data(db::Database& db);

}  // namespace qv::company_files
