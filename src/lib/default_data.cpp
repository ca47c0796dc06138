#include "lib/default_data.hpp"

namespace qv::lib {

// Hook point for the payroll tax area's built-in tables: it will call its
// `seed_builtin_tax_tables(db)` here. Nothing to seed yet.
Status seed_default_data(db::Database&) { return {}; }

}  // namespace qv::lib
