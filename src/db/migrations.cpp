#include "db/migrations.hpp"

#include "db/connection.hpp"

namespace qv::db {

// Placeholder until the schema steps land: nothing to apply yet.
std::expected<void, std::string> run_migrations(Connection&) { return {}; }

}  // namespace qv::db
