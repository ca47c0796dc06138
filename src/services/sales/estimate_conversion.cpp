/*
 * Decides whether an estimate may still be converted and copies one into a sales order. Drafting
 * reads the estimate and asks that question under one hold of the connection lock, then builds the
 * order in memory. The estimate's status changes only through mark_estimate_ordered, which does
 * not repeat the check.
 */
#include "services/sales/estimate_conversion.hpp"

#include <utility>

#include "db/connection.hpp"
#include "models/documents/line_tags.hpp"
#include "repositories/sales/estimate_rows.hpp"
#include "util/dates.hpp"

namespace qv::sales {

Status refuse_converted_estimate(db::Connection& conn, std::int64_t estimate_id) {
    // The result has two layers: the outer one carries a database failure, the inner one is empty
    // when no order or invoice stands in the way.
    auto made = repo::find_estimate_conversion(conn, estimate_id);
    if (!made) return fail(made.error());
    if (!*made) return {};
    const auto& m = **made;
    if (m.into_order)
        return fail(AppError::validation("This estimate was already converted to sales order " + m.number +
                                         ". Open that order, or cancel it first if the estimate should be "
                                         "converted again."));
    return fail(AppError::validation("This estimate was already converted to invoice " + m.number +
                                     ". Open that invoice, or void it first if the estimate should be "
                                     "invoiced again."));
}

models::SalesOrder sales_order_from_estimate(const models::Estimate& e, std::string order_date) {
    models::SalesOrder o;
    o.customer_id = e.customer_id;
    o.estimate_id = e.id;
    o.order_date = std::move(order_date);
    o.status = models::SalesOrderStatus::Open;
    o.discount_percent = e.discount_percent;
    o.notes = e.notes;
    o.terms = e.terms;
    // Each line starts from a fresh order line and receives just the fields copy_line_fields
    // carries over.
    for (const auto& el : e.line_items) {
        models::SalesOrderLineItem l;
        models::copy_line_fields(el, l);
        o.line_items.push_back(std::move(l));
    }
    return o;
}

Result<models::SalesOrder> draft_sales_order_from_estimate(db::Database& db, std::int64_t estimate_id) {
    auto g = db::lock_connection(db);
    auto estimate = repo::load_estimate_on(g.conn(), estimate_id, dates::local_today());
    if (!estimate) return fail(estimate.error());
    // Asked after the load, so an unknown id is answered by the load's error.
    if (auto r = refuse_converted_estimate(g.conn(), estimate_id); !r) return fail(r.error());
    return sales_order_from_estimate(*estimate, dates::local_today());
}

// An update that matches no row is no error here, so the caller must know that the estimate
// exists.
Status mark_estimate_ordered(db::Connection& conn, std::int64_t estimate_id) {
    auto r = conn.execute(
        "UPDATE estimates SET status = 'converted', converted_at = datetime('now'), updated_at = datetime('now') "
        "WHERE id = ?1",
        estimate_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

}  // namespace qv::sales
