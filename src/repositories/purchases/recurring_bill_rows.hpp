// Recurring bill templates: the stored text of their lines, the row reader and
// the two reads of the recurring bill service. Every function runs on the
// caller's connection (the caller holds the connection lock and may be inside
// a transaction).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/purchases/recurring_bill.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The compact JSON {"lines":[...]} of the lines as given.
std::string recurring_bill_template_text(const std::vector<models::BillLineItem>& lines);

// Decodes a stored template: the object {"lines":[...]} (other keys skipped,
// "lines" named once), the record's array form [[...]], or a bare array of
// lines. Anything else is unreadable: the reader's message. An empty list is
// a readable template without lines.
std::expected<std::vector<models::BillLineItem>, std::string> decode_recurring_bill_template(std::string_view text);

// One row by position (r.id, r.name, r.vendor_id, v.company_name, r.frequency,
// r.interval_count, r.next_run_date, r.end_date, r.last_run_date, r.due_days,
// r.reference_number, r.notes, r.tax_amount, r.template_data, r.is_active,
// r.created_at, r.updated_at). The template (13) and the tax (12) are read
// first; an unreadable template gives no lines and `template_error`, never a
// failed row. An unknown frequency word reads monthly; total =
// round(sum of line totals + tax) to cents.
DbResult<models::RecurringBill> read_recurring_bill_row(const db::Stmt& st);

// Every template, active first, then by next run date and name.
Result<std::vector<models::RecurringBill>> list_recurring_bill_rows(db::Connection& conn);
// One template; NotFound "Recurring bill {id} not found".
Result<models::RecurringBill> load_recurring_bill_row(db::Connection& conn, std::int64_t id);

}  // namespace qv::repo
