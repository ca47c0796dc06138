/*
 * Binds each printed-paycheck record to JSON by pairing a key text with the member it fills. The
 * keys are what callers see, so a member may be renamed here while its key has to stay. Order
 * counts too, because the array form of a record is read by position.
 */
#include "models/payroll/paycheck_printing.hpp"

#include "json/record.hpp"

namespace qv::models {

// In the array form the default of first_check_number cannot shorten the request, as the required
// employee_ids follows it; only the trailing renumber can be left off.
QV_JSON_RECORD(PrintPaychecksRequest, field("pay_run_id", &Self::pay_run_id),
               field("bank_account_id", &Self::bank_account_id),
               field("first_check_number", &Self::first_check_number, defaulted),
               field("employee_ids", &Self::employee_ids), field("renumber", &Self::renumber, defaulted));
QV_JSON_RECORD(PaychecksArgs, field("request", &Self::request));
QV_JSON_RECORD(PrintedPaycheck, field("payroll_item_id", &Self::payroll_item_id),
               field("employee_id", &Self::employee_id), field("employee_name", &Self::employee_name),
               field("check_number", &Self::check_number), field("bank_account_id", &Self::bank_account_id),
               field("amount", &Self::amount, money));
QV_JSON_RECORD(PaychecksPrinted, field("checks", &Self::checks), field("missing_letters", &Self::missing_letters));
QV_JSON_RECORD(VoidRunArgs, field("id", &Self::id), field("reason", &Self::reason, defaulted));
// Only current and ytd are dollars and take the money option; hours stays a plain number.
QV_JSON_RECORD(StubLine, field("label", &Self::label), field("hours", &Self::hours),
               field("current", &Self::current, money), field("ytd", &Self::ytd, money));
QV_JSON_RECORD(PtoStubSummary, field("vacation_accrued", &Self::vacation_accrued),
               field("vacation_used", &Self::vacation_used), field("vacation_balance", &Self::vacation_balance),
               field("sick_balance", &Self::sick_balance));
QV_JSON_RECORD(PaycheckStubFigures, field("gross", &Self::gross), field("deductions_total", &Self::deductions_total),
               field("net", &Self::net), field("pto", &Self::pto), field("earnings", &Self::earnings),
               field("taxes_and_deductions", &Self::taxes_and_deductions),
               field("adjustments", &Self::adjustments));

}  // namespace qv::models
