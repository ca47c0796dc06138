// The dashboard's open documents, read as groups by due date (a few
// thousand rows however many documents there are) from the groups the file
// keeps of them (db/open_due_totals.hpp), or from indexes that hold only the
// open ones when those are not there, and the open credits as the agings
// read them. The
// caller holds the connection lock. Amounts are home cents: each document's
// open amount at home (repositories/ledger/home_amount_sql.hpp) rounded to
// cents once, as the agings and the lists take it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_error.hpp"
#include "models/reports/aging.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// Open documents of one due date and one standing as of `today`.
struct OpenDueGroup {
    std::string due_date;        // "%Y-%m-%d" as stored
    bool overdue = false;        // overdue as of today (the invoice list's rule; for bills: due before today, owed)
    bool owed = false;           // something owed (a balance due above half a cent)
    bool dated_later = false;    // dated after today: not yet on an aging as of today
    std::int64_t home_cents = 0; // the documents' open amounts at home, each rounded to cents
    std::int64_t count = 0;      // documents
};

// Open invoices (status none of "paid", "void", "draft") by due date, as of
// `today`. An invoice is overdue as the invoice list reads it that day
// (repositories/sales/invoice_status_sql.hpp): open, due before today and
// something owed, or marked overdue by a late fee charged by its due day.
DbResult<std::vector<OpenDueGroup>> read_open_invoice_due_groups(db::Connection& c, std::string_view today);

// Open bills (status none of "paid", "void", "draft") by due date: overdue
// when due before today with something owed.
DbResult<std::vector<OpenDueGroup>> read_open_bill_due_groups(db::Connection& c, std::string_view today);

// The unapplied customer (vendor) credits as of `today`, as the receivables
// (payables) aging reads them: each credit dated by then and not void, its
// amount less what was applied and refunded by then, rounded to cents; the
// sum, positive cents. From the credits the file keeps
// (db/open_credit_totals.hpp) when they are there: a total and the few
// credits dated after today; else from every credit and application.
DbResult<std::int64_t> read_open_customer_credit_cents(db::Connection& c, std::string_view today);
DbResult<std::int64_t> read_open_vendor_credit_cents(db::Connection& c, std::string_view today);

// The open amounts of `groups` dated by `today` by days past due (0 or
// less current, 1-30, 31-60, 61-90, over 90), the open credits (positive
// cents) current and negative, and the total (a due date that names no day
// in it alone): what an aging as of today holds. Pure.
models::AgingTotals open_aging_totals(const std::vector<OpenDueGroup>& groups, std::int64_t credit_cents,
                                      std::string_view today);

}  // namespace qv::repo
