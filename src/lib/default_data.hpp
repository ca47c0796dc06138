// Built-in default data added to the open company at every start.
#pragma once

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::lib {

// Seeds the built-in state withholding tables and local tax definitions when
// the company has none. Called by the setup hook after the database is open;
// a failure is only reported. Until the payroll tax tables exist this adds
// nothing and succeeds (default_data.cpp is where they are called from).
Status seed_default_data(db::Database& db);

}  // namespace qv::lib
