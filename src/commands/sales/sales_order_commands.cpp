// The sales-order commands (synchronous, on the window's thread): list, read,
// create (also from an estimate), change, cancel the remainder, delete, close short, invoice, and the
// invoices made from an order. The document commands (PDF bytes, save,
// preview) are in sales_order_pdf_commands.cpp.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commands/sales/register.hpp"
#include "json/value.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_order_args.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/estimate_conversion.hpp"
#include "services/sales/sales_order_invoicing.hpp"
#include "services/sales/sales_orders.hpp"

namespace qv::commands::sales_detail {

namespace {

// The filter is a required argument object, and its meaning lies wholly in the service; the answer
// holds summaries, so a full order has to be fetched with get_sales_order.
Result<std::vector<models::SalesOrderSummary>> get_sales_orders(db::Database& db,
                                                                lib::Arg<"filter", models::SalesOrderFilter> filter) {
    return sales::query_sales_orders(db, *filter);
}

Result<models::SalesOrder> get_sales_order(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return repo::load_sales_order(db, *id);
}

Result<models::SalesOrder> create_sales_order(db::Database& db, lib::Arg<"order", models::SalesOrder> order) {
    // The argument is not used again, so the order is moved into the service instead of being
    // copied with all its contents. Reading it after this line would be an error.
    return sales::insert_sales_order(db, std::move(*order));
}

// A new order's fields drafted from an estimate, for the order form; nothing
// is stored (create_sales_order with its estimate_id converts the estimate).
Result<models::SalesOrder> draft_sales_order_from_estimate(db::Database& db,
                                                          lib::Arg<"estimateId", std::int64_t> id) {
    return sales::draft_sales_order_from_estimate(db, *id);
}

// The order's id travels inside the model, unlike in the commands below, which take it as a
// separate argument. The service's version of the order is returned, so the form should replace
// its own copy with it.
Result<models::SalesOrder> update_sales_order(db::Database& db, lib::Arg<"order", models::SalesOrder> order) {
    return sales::update_existing_sales_order(db, std::move(*order));
}

// Cancelling, deleting and closing short are three separate service calls with the same shape.
// Each answers with a Status only, so a screen showing the order has to read it again.
Status cancel_sales_order(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales::cancel_existing_sales_order(db, *id);
}

Status delete_sales_order(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales::delete_existing_sales_order(db, *id);
}

Status close_sales_order_short(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales::close_existing_sales_order(db, *id);
}

// The request model carries both the order and what to invoice from it; the answer is the finished
// invoice, so no second read is needed to show it.
Result<models::Invoice> create_invoice_from_sales_order(
    db::Database& db, lib::Arg<"request", models::InvoiceFromOrderRequest> request) {
    return sales::invoice_from_sales_order(db, *request);
}

// Gives the ids alone; get_sales_order_invoice_refs gives each id with its invoice number.
Result<std::vector<std::int64_t>> get_sales_order_invoices(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales::sales_order_invoice_ids(db, *id);
}

// [[id, "number"], ...] in the service's order.
Result<json::Value> get_sales_order_invoice_refs(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    auto refs = sales::sales_order_invoice_refs(db, *id);
    if (!refs) return fail(refs.error());
    // Starts as an array, so an order without invoices answers [] and not null. Two references (7,
    // "1042") and (9, "1050") become [[7,"1042"],[9,"1050"]].
    json::Value out = json::Value::array();
    // The reference must not be const: the number is moved out of the list below, and a const
    // element would quietly be copied. The list is local and is not read again.
    for (auto& [invoice_id, number] : *refs) {
        json::Value pair = json::Value::array();
        pair.push_back(json::Value(invoice_id));
        pair.push_back(json::Value(std::move(number)));
        // The pair is moved in whole, and the next round starts with a new array, so entries never
        // share contents.
        out.push_back(std::move(pair));
    }
    return out;
}

}  // namespace

// The argument keys ("id", "filter", "order", "request", "estimateId") are fixed by the functions'
// own types; this list fixes only the command names.
void register_sales_order_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_sales_orders", &get_sales_orders);
    lib::add_command(r, "get_sales_order", &get_sales_order);
    lib::add_command(r, "create_sales_order", &create_sales_order);
    lib::add_command(r, "update_sales_order", &update_sales_order);
    lib::add_command(r, "draft_sales_order_from_estimate", &draft_sales_order_from_estimate);
    lib::add_command(r, "cancel_sales_order", &cancel_sales_order);
    lib::add_command(r, "delete_sales_order", &delete_sales_order);
    lib::add_command(r, "close_sales_order_short", &close_sales_order_short);
    lib::add_command(r, "create_invoice_from_sales_order", &create_invoice_from_sales_order);
    lib::add_command(r, "get_sales_order_invoices", &get_sales_order_invoices);
    lib::add_command(r, "get_sales_order_invoice_refs", &get_sales_order_invoice_refs);
}

}  // namespace qv::commands::sales_detail
