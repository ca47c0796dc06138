/*
 * Saves a new invoice together with the time it bills, and derives and stores how far a sales
 * order has been invoiced. The invoice is saved first, because marking time entries needs its id,
 * and both steps share one transaction. The sales order half is separate: one function works out a
 * status from the lines in memory, another writes a given status, and neither calls the other.
 */
#include "services/sales/invoice_time.hpp"

#include <algorithm>
#include <string>

#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/rows/collect.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/new_invoice.hpp"

namespace qv::sales {

Result<models::Invoice> save_new_invoice_with_time(db::Database& db, models::Invoice invoice,
                                                   std::span<const std::int64_t> time_entry_ids) {
    // Copied out because the invoice is moved into the save, while the period check below still
    // needs its date.
    const std::string date = invoice.invoice_date;
    auto saved = [&]() -> Result<models::Invoice> {
        // Runs before the transaction, so an invoice refused here has written nothing.
        if (auto r = validate_invoice(invoice, false); !r) return fail(r.error());
        return db::with_transaction(db, [&]() -> Result<models::Invoice> {
            auto stored = save_new_invoice(db, std::move(invoice), LineTaxes::Checked);
            if (!stored) return stored;
            // A failure here is returned from the transaction body, so the invoice just stored is
            // undone too.
            if (stored->id)
                if (auto b = bill_time_entries(db, *stored->id, time_entry_ids); !b) return fail(b.error());
            return stored;
        });
    }();
    return ledger::closed_period_first(std::move(saved), [&] { return new_invoice_date_open(db, date); });
}

// Opens no transaction of its own: when a later id fails, the entries already marked stay marked
// unless the caller rolls back.
Status bill_time_entries(db::Database& db, std::int64_t invoice_id, std::span<const std::int64_t> ids) {
    auto g = db::lock_connection(db);
    for (const std::int64_t t : ids) {
        // The first column is true only for time billed on a different invoice: an entry on
        // invoice 7 is refused for invoice 9 but passes for 7, so an id listed twice passes as
        // well. The LEFT JOIN keeps an entry whose invoice row is gone.
        auto row = g->query_optional(
            "SELECT t.is_billed = 1 AND t.invoice_id IS NOT NULL AND t.invoice_id != ?2, i.invoice_number "
            "FROM time_entries t LEFT JOIN invoices i ON i.id = t.invoice_id WHERE t.id = ?1",
            [](const db::Stmt& st) {
                return std::pair{st.get_int64(0) != 0, st.is_null(1) ? std::string() : st.get_text(1)};
            },
            t, invoice_id);
        if (!row) return fail(AppError::from_sqlite(row.error()));
        if (!*row) return fail(AppError::not_found("One of the time entries being billed no longer exists."));
        if ((*row)->first)
            return fail(AppError::validation("Some of this time was already billed on invoice " + (*row)->second + "."));
        if (auto u = rows::written(g->execute(
                "UPDATE time_entries SET is_billed = 1, invoice_id = ?1, updated_at = datetime('now') WHERE id = ?2",
                invoice_id, t));
            !u)
            return u;
    }
    return {};
}

models::SalesOrderStatus sales_order_progress(const models::SalesOrder& order) {
    using S = models::SalesOrderStatus;
    if (order.status == S::Cancelled) return S::Cancelled;
    const bool done = std::all_of(order.line_items.begin(), order.line_items.end(), [](const auto& l) {
        // The tolerance absorbs rounding: 9.9996 invoiced of 10 leaves 0.0004 and counts as done,
        // 9.99 does not. An over-invoiced line counts as nothing left.
        return std::max(0.0, l.quantity - l.quantity_invoiced) <= 0.0005;
    });
    // Tested before partial progress, since fully invoiced lines also have an invoiced quantity
    // above zero.
    if (done) return S::Closed;
    const bool some = std::any_of(order.line_items.begin(), order.line_items.end(),
                                  [](const auto& l) { return l.quantity_invoiced > 0; });
    return some ? S::PartiallyInvoiced : S::Open;
}

// Writes the status as given, without comparing it with the order's lines or its present status.
Status set_sales_order_status(db::Database& db, std::int64_t order_id, models::SalesOrderStatus status) {
    const char* word = "open";
    switch (status) {
        case models::SalesOrderStatus::Open: word = "open"; break;
        case models::SalesOrderStatus::PartiallyInvoiced: word = "partially_invoiced"; break;
        case models::SalesOrderStatus::Closed: word = "closed"; break;
        case models::SalesOrderStatus::Cancelled: word = "cancelled"; break;
    }
    auto g = db::lock_connection(db);
    return rows::written(g->execute("UPDATE sales_orders SET status = ?1, updated_at = datetime('now') WHERE id = ?2",
                                    std::string_view(word), order_id));
}

}  // namespace qv::sales
