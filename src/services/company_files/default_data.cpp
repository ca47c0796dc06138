/*
 * Passes the call and its Status straight through to the payroll tax seeding.
 */
#include "services/company_files/default_data.hpp"

#include "services/payroll_tax/default_tax_tables.hpp"

namespace qv::company_files {

Status seed_default_data(db::Database& db) { return payroll_tax::seed_builtin_tax_tables(db); }

}  // namespace qv::company_files
