// Invoice rows: the status words, the invoice list, the whole-invoice rows of
// the late-fee and reminder runs, a customer's open invoices for a received
// payment, and the overdue rule. Every function runs on the caller's
// connection (the caller holds the connection lock); failures come back
// through the database-error mapper.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::rows {
class RowReader;
}  // namespace qv::rows

namespace qv::repo {

// The stored status word, compared byte for byte; any other text (also the
// same words in another case) is a draft.
models::InvoiceStatus parse_invoice_status(std::string_view stored);

// The overdue rule (repositories/sales/invoice_status_sql.hpp): an invoice in
// "sent", "viewed" or "partial" with more than half a cent owed whose due
// date sorts before `today` ("%Y-%m-%d", the local date of the caller)
// becomes "overdue" with updated_at = datetime('now') and row_version one
// higher, as the row-version trigger leaves every update. A due date equal to
// today is not overdue. A mark that no longer holds is taken back: an overdue
// invoice with nothing owed any more, or whose due date is today or later
// again (the clock was set back) and that no late fee charged by its due day
// keeps, goes back to paid (nothing owed on an invoice of something),
// partial, viewed or sent.
// No other status is touched, and a mark leaves the invoice's standing as it
// was (the indexes the lists read hold the standing, so a mark writes its
// row and the schema's status index, by status then id). Gives
// the number of rows changed.
// `mark_invoice_overdue` does this for one invoice (where it takes back only
// a mark with nothing owed: a due day come back is left to the list's
// refresh), `mark_overdue_invoices` for the whole table, in id order, in one
// write (joining the caller's transaction when one is open).
Result<std::int64_t> mark_invoice_overdue(db::Connection& conn, std::int64_t invoice_id, std::string_view today);
Result<std::int64_t> mark_overdue_invoices(db::Connection& conn, std::string_view today);
// One step of that refresh as a process's first: at most `most` rows
// changed (the marks that move an invoice's standing first, then the rest in
// id order); its own write unless it joins the caller's transaction, whose
// failure the caller rolls back. Steps repeated
// end where the whole refresh does. The list reads statuses as of its day
// (list_invoice_rows), so it answers before the marks and whatever of them
// is left for the next step.
Result<std::int64_t> mark_overdue_invoices_step(db::Connection& conn, std::string_view today, std::int64_t most);

// Where one process's refresh stands, from one write to the next: every
// invoice looked at once, in id order (up to `cursor` so far), then, as the
// days pass, only the invoices whose due day the day passed (found by the
// standing and the due day) and those written since they were looked at
// (db/overdue_pending.hpp). A failed write leaves it to be made again: start
// over from a new one.
struct OverdueSweep {
    std::string day;          // the day the last step looked as of
    bool whole = false;       // every invoice was looked at as of `day`
    std::int64_t cursor = 0;  // the whole look has looked at every id up to this
    bool moved = false;       // the whole look's marks that move a standing are written
};

// Several steps of the refresh in one write, made inside the caller's open
// transaction, each changing at most `most` rows: (until every invoice was
// looked at) the next ones in id order, so that the rows and index pages a
// write changes lie together, then the invoices the day passed and those
// written since. A whole look's first steps write, up to `most` and at most
// a thousand a step in one statement, the marks that move an invoice's
// standing (a late fee's, or one on an invoice whose payments say another
// open status than its own): those change a page of every index holding the
// standing, each page once a write. The dashboard's open-document set's
// invoice triggers are held from the first mark to close(), which makes the
// open-document rows of every invoice the steps changed again in one
// statement and lets the triggers go. Close before the commit; a failed step
// or close: roll the transaction back and start a new sweep.
class OverdueMarksWrite {
public:
    OverdueMarksWrite(db::Connection& conn, OverdueSweep& sweep) : conn_(conn), sweep_(sweep) {}
    OverdueMarksWrite(const OverdueMarksWrite&) = delete;
    OverdueMarksWrite& operator=(const OverdueMarksWrite&) = delete;
    Result<std::int64_t> step(std::string_view today, std::int64_t most);
    // Nothing was left to look at after the last step (as of its day).
    bool done() const { return done_; }
    Result<void> close();

private:
    // The batch's invoices written to their status as of `today`, the batch
    // emptied; the number changed.
    Result<std::int64_t> write_batch(std::string_view today);

