/*
 * Answers by one lookup in the set the schema steps yield.
 */
#include "services/ledger/program_tables.hpp"

#include "db/migrations.hpp"

namespace qv::ledger {

bool is_program_table(std::string_view name) { return db::schema_step_tables().contains(name); }

}  // namespace qv::ledger
