// Commands on recurring bills (services/purchases/recurring_bills.hpp); they
// run as tasks of the dispatch and write no audit rows. A service failure
// answers the error's display text.
#include <cstdint>
#include <vector>

#include "commands/purchases/register.hpp"
#include "lib/command_binding.hpp"
#include "models/purchases/recurring_bill.hpp"
#include "services/purchases/recurring_bills.hpp"
#include "util/dates.hpp"

namespace qv::commands::purchases_detail {

namespace {

using models::RecurringBill;
using models::RecurringBillRunResult;

Result<std::vector<RecurringBill>> list_recurring_bills(db::Database& db) {
    return purchases::fetch_recurring_bills(db);
}

// Answers the full record, not an id, so the caller can show the service's version of it instead
// of the one it sent.
Result<RecurringBill> create_recurring_bill(db::Database& db, lib::Arg<"recurring", RecurringBill> recurring) {
    return purchases::insert_recurring_bill(db, *recurring);
}

// Also answers the record. Which recurring bill to change is told by the record itself.
Result<RecurringBill> update_recurring_bill(db::Database& db, lib::Arg<"recurring", RecurringBill> recurring) {
    return purchases::update_recurring_bill_row(db, *recurring);
}

Status delete_recurring_bill(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return purchases::delete_recurring_bill_tx(db, *id);
}

// Works on one recurring bill and passes no date, unlike generate_due_recurring_bills, which hands
// today's date to the service. It answers one run result, the other a list of them.
Result<RecurringBillRunResult> generate_next_recurring_bill(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return purchases::raise_next_recurring_bill(db, *id);
}

// Everything due today (local date).
Result<std::vector<RecurringBillRunResult>> generate_due_recurring_bills(db::Database& db) {
    // The date is read from the clock at each call and handed in as an argument, so the service
    // works on one fixed day even if midnight passes during the run.
    return purchases::run_due_recurring_bills(db, dates::local_today());
}

}  // namespace

// The two generate commands differ by one word in their names; pairing a name with the wrong
// function would compile, since the registry takes functions of differing signatures.
void register_recurring_bill_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "list_recurring_bills", &list_recurring_bills);
    lib::add_command(r, "create_recurring_bill", &create_recurring_bill);
    lib::add_command(r, "update_recurring_bill", &update_recurring_bill);
    lib::add_command(r, "delete_recurring_bill", &delete_recurring_bill);
    lib::add_command(r, "generate_next_recurring_bill", &generate_next_recurring_bill);
    lib::add_command(r, "generate_due_recurring_bills", &generate_due_recurring_bills);
}

}  // namespace qv::commands::purchases_detail
