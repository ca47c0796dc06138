// A printed paycheck's check replaced by a new number, and the pay-run
// detail's lists of reissues and of paychecks later taken back by voids.
// Every rule, the date check included, lives in the services.
#include <vector>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "models/payroll/payroll_requests.hpp"
#include "services/payroll/payroll_void_service.hpp"
#include "services/payroll/paycheck_service.hpp"

namespace qv::commands::payroll_detail {

namespace {

// The new check; the void entry, the reissue row, the paycheck change and the
// audit row are written in one transaction.
Result<models::PrintedPaycheck> reissue_paycheck(db::Database& db,
                                                 lib::Arg<"request", models::ReissuePaycheck> request) {
    return payroll::record_paycheck_reissue(db, *request);
}

// In the order the reissues were made.
Result<std::vector<models::PaycheckReissue>> get_paycheck_reissues(db::Database& db,
                                                                   lib::Arg<"payRunId", std::int64_t> pay_run_id) {
    return payroll::list_paycheck_reissues(db, *pay_run_id);
}

// The paychecks of the runs voiding this one, newest void run first.
Result<std::vector<models::VoidedPaycheck>> get_voided_paychecks(db::Database& db,
                                                                 lib::Arg<"payRunId", std::int64_t> pay_run_id) {
    return payroll::get_voided_paychecks(db, *pay_run_id);
}

}  // namespace

void register_paycheck_reissue_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "reissue_paycheck", &reissue_paycheck);
    lib::add_command(r, "get_paycheck_reissues", &get_paycheck_reissues);
    lib::add_command(r, "get_voided_paychecks", &get_voided_paychecks);
}

}  // namespace qv::commands::payroll_detail
