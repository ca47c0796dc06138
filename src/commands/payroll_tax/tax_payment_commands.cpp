// The payroll tax payment and liability commands: recording, listing and
// deleting tax payments, the withholdings still owed for a range and the
// year's liability summary by quarter.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/payroll_tax/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/tax_liability.hpp"
#include "models/payroll/withholdings.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"
#include "repositories/payroll_tax/tax_payment_rows.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll/withholdings_owed.hpp"
#include "services/payroll_tax/tax_payments.hpp"

namespace qv::commands::payroll_tax_detail {

namespace {

using models::TaxPayment;

// Uses the checked form of the service call, so a payment the service refuses comes back as an
// error in place of the number.
Result<std::int64_t> create_tax_payment(db::Database& db, lib::Arg<"payment", TaxPayment> payment) {
    return payroll_tax::create_tax_payment_checked(db, *payment);
}

// Reads directly from the repository, passing the filter on untouched, while recording and
// deleting go through the service.
Result<std::vector<TaxPayment>> get_tax_payments(db::Database& db,
                                                 lib::Arg<"filter", models::TaxPaymentFilter> filter) {
    return repo::find_tax_payments(db, *filter);
}

// Keep this call on the service: the repository is used in this group only for listing, and going
// around the service would skip whatever it does on removal.
Status delete_tax_payment(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return payroll_tax::remove_tax_payment(db, *id);
}

// Calculated by the payroll service, not the payroll_tax one used for payments above. Both dates
// are passed on as plain text, in the order start, end; having the same type, they could be
// swapped without a compile error.
Result<std::vector<models::WithholdingOwedRow>> get_withholdings_owed(db::Database& db,
                                                                      lib::Arg<"startDate", std::string> start,
                                                                      lib::Arg<"endDate", std::string> end) {
    return payroll::withholdings_owed(db, *start, *end);
}

// Takes a whole year and no quarter, since the reply itself holds the split by quarter.
Result<models::TaxLiabilitySummary> get_tax_liability_summary(db::Database& db, lib::Arg<"year", std::int32_t> year) {
    return payroll::compute_tax_liability_summary(db, *year);
}

}  // namespace

// The registry keeps what is added through this call; a handler written above without a line here
// cannot be called by name.
void register_tax_payment_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "create_tax_payment", &create_tax_payment);
    lib::add_command(r, "get_tax_payments", &get_tax_payments);
    lib::add_command(r, "delete_tax_payment", &delete_tax_payment);
    lib::add_command(r, "get_withholdings_owed", &get_withholdings_owed);
    lib::add_command(r, "get_tax_liability_summary", &get_tax_liability_summary);
}

}  // namespace qv::commands::payroll_tax_detail
