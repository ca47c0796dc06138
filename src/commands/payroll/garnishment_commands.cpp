// Garnishment orders and the advance balance of one employee. None writes an
// audit row.
#include <vector>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/payroll_records.hpp"
#include "services/payroll/garnishments.hpp"

namespace qv::commands::payroll_detail {

namespace {

using models::Garnishment;

// A failing query answers the database error, not 0.
Result<double> get_advance_balance(db::Database& db, lib::Arg<"employeeId", std::int64_t> employee_id) {
    return payroll::advance_balance_of(db, *employee_id);
}

// The list is asked for by employee, whereas the delete below takes the id of one order.
Result<std::vector<Garnishment>> get_garnishments(db::Database& db, lib::Arg<"employeeId", std::int64_t> employee_id) {
    return payroll::list_garnishments(db, *employee_id);
}

// Answers a 64-bit integer instead of the stored order, so a caller wanting the full record has to
// read the list again.
Result<std::int64_t> create_garnishment(db::Database& db, lib::Arg<"garnishment", Garnishment> g) {
    return payroll::insert_garnishment(db, *g);
}

// Success has no value to return. The order is picked by the record's own contents, since no id
// comes with it.
Status update_garnishment(db::Database& db, lib::Arg<"garnishment", Garnishment> g) {
    return payroll::store_garnishment(db, *g);
}

// The id is handed on unchecked; an id without a row is the service's case.
Status delete_garnishment(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return payroll::remove_garnishment(db, *id);
}

}  // namespace

// Each command added above needs its own line here, or the front end can't call it.
void register_garnishment_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_advance_balance", &get_advance_balance);
    lib::add_command(r, "get_garnishments", &get_garnishments);
    lib::add_command(r, "create_garnishment", &create_garnishment);
    lib::add_command(r, "update_garnishment", &update_garnishment);
    lib::add_command(r, "delete_garnishment", &delete_garnishment);
}

}  // namespace qv::commands::payroll_detail
