// Commands of late fees and payment reminders. Late fees and reminders run
// only when asked. The runs charge each invoice in its own transaction; each
// charge and each waiver writes the invoice's audit row in its service. The
// two reminder-sending commands need the e-mail settings and are registered
// with the e-mail area.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/sales/invoice_commands.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/invoice.hpp"
#include "services/sales/late_fee_run.hpp"
#include "services/sales/late_fee_waiver.hpp"
#include "services/sales/reminders.hpp"

namespace qv::commands {

namespace {

using OptionalDate = std::optional<std::string>;

Result<models::LateFeeRunResult> process_pending_late_fees(db::Database& db, lib::Arg<"asOf", OptionalDate> as_of) {
    if (*as_of) return sales::apply_due_late_fees(db, **as_of);
    return sales::run_pending_late_fees(db);
}

Result<models::LateFeeResult> apply_invoice_late_fee(db::Database& db, lib::Arg<"invoiceId", std::int64_t> id,
                                                     lib::Arg<"asOf", OptionalDate> as_of) {
    return sales::charge_invoice_late_fee(db, *id, as_of->value_or(sales::today_string()));
}

Result<std::vector<models::Invoice>> get_invoices_needing_late_fees(db::Database& db,
                                                                    lib::Arg<"asOf", OptionalDate> as_of) {
    return sales::invoices_due_for_late_fee(db, as_of->value_or(sales::today_string()));
}

Result<models::LateFeeWaiveResult> waive_invoice_late_fees(db::Database& db, lib::Arg<"invoiceId", std::int64_t> id,
                                                           lib::Arg<"date", OptionalDate> date) {
    return sales::waive_late_fees(db, *id, date->value_or(sales::today_string()));
}

Result<std::vector<models::Invoice>> get_invoices_needing_reminders(db::Database& db) {
    return sales::invoices_due_for_reminder(db, sales::today_string());
}

}  // namespace

void register_late_fee_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "process_pending_late_fees", &process_pending_late_fees);
    lib::add_command(r, "apply_invoice_late_fee", &apply_invoice_late_fee);
    lib::add_command(r, "get_invoices_needing_late_fees", &get_invoices_needing_late_fees);
    lib::add_command(r, "waive_invoice_late_fees", &waive_invoice_late_fees);
    lib::add_command(r, "get_invoices_needing_reminders", &get_invoices_needing_reminders);
}

}  // namespace qv::commands
