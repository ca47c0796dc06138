// The settings screen's tax rate commands (services/sales_tax/tax_rates.hpp):
// the active list, the rates whose tax reports to no jurisdiction, and
// checked saves that leave every rate reporting to a jurisdiction and in
// which a new default rate takes the flag from every other rate.
#include <cstdint>
#include <vector>

#include "commands/settings/settings_commands.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/customer_contact.hpp"
#include "services/sales_tax/tax_rates.hpp"

namespace qv::commands {

namespace {

Result<std::vector<models::TaxRate>> get_tax_rates(db::Database& db) { return sales::list_active_tax_rates(db); }

Result<std::vector<models::UnreportedTaxRate>> get_unreported_tax_rates(db::Database& db) {
    return sales::list_unreported_tax_rates(db);
}

Result<std::int64_t> create_tax_rate(db::Database& db, lib::Arg<"rate", models::TaxRate> rate) {
    auto saved = sales::save_new_tax_rate(db, *rate);
    if (!saved) return fail(saved.error());
    return saved->id;
}

Status update_tax_rate(db::Database& db, lib::Arg<"rate", models::TaxRate> rate) {
    if (auto saved = sales::save_tax_rate(db, *rate); !saved) return fail(saved.error());
    return {};
}

}  // namespace

void register_tax_rate_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "get_tax_rates", &get_tax_rates);
    lib::add_command(registry, "create_tax_rate", &create_tax_rate);
    lib::add_command(registry, "update_tax_rate", &update_tax_rate);
    lib::add_command(registry, "get_unreported_tax_rates", &get_unreported_tax_rates);
}

}  // namespace qv::commands
