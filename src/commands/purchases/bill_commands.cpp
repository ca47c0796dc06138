// Commands on bills. Each change runs in one transaction with its audit row
// (services/purchases/bills.hpp, bill_void.hpp); the bill checks run first and
// their texts are the answer.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/purchases/register.hpp"
#include "lib/command_binding.hpp"
#include "models/purchases/bill.hpp"
#include "services/purchases/bill_void.hpp"
#include "services/purchases/bills.hpp"
#include "util/dates.hpp"

namespace qv::commands::purchases_detail {

namespace {

Result<std::vector<models::BillSummary>> get_bills(db::Database& db, lib::Arg<"filter", models::BillFilter> filter) {
    return purchases::list_bill_summaries(db, *filter);
}

// How many bills get_bills would list with the same filter, its paging aside.
Result<std::int64_t> count_bills(db::Database& db, lib::Arg<"filter", models::BillFilter> filter) {
    return purchases::count_bill_list(db, *filter);
}

// The list's four figures over every bill of the filter, on today's local date.
Result<models::BillListTotals> get_bill_totals(db::Database& db, lib::Arg<"filter", models::BillFilter> filter) {
    return purchases::bill_list_totals(db, *filter, dates::local_today());
}

Result<models::Bill> get_bill(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return purchases::load_bill(db, *id);
}

Result<std::string> get_next_bill_number(db::Database& db) { return purchases::compute_next_bill_number(db); }

std::expected<std::int64_t, std::string> create_bill(db::Database& db, lib::Arg<"bill", models::Bill> bill) {
    auto id = purchases::save_new_bill(db, *bill);
    if (!id) return std::unexpected(format_app_error(id.error()));
    return *id;
}

std::expected<void, std::string> update_bill(db::Database& db, lib::Arg<"bill", models::Bill> bill) {
    if (auto r = purchases::save_bill_changes(db, *bill); !r) return std::unexpected(format_app_error(r.error()));
    return {};
}

Status delete_bill(db::Database& db, lib::Arg<"id", std::int64_t> id) { return purchases::remove_bill(db, *id); }

Status void_bill(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return purchases::void_bill_with_audit(db, *id);
}

}  // namespace

void register_bill_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_bills", &get_bills);
    lib::add_command(r, "count_bills", &count_bills);
    lib::add_command(r, "get_bill_totals", &get_bill_totals);
    lib::add_command(r, "get_bill", &get_bill);
    lib::add_command(r, "get_next_bill_number", &get_next_bill_number);
    lib::add_command(r, "create_bill", &create_bill);
    lib::add_command(r, "update_bill", &update_bill);
    lib::add_command(r, "delete_bill", &delete_bill);
    lib::add_command(r, "void_bill", &void_bill);
}

}  // namespace qv::commands::purchases_detail
