// The Form 1099 screens' commands: the eligible vendors, what counts toward
// their totals, the account picker and the year's report. The default
// threshold is the only thing decided here.
#include <cstdint>
#include <optional>
#include <vector>

#include "lib/command_binding.hpp"
#include "models/purchases/form_1099.hpp"
#include "models/purchases/vendor.hpp"
#include "services/purchases/form_1099.hpp"
#include "services/purchases/form_1099_settings.hpp"
#include "services/purchases/vendors.hpp"

namespace qv::commands {

namespace {

Result<std::vector<models::VendorSummary>> get_1099_eligible_vendors(db::Database& db) {
    return purchases::list_1099_vendor_summaries(db);
}

Result<models::Form1099Settings> save_1099_settings(db::Database& db,
                                                    lib::Arg<"settings", models::Form1099Settings> settings) {
    return purchases::update_1099_settings(db, *settings);
}

Result<models::Form1099AccountList> get_1099_accounts(db::Database& db, lib::Arg<"taxYear", std::int32_t> year) {
    return purchases::list_1099_accounts(db, *year);
}

// Without a threshold the year's default (600 through 2025, 2000 from
// 2026); a given one, 0 included, is used unchanged.
Result<models::Form1099Report> get_1099_report(db::Database& db, lib::Arg<"taxYear", std::int32_t> year,
                                               lib::Arg<"threshold", std::optional<double>> threshold) {
    return purchases::build_1099_report(db, *year, threshold->value_or(models::default_1099_threshold(*year)));
}

}  // namespace

void register_form_1099_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_1099_eligible_vendors", &get_1099_eligible_vendors);
    lib::add_command(r, "save_1099_settings", &save_1099_settings);
    lib::add_command(r, "get_1099_accounts", &get_1099_accounts);
    lib::add_command(r, "get_1099_report", &get_1099_report);
}

}  // namespace qv::commands
