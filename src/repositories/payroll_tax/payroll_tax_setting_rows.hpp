// Row readers of the payroll tax settings (the queries live with their
// callers). Each copies its columns unchanged; a column that does not convert
// fails the row, and with it the caller's whole list. The employer SUTA rate
// reader is in suta_rate_rows.hpp and the state tax kind parser in
// state_tax_table_rows.hpp.
#pragma once

#include "db/db_error.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"

namespace qv::db {
class Stmt;
}

namespace qv::repo {

// By position: id (optional), code, description, state, rate_per_100,
// is_active (true only for exactly 1).
DbResult<models::WorkersCompClass> read_workers_comp_class_rows(const db::Stmt& st);

// By name: the eleven tax_payments columns (a tax_type "{kind}:{whom}" split
// into the kind and its state_code, or local_tax_id for "local_tax"; bank_account_id and
// journal_entry_id absent when NULL or missing in an old file).
DbResult<models::TaxPayment> read_tax_payment_rows(const db::Stmt& st);

// By position: state, year, quarter, state_amount, federal_amount,
// paychecks, employees.
DbResult<models::WithholdingReclassPeriod> read_reclass_period_rows(const db::Stmt& st);

// By position: payroll_item_id, pay_run_id, pay_date, employee_id,
// employee_name, state, amount, state_extra_now, legacy_federal_now.
DbResult<models::WithholdingReclassPaycheck> read_reclass_paycheck_rows(const db::Stmt& st);

}  // namespace qv::repo
