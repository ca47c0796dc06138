// The new journal lines, invoice lines and bill lines of a bulk run's batch,
// held in memory (db/multi_row_insert.hpp) and written many to a statement just
// before the batch brings its derived sets up to date (db::WriteBatch's
// commit, or the caller before resume_derived_sets), or sooner, at the end
// of a unit once enough of them wait (WriteBatch::flush_held_rows_at): every
// read below is answered by the tables as well once the rows are written.
//
// Scope: made by one run on its own thread for its company's connection;
// held_new_rows(c) gives it only to that thread for that connection, and
// only while it accepts rows (the run says when: a WriteBatch takes rows
// only in units without a savepoint, whose failure loses the whole batch;
// a run in one transaction of its own, throughout). Every other caller
// writes its lines at once.
//
// What may be held, and why it is safe. The writers hold a line only while
// the ledger totals are paused, under an entry, invoice or bill the unit has
// just inserted. Every read the save paths of a run's documents (invoices,
// and in an IIF run bills, credits and entries too) make of the three tables
// while lines are held:
// - journal_entry_lines: the running balances (add_lines_to_balances) wait
//   for the batch's flush whenever the totals are paused; the derived sets'
//   insert triggers on the lines, and those on journal_entries that read
//   them, do nothing for rows of the batch (db/parked_triggers.hpp), and an
//   entry goes in before its lines either way;
// - invoice_line_items: the collected tax's rate stamp on a line taxed
//   without a rate (services/sales/invoice_sync) is made on the held row, with
//   the row-version step the UPDATE's trigger would add; the receipt totals'
//   insert trigger does nothing for rows of the batch;
// - bill_line_items: the bill-payment totals' insert trigger on the lines
//   does nothing for rows of the batch; the bill's entry and stock moves are
//   worked out from the bill in memory;
// - at the batch's end, the parked triggers' check, the sets' flushes and the
//   audit read the tables after the held rows are written.
// Nothing else reads them: the checks, lookups, stock moves and the entry
// work from the record in memory. Another writer of these tables during the
// batch fails the flush (the held ids would clash), which loses the batch;
// the run then writes it again unit by unit, nothing held, so a refusal names
// its document as before.
//
// Parent rows (a run that asks for them by setting `parents`): the new
// journal entries and invoices of its batch units wait as well, written just
// before their lines at the flush (entries, invoices, entry lines, invoice
// lines: every foreign key then names a row already written). Every read the
// save path of a grouped invoice run makes of the two tables while they are
// held, and how it is answered:
// - the import key's duplicate check (grouped_run_document, before the
//   document and again after a failed one): the keys of the held invoices
//   (`invoice_keys`) besides the table's;
// - the invoice number's uniqueness (sales::ensure_invoice_number_unique):
//   `invoice_numbers` besides the table's;
// - the invoice's new id (db::next_autoincrement_id): the holder's next id
//   (MultiRowInsert::next_id);
// - the next document number for an invoice given none (it reads the
//   numbers in use), the settling of a paid or partly paid invoice (it
//   reads the invoice back) and the collected-tax rows (their foreign key
//   names the invoice): the held rows are written first;
// - the entry number's uniqueness (the unique index, or the check of a number
//   given): `entry_numbers` besides the table's, the number drawn again on a
//   clash with either as the unique index would make it;
// - the entry's new id (last_insert_rowid): the holder's id;
// - any other writer of the two tables (an entry or invoice written row by
//   row, a table's first row ever, which goes in at once): the held rows are
//   written first (flush_held_parents_first), so the ids stay in order;
// - at the batch's end, as for the lines.
// The insert triggers of both tables are parked or do nothing for rows of
// the batch (db/parked_triggers.hpp), so writing them later changes nothing
// they would have written.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "db/multi_row_insert.hpp"

