/*
 * Maps workers' compensation classes, tax payments and the withholding reclassification rows to
 * JSON. Reclassification has two separate records, one for sums by period and one for single
 * paychecks.
 */
#include "models/payroll_tax/payroll_tax_settings.hpp"

#include "json/record.hpp"

namespace qv::models {

// rate_per_100 is a rate and not marked money: 1.25 on 40,000 of wages is a premium of 500.
QV_JSON_RECORD(WorkersCompClass,
               field("id", &Self::id),
               field("code", &Self::code),
               field("description", &Self::description),
               field("state", &Self::state),
               field("rate_per_100", &Self::rate_per_100),
               field("is_active", &Self::is_active, defaulted));

// The payee has its own keys beside the bare kind: a row stored as "local_tax:7" is represented as
// tax_type "local_tax" with local_tax_id 7, and "state_withholding:PA" as "state_withholding" with
// state_code "PA".
QV_JSON_RECORD(TaxPayment,
               field("id", &Self::id),
               field("tax_type", &Self::tax_type),
               field("payment_date", &Self::payment_date),
               field("amount", &Self::amount, money),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end),
               field("reference_number", &Self::reference_number),
               field("notes", &Self::notes),
               field("bank_account_id", &Self::bank_account_id),
               field("journal_entry_id", &Self::journal_entry_id),
               field("created_at", &Self::created_at),
               field("state_code", &Self::state_code),
               field("local_tax_id", &Self::local_tax_id));

// state is optional, so sums without a known state can still be listed.
QV_JSON_RECORD(WithholdingReclassPeriod,
               field("state", &Self::state),
               field("year", &Self::year),
               field("quarter", &Self::quarter),
               field("state_amount", &Self::state_amount, money),
               field("federal_amount", &Self::federal_amount, money),
               field("paychecks", &Self::paychecks),
               field("employees", &Self::employees));

// The ids go out with the pay date and employee name, so a row can be shown and traced to its
// paycheck without another lookup.
QV_JSON_RECORD(WithholdingReclassPaycheck,
               field("payroll_item_id", &Self::payroll_item_id),
               field("pay_run_id", &Self::pay_run_id),
               field("pay_date", &Self::pay_date),
               field("employee_id", &Self::employee_id),
               field("employee_name", &Self::employee_name),
               field("state", &Self::state),
               field("amount", &Self::amount, money),
               field("state_extra_now", &Self::state_extra_now, money),
               field("legacy_federal_now", &Self::legacy_federal_now, money));

}  // namespace qv::models
