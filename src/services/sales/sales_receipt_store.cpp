/*
 * Books a prepared receipt as a journal entry, a receipt row, its lines, tax rows and stock
 * movements, and on a void reverses the entry and the stock. Booking runs number, entry, receipt
 * row, link back, lines, tax rows, stock, because later steps need ids or rows that earlier ones
 * produced. The receipt row holds the entry's id, while the entry and the stock movements are
 * given the receipt's id. Voiding works from values handed in and tests nothing, so the caller
 * must read and check the receipt first, inside the same transaction.
 */
#include "services/sales/sales_receipt_store.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/sales_receipt.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/sales_receipt_rows.hpp"
#include "services/items/stock.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/posting.hpp"
#include "services/sales_tax/collected_rows.hpp"
#include "util/money.hpp"

namespace qv::sales {

namespace {

// Sent with the receipt id on both the "sale" and the "void" movement, so the two carry the same
// reference.
const std::optional<std::string> kReceiptReferenceType = std::string("sales_receipt");

models::JournalEntryLine receipt_entry_line(std::int64_t account, double debit, double credit,
                                            const std::string& description, std::int32_t order) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = description;
    l.line_order = order;
    return l;
}

// The entry of a receipt numbered `number`, lines in the documented order.
models::JournalEntry receipt_entry(const ReceiptBooking& b, const std::string& description) {
    const models::SalesReceipt& r = b.receipt;
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = r.receipt_date;
    e.description = description;
    e.source_type = "sales_receipt";
    e.is_posted = true;
    std::int32_t order = 0;
    // Numbers each line offered, then keeps it only if it has a debit or a credit, so a dropped
    // line leaves a gap. A 50.00 deposit, a group netting to 0.00 and a group of 50.00 are stored
    // with orders 1 and 3. The order of 0 passed in below is overwritten here.
    auto add = [&](models::JournalEntryLine l) {
        ++order;
        l.line_order = order;
        if (l.debit_amount > 0 || l.credit_amount > 0) e.lines.push_back(std::move(l));
    };
    // The amount includes the tax, so this debit faces income and tax together. Lines of 100.00
    // and -10.00 on two accounts with 8.25 tax give 98.25 here plus a 10.00 debit on the second
    // account, 108.25 in all, against credits of 100.00 and 8.25.
    add(receipt_entry_line(b.deposit_account_id, r.amount, 0.0, description, 0));
    for (const ReceiptIncomePosting& p : b.income) {
        // A group is a running sum of doubles, so it is rounded before its sign picks the side.
        // The figure itself must be made positive, since add drops a line with neither side above
        // zero.
        const double amount = round_cents(p.amount);
        auto l = receipt_entry_line(p.account_id, amount < 0 ? -amount : 0.0, amount > 0 ? amount : 0.0,
                                    description, 0);
        l.class_id = p.class_id;
        l.location_id = p.location_id;
        add(std::move(l));
    }
    if (b.tax_account_id) add(receipt_entry_line(*b.tax_account_id, 0.0, r.tax_amount, description + " tax", 0));
    return e;
}

// Line order comes from the position in the vector, counted from 1, not from a field of the line.
// The tax rows come last because their rewrite gets only the receipt id and so depends on what is
// already stored.
Status insert_receipt_rows(db::Connection& conn, const ReceiptBooking& b, std::int64_t id) {
    const models::SalesReceipt& r = b.receipt;
    std::int32_t order = 0;
    for (const models::SalesReceiptLine& l : r.lines) {
        ++order;
        if (auto w = rows::written(conn.execute(
                "INSERT INTO sales_receipt_lines (receipt_id, line_order, product_id, service_id, description, "
                "quantity, unit_price, amount, income_account_id, class_id, tax_rate_id, tax_amount, location_id) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                id, order, l.product_id, l.service_id, l.description, l.quantity, l.unit_price, l.amount,
                l.income_account_id, l.class_id, l.tax_rate_id, l.tax_amount, l.location_id));
            !w)
            return w;
    }
    return sales_tax::rewrite_receipt_tax_rows(conn, id);
}

}  // namespace

Result<std::string> next_receipt_number(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::next_sales_receipt_number(g.conn());
}