namespace qv::db {

class Database;

struct HeldNewRows {
    MultiRowInsert entries{"journal_entries",
                           {"entry_number", "entry_date", "description", "source_type", "source_id", "is_posted",
                            "is_adjusting", "is_closing", "external_ref", "row_version"}};
    MultiRowInsert invoices{"invoices",
                            {"invoice_number", "customer_id", "estimate_id", "invoice_date", "due_date", "status",
                             "subtotal", "tax_amount", "discount_amount", "discount_percent", "total", "amount_paid",
                             "balance_due", "notes", "terms", "footer", "project_id", "sales_order_id", "tax_rate_id",
                             "ship_via", "freight_amount", "currency_code", "exchange_rate", "customer_po_number",
                             "expected_date", "bill_to", "ship_to", "row_version", "external_ref",
                             "journal_entry_id", "goods_services_value", "standing"}};
    // Of the held parents: entry numbers, invoice numbers, invoice import keys.
    std::unordered_set<std::string> entry_numbers, invoice_numbers, invoice_keys;
    MultiRowInsert entry_lines{"journal_entry_lines",
                               {"journal_entry_id", "account_id", "description", "debit_amount", "credit_amount",
                                "line_order", "class_id", "location_id"}};
    MultiRowInsert invoice_lines{"invoice_line_items",
                                 {"invoice_id", "product_id", "service_id", "line_order", "description", "quantity",
                                  "unit_price", "discount_percent", "tax_rate_id", "tax_amount", "line_total",
                                  "attributes", "sales_order_line_item_id", "class_id", "location_id",
                                  "row_version"}};
    MultiRowInsert bill_lines{"bill_line_items",
                              {"bill_id", "account_id", "description", "quantity", "unit_price", "line_total",
                               "line_order", "class_id", "location_id", "product_id"}};
    bool accepting = false;  // see accept_held_new_rows
    bool parents = false;    // the run holds new entries and invoices too (see above)
};

// Registers `rows` for this thread and `db`'s connection for its lifetime
// (a second scope on the same thread registers nothing); the rows still held
// at its end are dropped (a run writes them by flush_held_new_rows first).
class HeldNewRowsScope {
public:
    HeldNewRowsScope(Database& db, HeldNewRows& rows);
    ~HeldNewRowsScope();
    HeldNewRowsScope(const HeldNewRowsScope&) = delete;
    HeldNewRowsScope& operator=(const HeldNewRowsScope&) = delete;

private:
    bool registered_ = false;
};

// The run's rows when this thread's run holds `c` and accepts rows; else null.
HeldNewRows* held_new_rows(Connection& c);
// The run's rows when this thread's run holds `c`, whether or not it takes
// more: a held row is changed there, never by an UPDATE that would find none.
HeldNewRows* held_new_rows_kept(Connection& c);
// The run's rows when it accepts rows and holds parent rows too; else null.
HeldNewRows* held_new_parents(Connection& c);
// Writes every held row when parent rows are held (before a write or read
// of the two tables that the held rows do not answer); nothing to do else.
DbResult<void> flush_held_parents_first(Connection& c);
// Holds one new line in `into` (rows.entry_lines or rows.invoice_lines),
// its values moved out of `values`, and gives its id; a table's first line ever, which MultiRowInsert writes at
// once, has the held parents written first.
DbResult<std::int64_t> hold_new_line(Connection& c, HeldNewRows& rows, MultiRowInsert& into,
                                     std::span<MultiRowInsert::Value> values);
// How many rows the run on `c` holds now, in all five tables (0 when no run holds `c`).
std::size_t held_new_row_count(Connection& c);
// Whether a held invoice carries this import key.
bool held_invoice_key(Connection& c, std::string_view key);
// Whether the run on `c` (if any) accepts rows from now on.
void accept_held_new_rows(Connection& c, bool on);
// Writes the held rows: entries, invoices, journal lines, invoice lines, bill
// lines (nothing to do when no run holds `c`). A failure leaves the
// transaction to be rolled back; the rows are dropped.
DbResult<void> flush_held_new_rows(Connection& c);
// Drops the held rows unwritten (the batch was rolled back).
void discard_held_new_rows(Connection& c);

}  // namespace qv::db
