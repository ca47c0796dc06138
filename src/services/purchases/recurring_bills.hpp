// Recurring bills: templates of bills a vendor sends again and again, their
// checks, their stored lines, and the raising of real bills from them, one
// on request or every due one as of a date, catching up missed periods. Each
// raised bill is an ordinary bill (create_bill_tx) linked to its template.
//
// Dates step by ledger::step_recurring_date (the calendar of every recurring
// document: month ends stay month ends). Nothing here writes an audit row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/purchases/recurring_bill.hpp"

namespace qv::db {
class Database;
}

namespace qv::purchases {

// Most bills one due run raises for one template.
inline constexpr int kMaxRecurringBillsPerRun = 36;

Result<std::vector<models::RecurringBill>> fetch_recurring_bills(db::Database& db);
// NotFound "Recurring bill {id} not found".
Result<models::RecurringBill> fetch_recurring_bill(db::Database& db, std::int64_t id);

// The checks of a save, in this order (Validation):
//   name blank: "Give the recurring bill a name, e.g. \"Office rent\""
//   the vendor cannot be loaded: "Choose the vendor the bill comes from"
//   next_run_date, then a non-blank end_date, as real "YYYY-MM-DD" days
//       (labels "Next bill date", "End date")
//   interval_count below 1: "Repeat every 1 or more periods"
//   no lines: "A recurring bill needs at least one line"
//   a line without account (below 1) or description (blank):
//       "Every line needs an account and a description"
//   due_days below 0: "Days until due cannot be negative"
//   the next date or the due date beyond the years 0-9999 (a huge interval or
//   number of days): the out-of-range message naming the template.
Status validate_recurring_bill(db::Database& db, const models::RecurringBill& recurring);

// The template_data text of the lines: id, bill_id and account_name cleared,
// line_total = quantity x unit_price in cents, line_order = position.
std::string build_recurring_template_data(const std::vector<models::BillLineItem>& lines);

// Checks, stores (name trimmed, blank end date as none) and reads back.
Result<models::RecurringBill> insert_recurring_bill(db::Database& db, const models::RecurringBill& recurring);
// No id: "Recurring bill id required" first; then as insert. last_run_date is
// never written here. No row: NotFound "Recurring bill {id} not found".
Result<models::RecurringBill> update_recurring_bill_row(db::Database& db, const models::RecurringBill& recurring);
// In one transaction: the raised bills lose their link, the template goes.
// An unknown id: NotFound "Recurring bill {id} not found", nothing changed.
Status delete_recurring_bill_tx(db::Database& db, std::int64_t id);

// Raises the bill of the template's stored next date, in one transaction:
// the next bill number, create_bill_tx, the bill's link, and the schedule
// moved on (last_run_date = that date). The schedule is read again inside the
// transaction: when its next date is no longer the one of `recurring` (raised
// meanwhile), nothing is raised (Validation "\"{name}\" was raised meanwhile;
// nothing more was raised. Look at its next bill date and try again.").
// Refused too: no id ("Recurring bill id required"), an unreadable template
// ("The lines of the recurring bill \"{name}\" can't be read, so no bill was
// raised. Open it and enter its lines again."), an unreadable next date
// ("\"{name}\" has an unreadable next date"), a next or due date out of range.
// Days until due: due_days, else the vendor's payment terms, else 30.
Result<models::RecurringBillRunResult> generate_recurring_bill(db::Database& db,
                                                               const models::RecurringBill& recurring);

// The next bill of one template, early or paused alike; refused once its
// next date is after its end date ("\"{name}\" ended on {end}; there is no
// next bill to raise.").
Result<models::RecurringBillRunResult> raise_next_recurring_bill(db::Database& db, std::int64_t id);

// Every template due on `as_of`, in list order, each raised until it is no
// longer due (at most kMaxRecurringBillsPerRun bills). The first failure ends
// the run with its error; the bills raised before it stay (each committed its
// own transaction). A period another run raised meanwhile is not raised again.
Result<std::vector<models::RecurringBillRunResult>> run_due_recurring_bills(db::Database& db, std::string_view as_of);

// Active, next_run_date <= date and, with an end date, next_run_date <= end
// date (texts compared byte-wise).
bool recurring_bill_is_due(const models::RecurringBill& recurring, std::string_view date);

}  // namespace qv::purchases
