// The employer's IDs with the states and localities it withholds for: the
// list the payroll tax settings show, and the one save.
#pragma once

#include <vector>

#include "app_error.hpp"
#include "models/payroll_tax/employer_tax_id.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// Keeps the ID of one state (a code of the 50 states or DC, any case) or one
// defined local tax, trimmed; a blank ID removes the one kept. Refused in
// words: neither or both named, an unknown state or local tax, an ID over 40
// characters. One transaction; returns the list as it then stands.
Result<std::vector<models::EmployerTaxId>> save_employer_tax_id(db::Database& db,
                                                                const models::EmployerTaxIdArgs& args);

}  // namespace qv::payroll_tax
