// Storage of recurring invoice schedules: the two row readers, one schedule,
// the list, the due selection and the writes. Every function runs on the
// caller's connection (the caller holds the connection lock and may be
// inside a transaction). `today` is the local civil day "%Y-%m-%d", bound as
// a parameter: the database's own date('now') is the UTC day.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/recurring_invoice.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// By position: ri.id, ri.customer_id, the customer's listed name (NULL reads
// as ""), ri.frequency, ri.interval_count, ri.next_run_date, ri.last_run_date,
// ri.auto_send, ri.is_active. An unknown frequency word reads monthly.
DbResult<models::RecurringInvoiceListEntry> read_recurring_invoice_list_row(const db::Stmt& st);
// By name, strictly (a missing column fails the row): every column of
// recurring_invoices plus `customer_name`. `cols` is resolved on the first
// row of the statement and reused for the rest.
DbResult<models::RecurringInvoice> read_recurring_invoice_row(const db::Stmt& st, rows::ColumnLookup& cols);

// One schedule with its customer's name; an unknown id (or a missing
// customer row) is NotFound "Recurring invoice {id} not found"; a row that
// cannot be read or a failing statement stays a database error.
Result<models::RecurringInvoice> load_recurring_invoice(db::Connection& conn, std::int64_t id);

// The list, soonest next run first: only the customer's when given, only
// active or inactive ones when given, and with due_only only those whose next
// run is on or before `today`. Schedules whose customer row is gone are left
// out.
Result<std::vector<models::RecurringInvoiceListEntry>> fetch_recurring_invoices(
    db::Connection& conn, const models::RecurringInvoiceFilter& filter, std::string_view today);

// What a due run works through: active schedules whose next run is on or
// before `today` and whose end date is none or on or after `today`, soonest
// first. The first unreadable row fails the whole selection.
Result<std::vector<models::RecurringInvoice>> select_due_recurring_invoices(db::Connection& conn,
                                                                           std::string_view today);

// Inserts the nine stored columns (last_run_date stays NULL); the new id.
Result<std::int64_t> insert_recurring_invoice(db::Connection& conn, const models::RecurringInvoice& r);
// Overwrites the nine stored columns and updated_at of the row with r.id
// (Validation "Recurring invoice ID required" without one); last_run_date is
// kept. No row with that id: NotFound "Recurring invoice {id} not found".
Status update_recurring_invoice_row(db::Connection& conn, const models::RecurringInvoice& r);
// Sets last_run_date, next_run_date and updated_at.
Status set_recurring_run_dates(db::Connection& conn, std::int64_t id, std::string_view last_run,
                               std::string_view next_run);
// Deletes the row; an unknown id: NotFound "Recurring invoice {id} not found".
Status delete_recurring_invoice_row(db::Connection& conn, std::int64_t id);

}  // namespace qv::repo
