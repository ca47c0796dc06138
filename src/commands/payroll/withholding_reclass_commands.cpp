// The notice about withholding booked as other deductions on earlier
// paychecks, its acknowledgement, and the split of one paycheck's amount into
// federal and state tax. Failures answer the service error's text.
#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll_tax/withholding_reclass.hpp"
#include "services/payroll_tax/withholding_reclass.hpp"

namespace qv::commands::payroll_detail {

namespace {

Result<models::WithholdingReclassNotice> get_withholding_reclass_notice(db::Database& db) {
    return payroll_tax::build_withholding_reclass_notice(db);
}

Status acknowledge_withholding_reclass(db::Database& db) { return payroll_tax::store_reclass_acknowledgement(db); }

Status resolve_withholding_reclass(db::Database& db, lib::Arg<"payrollItemId", std::int64_t> payroll_item_id,
                                   lib::Arg<"federalAmount", double> federal_amount,
                                   lib::Arg<"stateAmount", double> state_amount) {
    return payroll_tax::apply_withholding_reclass(db, *payroll_item_id, *federal_amount, *state_amount);
}

}  // namespace

void register_withholding_reclass_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_withholding_reclass_notice", &get_withholding_reclass_notice);
    lib::add_command(r, "acknowledge_withholding_reclass", &acknowledge_withholding_reclass);
    lib::add_command(r, "resolve_withholding_reclass", &resolve_withholding_reclass);
}

}  // namespace qv::commands::payroll_detail
