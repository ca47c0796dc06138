// Writing the built-in 2026 withholding set into a company.
#pragma once

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// When the company has no state tax table at all (any state, any year, active
// or not): writes the 51 built-in 2026 tables with their 312 brackets and,
// unless a definition of exactly that name exists, the local tax "MD County
// Income Tax (resident)". Everything runs in one transaction: on a failure
// nothing is kept and the error is returned, so the next start tries again.
// A company with any table gets nothing. Called by the start-up step (through
// company_files::seed_default_data) and by company creation.
Status seed_builtin_tax_tables(db::Database& db);

}  // namespace qv::payroll_tax
