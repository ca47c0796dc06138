// Commands on the vendor list and the subcontractor summary. Each change runs
// in one transaction with its audit row (services/purchases/vendors.hpp).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/purchases/register.hpp"
#include "lib/command_binding.hpp"
#include "models/purchases/vendor.hpp"
#include "repositories/sales/party_choices.hpp"
#include "services/purchases/vendors.hpp"
#include "util/dates.hpp"

namespace qv::commands::purchases_detail {

namespace {


// For the vendor list itself; a form's vendor picker uses search_vendors, which answers the
// smaller PartyChoice rows.
Result<std::vector<models::VendorSummary>> get_vendors(db::Database& db,
                                                       lib::Arg<"filter", models::VendorFilter> filter) {
    return purchases::list_vendor_summaries(db, *filter);
}

// A form's vendor choice: a page of the active vendors whose name starts with
// `text` (20 unless `limit`, at most 100), or with `id` that vendor.
Result<std::vector<models::PartyChoice>> search_vendors(db::Database& db, lib::Arg<"text", std::optional<std::string>> text,
                                                        lib::Arg<"limit", std::optional<std::int32_t>> limit,
                                                        lib::Arg<"id", std::optional<std::int64_t>> id) {
    // Absent arguments are settled here in two ways: a missing text becomes an empty one and a
    // missing limit the default, while the id stays optional so the service can tell whether one
    // was sent. A limit of 50 is passed on as 50.
    return purchases::search_vendor_choices(db, text->value_or(std::string()),
                                            limit->value_or(repo::kPartyChoiceDefaultLimit), *id);
}

Result<models::Vendor> get_vendor(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return purchases::load_vendor(db, *id);
}

// The check comes first, so a refused vendor never reaches add_vendor. Both a refusal and a
// service error end up as plain text, the second by way of format_app_error.
std::expected<std::int64_t, std::string> create_vendor(db::Database& db, lib::Arg<"vendor", models::Vendor> vendor) {
    if (auto refusal = purchases::validate_vendor(*vendor)) return std::unexpected(*refusal);
    auto id = purchases::add_vendor(db, *vendor);
    if (!id) return std::unexpected(format_app_error(id.error()));
    return *id;
}

// Runs the same check as create_vendor, so a rule added to validate_vendor holds for new and
// changed vendors alike.
std::expected<void, std::string> update_vendor(db::Database& db, lib::Arg<"vendor", models::Vendor> vendor) {
    if (auto refusal = purchases::validate_vendor(*vendor)) return std::unexpected(*refusal);
    if (auto r = purchases::change_vendor(db, *vendor); !r) return std::unexpected(format_app_error(r.error()));
    // Success carries no value; the empty braces build a std::expected<void> that holds no error.
    return {};
}

Status delete_vendor(db::Database& db, lib::Arg<"id", std::int64_t> id) { return purchases::remove_vendor(db, *id); }

// Without a year: the year of today's local date.
Result<std::vector<models::SubcontractorSummaryRow>> get_subcontractor_summary(
    db::Database& db, lib::Arg<"year", std::optional<std::int32_t>> year) {
    // The first four characters of the date are read as the year, so "2025-03-09" gives 2025. A
    // date text that did not begin with the year would break this. value_or evaluates its argument
    // first, so the clock is read even when a year was sent.
    const std::int32_t tax_year = year->value_or(std::stoi(dates::local_today().substr(0, 4)));
    return purchases::collect_subcontractor_summary(db, tax_year);
}

}  // namespace

// Names are tied to functions here and nowhere else in this group, so a new vendor command needs
// both its function above and a line below.
void register_vendor_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_vendors", &get_vendors);
    lib::add_command(r, "get_vendor", &get_vendor);
    lib::add_command(r, "search_vendors", &search_vendors);
    lib::add_command(r, "create_vendor", &create_vendor);
    lib::add_command(r, "update_vendor", &update_vendor);
    lib::add_command(r, "delete_vendor", &delete_vendor);
    lib::add_command(r, "get_subcontractor_summary", &get_subcontractor_summary);
}

}  // namespace qv::commands::purchases_detail
