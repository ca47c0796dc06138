/*
 * Lists, edits, voids and deletes stored invoices and keeps stock, journal entries, sales tax,
 * credits and time entries in step with them. The functions ending in _tx open no transaction:
 * they write step by step and return at the first failure, so the caller's transaction has to undo
 * what was already written. Edit, void and delete each read the stored lines first, because those
 * quantities say how much stock to put back. The connection lock is taken in short blocks and let
 * go before calls that receive the database itself. List and count go through the reading lock
 * instead and take today's date.
 */
#include "services/sales/invoice_store.hpp"
#include "util/text.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "db/connection.hpp"
#include "db/read_connection.hpp"
#include "db/standing_write_sql.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "services/sales/invoice_balance.hpp"
#include "services/sales/invoice_status.hpp"
#include "services/sales/invoice_sync.hpp"
#include "services/sales/invoice_time.hpp"
#include "services/sales/late_fees.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/overdue_marks.hpp"
#include "services/items/stock.hpp"
#include "services/sales/invoice_posting.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/period_guard.hpp"
#include "util/dates.hpp"

namespace qv::sales {

namespace {

// True for "asc" in upper, lower or mixed case. A missing direction, or other text such as
// "ascending", gives false, which order_by_clause turns into DESC.
bool store_ascii_asc(const std::optional<std::string>& dir) {
    if (!dir || dir->size() != 3) return false;
    return util::ascii_iequal(*dir, "asc");
}

// `change` is signed from the stock's side: a sale passes minus the line's quantity, while edit,
// void and delete pass plus the quantity to put it back. A line without a product, such as plain
// text or a service, succeeds without a movement.
Status move_line_stock(db::Database& db, const models::InvoiceLineItem& l, std::string_view type, double change,
                       std::int64_t invoice_id) {
    if (!l.product_id) return {};
    auto s = items::adjust_product_stock(db, *l.product_id, type, change, std::string("invoice"), invoice_id,
                                         std::nullopt);
    if (!s) return fail(s.error());
    return {};
}

// Gives back the sales-order quantities the invoice billed and re-derives
// the status of each order met, in the order first met.
Status release_sales_order_lines(db::Database& db, const std::vector<models::InvoiceLineItem>& lines) {
    std::vector<std::int64_t> orders;
    {
        auto g = db::lock_connection(db);
        for (const auto& l : lines) {
            if (!l.sales_order_line_item_id) continue;
            // The quantity stops at zero: with 5 invoiced, giving back 7 stores 0 and not -2, so
            // the order's progress is never worked out from a negative figure.
            if (auto u = rows::written(g->execute(
                    "UPDATE sales_order_line_items SET quantity_invoiced = MAX(0, quantity_invoiced - ?1) WHERE id = ?2",
                    l.quantity, *l.sales_order_line_item_id));
                !u)
                return u;
            auto so = g->query_optional("SELECT sales_order_id FROM sales_order_line_items WHERE id = ?1",
                                        [](const db::Stmt& st) { return st.get_int64(0); },
                                        *l.sales_order_line_item_id);
            if (!so || !*so) continue;
            // Several invoice lines may come from one order; keeping each id once means the
            // order's status is worked out a single time below.
            if (std::find(orders.begin(), orders.end(), **so) == orders.end()) orders.push_back(**so);
        }
    }
    // Runs after the loop over the lines, so the progress is computed from an order whose
    // quantities have all been given back. Doing it line by line would set statuses from
    // half-released orders.
    for (const std::int64_t id : orders) {
        auto order = repo::load_sales_order(db, id);
        if (!order) return fail(order.error());
        if (auto s = set_sales_order_status(db, id, sales_order_progress(*order)); !s) return s;
    }
    return {};
}

// One application of a credit to the invoice, joined with the credit it draws on. The journal
// entry is the credit's own and is used just for write-offs.
struct AppliedCredit {
    std::int64_t application_id = 0;
    std::int64_t credit_id = 0;
    double amount = 0;
    bool write_off = false;
    std::string credit_number;
    std::optional<std::int64_t> journal_entry_id;
};

// Gives back what credits applied to the invoice and reverses its write-offs.
Status release_invoice_credits(db::Database& db, const std::string& invoice_number, std::int64_t invoice_id) {
    // The rows are copied out before the loop, since the loop deletes from the very tables the
    // query reads and must drop the lock for the ledger's reversal.
    std::vector<AppliedCredit> applied;
    {
        auto g = db::lock_connection(db);
        auto r = g->query_all(
            "SELECT a.id, a.credit_id, a.amount, COALESCE(c.is_write_off, 0) = 1, c.credit_number, c.journal_entry_id "
            "FROM customer_credit_applications a JOIN customer_credits c ON c.id = a.credit_id "
            "WHERE a.invoice_id = ?1 ORDER BY a.id",
            [](const db::Stmt& st) {
                return AppliedCredit{st.get_int64(0), st.get_int64(1), st.get_double(2), st.get_int64(3) != 0,
                                     st.get_text(4), st.get_optional_int64(5)};
            },
            invoice_id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        applied = std::move(*r);
    }
    for (const auto& a : applied) {
        // A write-off is not a balance the customer can use again, so nothing is reopened: its
        // entry is reversed, if it has one, and the credit is removed together with its
        // applications. The applications go first because they refer to the credit.
        if (a.write_off) {
            if (a.journal_entry_id) {
                auto rev = ledger::reverse_posted_entry(
                    db, *a.journal_entry_id, "Void Invoice " + invoice_number + " - write-off " + a.credit_number);
                if (!rev) return fail(rev.error());
            }
            auto g = db::lock_connection(db);
            if (auto d = rows::written(g->execute("DELETE FROM customer_credit_applications WHERE credit_id = ?1",
                                                  a.credit_id));
                !d)
                return d;
            if (auto d = rows::written(g->execute("DELETE FROM customer_credits WHERE id = ?1", a.credit_id)); !d)
                return d;
            continue;
        }
        auto g = db::lock_connection(db);
        if (auto d = rows::written(g->execute("DELETE FROM customer_credit_applications WHERE id = ?1", a.application_id));
            !d)
            return d;
        // An ordinary credit gets its amount back. With amount 100, applied 100 and an application
        // of 40, applied becomes 60 and the 40 left reopens the credit; had 40 been refunded,
        // nothing would be left and the status would stay. The rounded expression is repeated
        // because SQLite evaluates the right-hand sides of an UPDATE against the old row, so the
        // status cannot see the new applied_amount.
        if (auto u = rows::written(g->execute(
                "UPDATE customer_credits SET applied_amount = ROUND(MAX(0, applied_amount - ?1), 2), "
                "status = CASE WHEN amount - ROUND(MAX(0, applied_amount - ?1), 2) - COALESCE(refunded_amount, 0) "
                "> 0.005 THEN 'open' ELSE status END, updated_at = datetime('now') WHERE id = ?2",
                a.amount, a.credit_id));
            !u)
            return u;
    }
    return {};
}

}  // namespace

Result<std::vector<models::InvoiceListRow>> query_invoice_list(db::Database& db, const models::InvoiceFilter& filter) {
    // The rows carry their statuses as of today; the marks are written in
    // the background after the answer, so a list after a long absence costs
    // its read alone, however many invoices fell due meanwhile. The read
    // waits for no write of those marks (db/read_connection.hpp).
    auto rows = [&] {
        auto g = db::lock_for_reading(db);
        return repo::list_invoice_rows(g.conn(), filter, dates::local_today());
    }();
    // The lambda has ended by now and with it the reading lock, so the marking starts without this
    // call holding it. A failed read starts no marking.
    if (rows) mark_overdue_in_background(db);
    return rows;
}

Result<std::int64_t> count_invoice_list(db::Database& db, const models::InvoiceFilter& filter) {
    auto g = db::lock_for_reading(db);
    return repo::count_invoice_rows(g.conn(), filter, dates::local_today());
}

// `sort_by` must equal a key exactly, case included; the SQL receives the column paired with that
// key, never the caller's text. An unknown or missing key gives `default_order`, which carries its
// own directions, and `sort_dir` is then ignored. For example, key "total" with column "i.total",
// tie break "i.id" and direction "Asc" gives "ORDER BY i.total ASC, i.id ASC". The tie break
// follows the same direction, so reversing the sort reverses rows of equal value too. Each
// direction word is added once, so column and tie break should each be a single expression.
std::string order_by_clause(const std::optional<std::string>& sort_by, const std::optional<std::string>& sort_dir,
                            std::span<const std::pair<std::string_view, std::string_view>> keys,
                            std::string_view default_order, std::string_view tie_break) {
    if (sort_by)
        for (const auto& [key, column] : keys)
            if (key == *sort_by) {
                const std::string dir = store_ascii_asc(sort_dir) ? "ASC" : "DESC";
                return "\n ORDER BY " + std::string(column) + " " + dir + ", " + std::string(tie_break) + " " + dir;
            }
    return "\n ORDER BY " + std::string(default_order);
}

Result<std::vector<models::InvoiceLineItem>> load_invoice_line_items(db::Database& db, std::int64_t invoice_id) {
    auto g = db::lock_connection(db);
    return repo::load_invoice_lines(g.conn(), invoice_id);
}

// Frees the billed time entries before the row goes, as they would otherwise keep pointing at an
// invoice that is gone. It checks neither status nor posting; delete_invoice_tx does that before
// calling it.
Status delete_invoice_row(db::Database& db, std::int64_t invoice_id) {
    auto g = db::lock_connection(db);
    if (auto u = rows::written(g->execute(
            "UPDATE time_entries SET is_billed = 0, invoice_id = NULL, updated_at = datetime('now') WHERE invoice_id = ?1",
            invoice_id));
        !u)
        return u;
    return rows::written(g->execute("DELETE FROM invoices WHERE id = ?1", invoice_id));
}

// Replaces the stored invoice and all its lines with `inv`, then brings the ledger, the tax record
// and the balance into line. `inv` is also an output: its lines get the invoice id, and it
// receives the journal entry id, amount paid, balance and status that result.
Status update_invoice_tx(db::Database& db, std::int64_t invoice_id, models::Invoice& inv) {
    // A draft posts nothing, so the posting guard never sees it: its date is
    // held to the open period here (a posted invoice's by its entry).
    if (inv.status == models::InvoiceStatus::Draft) {
        auto g = db::lock_connection(db);
        if (auto o = ledger::ensure_document_date_open(g.conn(), inv.invoice_date, "an invoice"); !o) return o;
    }
    auto old_lines = load_invoice_line_items(db, invoice_id);
    if (!old_lines) return fail(old_lines.error());
    // All old quantities return before the new ones are taken, so no line matching is needed: a
    // product going from 5 to 8 moves +5 and then -8, a net -3.
    for (const auto& l : *old_lines)
        if (auto s = move_line_stock(db, l, "invoice_edit", l.quantity, invoice_id); !s) return s;
    if (!inv.id) return fail(AppError::validation("Invoice ID required"));
    {
        auto g = db::lock_connection(db);
        // Values bind by parameter number, not by place in the text: the invoice id is ?26 and
        // goods_services_value, though set earlier in the statement, is ?27 and so comes last in
        // the list.
        auto r = g->execute(
            "UPDATE invoices SET invoice_number = ?1, customer_id = ?2, invoice_date = ?3, due_date = ?4, status = ?5, "
            QV_STANDING_WITH_STATUS_SQL("?5") ", "
            "subtotal = ?6, tax_amount = ?7, discount_amount = ?8, discount_percent = ?9, total = ?10, "
            "amount_paid = ?11, balance_due = ?12, notes = ?13, terms = ?14, footer = ?15, project_id = ?16, "
            "tax_rate_id = ?17, ship_via = ?18, freight_amount = ?19, currency_code = ?20, exchange_rate = ?21, "
            "customer_po_number = ?22, expected_date = ?23, bill_to = ?24, ship_to = ?25, goods_services_value = ?27, "
            "updated_at = datetime('now') WHERE id = ?26",
            inv.invoice_number, inv.customer_id, inv.invoice_date, inv.due_date,
            std::string(invoice_status_word(inv.status)), inv.subtotal, inv.tax_amount, inv.discount_amount,
            inv.discount_percent, inv.total, inv.amount_paid, inv.balance_due, inv.notes, inv.terms, inv.footer,
            inv.project_id, inv.tax_rate_id, inv.ship_via, inv.freight_amount, inv.currency_code, inv.exchange_rate,
            inv.customer_po_number, inv.expected_date, inv.bill_to, inv.ship_to, invoice_id, inv.goods_services_value);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        if (auto d = rows::written(g->execute("DELETE FROM invoice_line_items WHERE invoice_id = ?1", invoice_id)); !d)
            return d;
    }
    for (auto& l : inv.line_items) {
        l.invoice_id = invoice_id;
        if (auto r = insert_invoice_line(db, l); !r) return fail(r.error());
        if (auto s = move_line_stock(db, l, "sale", -l.quantity, invoice_id); !s) return s;
    }
    // Entry and tax are built from the invoice as read back, so they follow the rows just written
    // and not the caller's copy. It must come after the lines are inserted.
    auto stored = repo::load_invoice(db, invoice_id);
    if (!stored) return fail(stored.error());
    auto entry = sync_invoice_journal_entry(db, *stored);
    if (!entry) return fail(entry.error());
    // When the sync yields no entry id, `inv` keeps the one it came with.
    if (*entry) inv.journal_entry_id = **entry;
    if (auto t = record_invoice_sales_tax(db, *stored); !t) return t;
    // The balance is refreshed last, so the status written by the UPDATE above may not be the
    // final one; the caller gets the refreshed figures.
    auto fresh = refresh_invoice_balance(db, invoice_id);
    if (!fresh) return fail(fresh.error());
    inv.amount_paid = fresh->amount_paid;
    inv.balance_due = fresh->balance_due;
    inv.status = fresh->status;
    return {};
}

// `stored` must be the invoice as it stood before voiding: its entry link and amount paid decide
// what is reversed and refunded, and the row's own copies are cleared near the end.
Status void_invoice_tx(db::Database& db, std::int64_t invoice_id, const models::Invoice& stored) {
    {
        auto g = db::lock_connection(db);
        if (auto u = rows::written(g->execute("UPDATE time_entries SET is_billed = 0, invoice_id = NULL, "
                                              "updated_at = datetime('now') WHERE invoice_id = ?1",
                                              invoice_id));
            !u)
            return u;
    }
    auto lines = load_invoice_line_items(db, invoice_id);
    if (!lines) return fail(lines.error());
    for (const auto& l : *lines)
        if (auto s = move_line_stock(db, l, "void", l.quantity, invoice_id); !s) return s;
    if (auto s = release_sales_order_lines(db, *lines); !s) return s;
    const std::string number = stored.invoice_number;
    if (stored.journal_entry_id) {
        auto rev = ledger::reverse_posted_entry(db, *stored.journal_entry_id, "Void Invoice " + number);
        if (!rev) return fail(rev.error());
    }
    auto fees = open_late_fee_entries(db, invoice_id);
    if (!fees) return fail(fees.error());
    // Late fees are posted as entries of their own, so reversing the invoice's entry does not undo
    // them.
    for (const std::int64_t e : *fees) {
        auto rev = ledger::reverse_posted_entry(db, e, "Void Invoice " + number + " - late fee");
        if (!rev) return fail(rev.error());
    }
    // Half a cent is the threshold, so a floating-point residue such as 0.001 posts no refund. The
    // refund is split over the invoice's payments not yet voided, so it has to be posted before
    // the last statement marks them.
    if (stored.amount_paid > 0.005) {
        auto refund = ledger::post_voided_invoice_refund(db, stored, stored.amount_paid);
        if (!refund) return fail(refund.error());
    }
    if (auto c = release_invoice_credits(db, number, invoice_id); !c) return c;
    // From here on a single lock is held to the end; the calls that take the database itself are
    // all done.
    auto g = db::lock_connection(db);
    if (auto d = rows::written(g->execute("DELETE FROM sales_tax_collected WHERE invoice_id = ?1", invoice_id)); !d)
        return d;
    auto current = rows::mapped(g->query_row("SELECT invoice_number FROM invoices WHERE id = ?1",
                                             [](const db::Stmt& st) { return st.get_text(0); }, invoice_id));
    if (!current) return fail(current.error());
    std::string renamed = *current + "-VOID";
    // Looks for the first unused number: INV-7 becomes INV-7-VOID, or INV-7-VOID2 and then
    // INV-7-VOID3 if those are taken. The row thereby gives up its plain number.
    for (int k = 2;; ++k) {
        auto n = count_invoices_with_number(g.conn(), renamed);
        if (!n) return fail(n.error());
        if (*n == 0) break;
        renamed = *current + "-VOID" + std::to_string(k);
    }
    // One write of the row: the reversed entry's link goes with the status, so
    // the edit version moves once.
    if (auto u = rows::written(g->execute("UPDATE invoices SET status = 'void', " QV_STANDING_WITH_STATUS_SQL("'void'")
                                          ", balance_due = 0, amount_paid = 0, journal_entry_id = NULL, "
                                          "invoice_number = ?1, external_ref = NULL, updated_at = datetime('now') "
                                          "WHERE id = ?2",
                                          renamed, invoice_id));
        !u)
        return u;
    // Payments voided earlier keep their original time.
    return rows::written(g->execute(
        "UPDATE payments SET voided_at = datetime('now') WHERE invoice_id = ?1 AND voided_at IS NULL", invoice_id));
}

// Deletes an invoice that left no trace in the books: void ones, posted ones and those with
// payments or applied credits are refused before anything is written. Returns the invoice as
// loaded beforehand, since it can no longer be read afterwards.
Result<models::Invoice> delete_invoice_tx(db::Database& db, std::int64_t invoice_id) {
    auto inv = repo::load_invoice(db, invoice_id);
    if (!inv) return inv;
    if (inv->status == models::InvoiceStatus::Void)
        return fail(AppError::validation("Invoice " + inv->invoice_number +
                                         " is void; it stays on record with its reversing entries."));
    if (inv->journal_entry_id) return fail(AppError::business_rule(std::string(kInvoiceDeleteRefusal)));
    {
        // One sum covers both tables, so 0 payments and 2 credit applications give 2 and refuse.
        // Voided payments count as well, as voided_at is not tested.
        auto g = db::lock_connection(db);
        auto uses = rows::mapped(g->query_row(
            "SELECT (SELECT COUNT(*) FROM payments WHERE invoice_id = ?1) + "
            "(SELECT COUNT(*) FROM customer_credit_applications WHERE invoice_id = ?1)",
            [](const db::Stmt& st) { return st.get_int64(0); }, invoice_id));
        if (!uses) return fail(uses.error());
        if (*uses > 0) return fail(AppError::business_rule(std::string(kInvoiceDeleteRefusal)));
    }
    auto lines = load_invoice_line_items(db, invoice_id);
    if (!lines) return fail(lines.error());
    for (const auto& l : *lines)
        if (auto s = move_line_stock(db, l, "delete", l.quantity, invoice_id); !s) return fail(s.error());
    if (auto d = delete_invoice_row(db, invoice_id); !d) return fail(d.error());
    return inv;
}

// Supplies the transaction delete_invoice_tx needs, so the stock movements, the freed time entries
// and the row's removal stand or fall together.
Result<models::Invoice> remove_invoice(db::Database& db, std::int64_t invoice_id) {
    return db::with_transaction(db, [&]() { return delete_invoice_tx(db, invoice_id); });
}

}  // namespace qv::sales
