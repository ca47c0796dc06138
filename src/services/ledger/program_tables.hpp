// The fixed list of the program's own tables: the tables that the schema
// steps create, read once per process from the steps' text
// (db::schema_step_tables). SQL that must name a table it got as text (row snapshots,
// row-version reads) checks the name here first, so no outside text ever
// becomes part of a statement.
#pragma once

#include <string_view>

namespace qv::ledger {

// True when `name` is exactly the name of one of the program's tables.
bool is_program_table(std::string_view name);

}  // namespace qv::ledger
