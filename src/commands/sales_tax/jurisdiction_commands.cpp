// Commands on tax jurisdictions: one store call each.
#include <cstdint>
#include <vector>

#include "commands/sales_tax/register.hpp"
#include "lib/command_binding.hpp"
#include "models/sales_tax/tax_jurisdiction.hpp"
#include "services/sales_tax/jurisdictions.hpp"

namespace qv::commands::sales_tax_detail {

namespace {

// The text inside lib::Arg is the name the argument goes by in the call, so changing it changes
// what callers must send.
Result<std::vector<models::TaxJurisdictionRow>> get_tax_jurisdictions(
    db::Database& db, lib::Arg<"filter", models::TaxJurisdictionFilter> filter) {
    return sales_tax::list_tax_jurisdictions(db, *filter);
}

Result<models::TaxJurisdiction> get_tax_jurisdiction(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales_tax::load_tax_jurisdiction(db, *id);
}

// Answers only the number the insert gives back; a caller that wants the stored row asks
// get_tax_jurisdiction for it.
Result<std::int64_t> create_tax_jurisdiction(db::Database& db,
                                             lib::Arg<"jurisdiction", models::TaxJurisdiction> jurisdiction) {
    return sales_tax::insert_tax_jurisdiction(db, *jurisdiction);
}

// No separate id is taken, so the row to change has to be told from the jurisdiction itself.
Status update_tax_jurisdiction(db::Database& db, lib::Arg<"jurisdiction", models::TaxJurisdiction> jurisdiction) {
    return sales_tax::store_tax_jurisdiction_changes(db, *jurisdiction);
}

// Adds no check of its own: a refusal to delete comes from the store call.
Status delete_tax_jurisdiction(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales_tax::remove_tax_jurisdiction(db, *id);
}

}  // namespace

// The handlers above are local to this file, so the registry is the only way to reach them.
void register_jurisdiction_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_tax_jurisdictions", &get_tax_jurisdictions);
    lib::add_command(r, "get_tax_jurisdiction", &get_tax_jurisdiction);
    lib::add_command(r, "create_tax_jurisdiction", &create_tax_jurisdiction);
    lib::add_command(r, "update_tax_jurisdiction", &update_tax_jurisdiction);
    lib::add_command(r, "delete_tax_jurisdiction", &delete_tax_jurisdiction);
}

}  // namespace qv::commands::sales_tax_detail
