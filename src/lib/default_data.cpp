/*
 * Hands seeding to the payroll tax service and returns its Status unchanged.
 */
#include "lib/default_data.hpp"

#include "services/payroll_tax/default_tax_tables.hpp"

namespace qv::lib {

Status seed_default_data(db::Database& db) { return payroll_tax::seed_builtin_tax_tables(db); }

}  // namespace qv::lib