    db::Connection& conn_;
    OverdueSweep& sweep_;
    bool made_ = false;  // the batch tables are made, the write's ids cleared
    bool held_ = false;  // the set's invoice triggers are held
    bool done_ = false;
};
// The same rule on a record: whether the mark would move it (status sent,
// viewed or partial, balance_due above 0.005, due_date before `today`
// compared byte for byte, as the stored text is).
bool invoice_falls_overdue(models::InvoiceStatus status, std::string_view due_date, double balance_due,
                           std::string_view today);

// One invoice list line by position: 0 id, 1 invoice_number, 2 customer_id,
// 3 customer_name (NULL reads as the empty text), 4 invoice_date, 5 due_date,
// 6 status (text, by the status words), 7 total, 8 balance_due, 9
// currency_code (NULL reads as empty), 10 the open amount at home
// (QV_INVOICE_HOME_OPEN_SQL), 11 the total at home (QV_HOME_AMOUNT_SQL).
// Position 6 is read first.
DbResult<models::InvoiceListRow> read_invoice_list_row(const db::Stmt& st);

// The invoice list: with a `today` ("%Y-%m-%d"), each invoice's status is
// the one the overdue refresh leaves it on that day, for the rows, the status
// filters and the status order alike, whatever is stored; with none, the
// stored status. Invoices left-joined to their customers, one condition per present
// filter field (status equal, customer, invoice date from / to as text,
// overdue only when true, search "%text%" with LIKE on the number or the
// company name), ordered by `sort_by` ("number" natural order, "date", "due",
// "customer" NOCASE, "status", "total", "balance") then id, both ascending for
// `sort_dir` "asc" in any case and descending otherwise; any other or no
// `sort_by`: invoice date then id, descending. Paged by pagination_clause
// (every row when page and per_page are both absent). A customer without a
// name lists with the empty name. The customer order walks the customers in
// name order (qv_perf_customers_listed_name) and each one's invoices, so a
// page reads the rows it shows and those before it.
Result<std::vector<models::InvoiceListRow>> list_invoice_rows(db::Connection& conn,
                                                              const models::InvoiceFilter& filter,
                                                              std::string_view today = {});
// How many invoices the list's filter selects (its paging and order aside),
// statuses read as of `today` as the list reads them.
Result<std::int64_t> count_invoice_rows(db::Connection& conn, const models::InvoiceFilter& filter,
                                        std::string_view today = {});

// The column names read by name by read_invoice_row, resolved once per
// statement.
class InvoiceRowColumns : public rows::ColumnLookup {
public:
    InvoiceRowColumns();
};

// A whole invoice header: positions 0-28 as in the late-fee and reminder
// queries (id .. late_fee_applied_at, customer_name at 23 optional), and by
// name: sales_order_id, tax_rate_id, customer_po_number, expected_date,
// bill_to and ship_to (absent when missing or unreadable), currency_code
// ("USD") and exchange_rate (1.0) likewise, ship_via and freight_amount
// strictly (a missing column fails the row). project_id is absent and
// line_items empty.
DbResult<models::Invoice> read_invoice_row(const db::Stmt& st, InvoiceRowColumns& cols);

// The header fields every whole-invoice read shares, as read_invoice_row
// reads them, filled into `inv` without finishing `r`: the invoice loader
// reads project_id (position 29) on top and then finishes the reader, so the
// first unreadable column of either read is the one reported.
void fill_invoice_header(rows::RowReader& r, const db::Stmt& st, InvoiceRowColumns& cols, models::Invoice& inv);

// Late-fee candidates on `run_date`: open invoices (balance above 0, status
// none of draft, paid, void) dated on or before the run date whose due date
// plus `grace_days` is before it, without a late fee yet or with the last
// applied at least `repeat_days` before it; by due date.
Result<std::vector<models::Invoice>> fetch_late_fee_candidates(db::Connection& conn, std::string_view run_date,
                                                               std::int64_t grace_days, std::int64_t repeat_days);

// Reminder candidates on `date`: open invoices as above whose next reminder
// date is NULL or on or before `date`; by due date.
Result<std::vector<models::Invoice>> fetch_reminder_candidates(db::Connection& conn, std::string_view date);

// One open invoice by position (0 id, 1 invoice_number, 2 invoice_date,
// 3 due_date, 4 total, 5 balance_due, 6 the currency code or '' as text,
// read first). `foreign_currency` is absent when the code is blank (Unicode
// white space only) or, as stored, has the length of `home_currency` and
// equals it with ASCII case folded; else it is the stored text unchanged.
DbResult<models::OpenInvoiceForPayment> read_open_invoice_row(const db::Stmt& st, std::string_view home_currency);

// An invoice a payment may still go to (the row named `a`): status none of
// paid, void, draft and balance_due above 0.005. A customer with one owes
// something. Said of the standing, which selects the same invoices (the only
// standing the test tells apart from its status, paid for a marked invoice
// settled, owes nothing), so that a customer's are told from the
// customer/standing index alone.
#define QV_INVOICE_OPEN_FOR_PAYMENT_SQL(a) \
    a ".standing NOT IN ('paid', 'void', 'draft') AND " a ".balance_due > 0.005"

// The customer's invoices open for a payment (QV_INVOICE_OPEN_FOR_PAYMENT_SQL);
// by due date, invoice date, id.
Result<std::vector<models::OpenInvoiceForPayment>> fetch_open_invoices_for_payment(db::Connection& conn,
                                                                                   std::int64_t customer_id,
                                                                                   std::string_view home_currency);

}  // namespace qv::repo