Result<models::SalesReceipt> create_sales_receipt_tx(db::Database& db, const ReceiptBooking& b) {
    const models::SalesReceipt& r = b.receipt;
    // Nothing holds this number until the receipt row is inserted below, so both must happen in
    // the caller's one transaction.
    auto number = next_receipt_number(db);
    if (!number) return fail(number.error());
    std::string description = *number + " \u2014 " + std::string(b.customer_name);
    if (r.memo) description += " (" + *r.memo + ")";

    // Posted before the receipt exists because the receipt row stores the entry's id. The entry
    // cannot name its receipt yet; the UPDATE further down fills that in.
    auto entry_id = ledger::post_new_journal_entry(db, receipt_entry(b, description), {.generated_number_prefix = "JE-"});
    if (!entry_id) return fail(entry_id.error());

    std::int64_t id = 0;
    {
        auto g = db::lock_connection(db);
        db::Connection& conn = g.conn();
        if (auto w = rows::written(conn.execute(
                "INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, income_account_id, "
                "class_id, payment_method, reference_number, memo, bank_account_id, journal_entry_id, tax_amount, "
                "location_id, goods_services_value) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                *number, r.customer_id, r.receipt_date, r.amount, r.income_account_id, r.class_id, r.payment_method,
                r.reference_number, r.memo, r.bank_account_id, *entry_id, r.tax_amount, r.location_id,
                r.goods_services_value));
            !w)
            return fail(w.error());
        // Read before any other insert on this connection: the line inserts in insert_receipt_rows
        // would replace the value with a line's id.
        id = conn.last_insert_rowid();
        if (auto w = rows::written(conn.execute(
                "UPDATE journal_entries SET source_id = ?1, customer_id = ?2 WHERE id = ?3", id, r.customer_id,
                *entry_id));
            !w)
            return fail(w.error());
        if (auto w = insert_receipt_rows(conn, b, id); !w) return fail(w.error());
    }
    // Lines without a product move no stock. The sign is turned here, so a line of 3 is recorded
    // as -3, and void_sales_receipt_tx passes +3 to bring it back.
    for (const models::SalesReceiptLine& l : r.lines) {
        if (!l.product_id) continue;
        auto moved = items::adjust_product_stock(db, *l.product_id, "sale", -l.quantity, kReceiptReferenceType, id,
                                                 std::nullopt);
        if (!moved) return fail(moved.error());
    }
    return load_sales_receipt(db, id);
}

Result<models::SalesReceipt> load_sales_receipt(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    // Header and lines are read under one lock. The result has two layers: a failed read is an
    // error, while a read that finds no row succeeds with an empty optional and becomes NotFound.
    auto header = repo::find_sales_receipt_header(g.conn(), id);
    if (!header) return fail(header.error());
    if (!*header) return fail(AppError::not_found("sales receipt " + std::to_string(id) + " not found"));
    auto lines = repo::fetch_sales_receipt_lines(g.conn(), id);
    if (!lines) return fail(lines.error());
    models::SalesReceipt out = std::move(**header);
    out.lines = std::move(*lines);
    return out;
}

Status void_sales_receipt_tx(db::Database& db, std::int64_t id, std::string_view receipt_number,
                             std::optional<std::int64_t> journal_entry_id,
                             const std::vector<models::SalesReceiptLine>& lines) {
    // There is no test for an earlier void, so a second call would reverse the entry and return
    // the stock again; void_receipt tests voided_at before calling.
    if (journal_entry_id) {
        auto rev = ledger::reverse_posted_entry(db, *journal_entry_id, "Void " + std::string(receipt_number));
        if (!rev) return fail(rev.error());
    }
    for (const models::SalesReceiptLine& l : lines) {
        if (!l.product_id) continue;
        auto moved = items::adjust_product_stock(db, *l.product_id, "void", l.quantity, kReceiptReferenceType, id,
                                                 std::nullopt);
        if (!moved) return fail(moved.error());
    }
    auto g = db::lock_connection(db);
    if (auto w = rows::written(g.conn().execute("DELETE FROM sales_receipt_tax WHERE receipt_id = ?1", id)); !w)
        return w;
    // voided_at is the mark void_receipt looks for, so it must be written in the same transaction
    // as the reversal and the stock return.
    return rows::written(g.conn().execute(
        "UPDATE sales_receipts SET voided_at = datetime('now'), updated_at = datetime('now') WHERE id = ?1", id));
}

}  // namespace qv::sales
