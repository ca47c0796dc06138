// The LAN host's estimate and sales-order commands, the customer merge and
// the freight tax rate. Each reads its snake_case record, checks the edit
// lease (and the row version where the client sends one) of the record it
// changes, calls the same service as the local command, then books the
// change (author stamp, audit row, notice, release of the writer's leases).
// The two conversions into invoices announce the source record and book the
// new invoice as created. The order drafted from an estimate stores nothing
// (the order's create converts the estimate), so it takes no lease.
#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/remote_command_table.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/purchases/purchase_order_requests.hpp"  // OrderIdArgs
#include "models/sales/customer_contact.hpp"             // MergeArgs, LoserArgs, FreightTaxArgs
#include "models/sales/estimate.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_order_args.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/audit/row_audit.hpp"
#include "services/ledger/row_version.hpp"
#include "services/documents/document_builders.hpp"
#include "services/documents/estimate_document.hpp"
#include "services/sales/customer_merge.hpp"
#include "services/sales/estimate_conversion.hpp"
#include "services/sales/estimates.hpp"
#include "services/sales/sales_order_invoicing.hpp"
#include "services/sales/sales_orders.hpp"
#include "services/sales_tax/line_tax_rate.hpp"

namespace qv::boundary {

namespace {

// These two names key the lease checks, the row versions and the bookkeeping alike, so one
// spelling has to serve all three. A different string in one place would make a check look at
// another record than the one being booked.
constexpr const char* kEstimatesLeaseTable = "estimates";
constexpr const char* kSalesOrdersLeaseTable = "sales_orders";
// Invoices get a name for bookkeeping and row versions but no lease check here, since the handlers
// below create invoices and do not edit existing ones.
constexpr const char* kInvoicesBookTable = "invoices";

// validate_estimate's text as it stands (with or without its prefix).
BoundaryError estimate_form_refusal(std::string text) {
    // The code is fixed to the validation one, so the client can tell a form refusal from a
    // failure of the service whatever the text says. The text is taken by value and moved on
    // unchanged.
    return boundary_error(std::string(codes::kValidation), std::move(text));
}


// A call without arguments is read as an empty object, so a client may send nothing at all. The
// missing filter then becomes a default EstimateFilter, and both forms of the call reach the same
// query.
RemoteResult remote_list_estimates(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EstimateListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::query_estimate_list(db, a->filter.value_or(models::EstimateFilter{})));
}

// A plain read: the actor is unnamed because nothing is leased, stamped or announced. A failed
// load travels back through remote_record as the result.
RemoteResult remote_get_estimate(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::load_estimate(db, a->id));
}

// Steps run from cheapest to most binding: read, validate, insert, book. A refusal at any of the
// first three returns before the bookkeeping, so no audit row or notice tells of an estimate that
// was not stored.
RemoteResult remote_create_estimate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EstimateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The false marks a new estimate; the update below passes true to the same validator. A
    // returned text means refusal, an empty optional means the form may go on.
    if (auto msg = sales::validate_estimate(a->estimate, false))
        return std::unexpected(estimate_form_refusal(*msg));
    auto saved = remote(sales::insert_estimate(db, a->estimate));
    if (!saved) return std::unexpected(std::move(saved.error()));
    if (saved->id) record_remote_create(actor, db, kEstimatesLeaseTable, *saved->id);
    // The version is fetched after the booking, so a change the author stamp makes to the row is
    // already counted. The client can send this number back as expected_row_version with its next
    // update.
    return with_stored_row_version(db, kEstimatesLeaseTable, saved->id.value_or(0), record_result(*saved));
}

// Two guards stand before the save: the lease, which stops an edit while another session holds the
// estimate, and the row version, which stops an edit based on an outdated read. Validation comes
// first because it needs neither.
RemoteResult remote_update_estimate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EstimateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto msg = sales::validate_estimate(a->estimate, true))
        return std::unexpected(estimate_form_refusal(*msg));
    // A lease belongs to a stored row, so without an id there is nothing to ask for and the
    // question of the missing id is left to the validator and the service.
    if (a->estimate.id) {
        if (auto held = check_record_not_held(actor, db, kEstimatesLeaseTable, *a->estimate.id))
            return std::unexpected(std::move(*held));
    }
    // A version means something only beside an id. Id 12 with version 3 passes on 12 and 3; no id
    // with version 3 passes on 0 and no expected version, so the stray number is not compared with
    // a row.
    const auto expected = a->estimate.id ? a->expected_row_version : std::nullopt;
    // The save is handed over as a lambda instead of being run first, so the version can be
    // compared before anything is written. It captures by reference and therefore must not outlive
    // this call.
    return remote_at_row_version(db, kEstimatesLeaseTable, a->estimate.id.value_or(0), expected, [&]() -> RemoteResult {
        auto saved = remote(sales::update_existing_estimate(db, a->estimate));
        if (!saved) return std::unexpected(std::move(saved.error()));
        if (saved->id) record_remote_update(actor, db, kEstimatesLeaseTable, *saved->id);
        return with_stored_row_version(db, kEstimatesLeaseTable, saved->id.value_or(0), record_result(*saved));
    });
}

// The lease is asked before the delete, because afterwards there is no row left to protect. The
// booking follows the delete and is skipped when the service refuses, so others are not told of a
// removal that did not happen.
RemoteResult remote_delete_estimate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kEstimatesLeaseTable, a->id)) return std::unexpected(std::move(*held));
    if (auto d = remote(sales::delete_estimate_row(db, a->id)); !d) return std::unexpected(std::move(d.error()));
    record_remote_change(actor, db, kEstimatesLeaseTable, a->id);
    // There is no record left to return, so success is a default json value; a failure is told
    // apart by the unexpected branch, not by the content.
    return json::Value();
}

// The lease checked is that of the estimate, the record the caller names, while the answer and its
// row version are those of the new invoice. A client must not take the returned id for the
// estimate's.
RemoteResult remote_convert_estimate_to_invoice(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EstimateIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kEstimatesLeaseTable, a->estimate_id))
        return std::unexpected(std::move(*held));
    auto invoice = remote(sales::convert_existing_estimate(db, a->estimate_id));
    if (!invoice) return std::unexpected(std::move(invoice.error()));
    // The estimate's notice goes out only once the conversion has succeeded. It needs its own call
    // because the booking below names the invoice and would leave open views of the estimate
    // unrefreshed.
    announce_row_change(db, kEstimatesLeaseTable, a->estimate_id);
    if (invoice->id) record_remote_create(actor, db, kInvoicesBookTable, *invoice->id);
    return with_stored_row_version(db, kInvoicesBookTable, invoice->id.value_or(0), record_result(*invoice));
}

// The document is built on the host from the stored estimate, so edits a client has not yet saved
// are not in it. The bytes go through pdf_result_json because the answer has to travel as json.
RemoteResult remote_render_estimate_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EstimateIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto bytes = remote(documents::build_estimate_pdf(db, a->estimate_id));
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return pdf_result_json(*bytes);
}

// Works as the estimate list does: null arguments become an empty object before reading, and a
// missing filter becomes a default SalesOrderFilter.
RemoteResult remote_list_sales_orders(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SalesOrderListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::query_sales_orders(db, a->filter.value_or(models::SalesOrderFilter{})));
}

RemoteResult remote_get_sales_order(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(repo::load_sales_order(db, a->id));
}

// Unlike the estimate's create, no form check is made here; a refusal comes from
// insert_sales_order itself and is passed on with its own error. Booking waits for the stored id.
RemoteResult remote_create_sales_order(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SalesOrderArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = remote(sales::insert_sales_order(db, a->order));
    if (!stored) return std::unexpected(std::move(stored.error()));
    if (stored->id) record_remote_create(actor, db, kSalesOrdersLeaseTable, *stored->id);
    return with_stored_row_version(db, kSalesOrdersLeaseTable, stored->id.value_or(0), record_result(*stored));
}

// The new-order form's fields from an estimate; it asks the sales write grant,
// as the order's create does, since it is the first step of that create.
RemoteResult remote_draft_sales_order_from_estimate(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EstimateIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::draft_sales_order_from_estimate(db, a->estimate_id));
}

// Follows the estimate update without the separate validation step: lease, then row version, then
// save and booking inside the lambda. Keep that order, since the lease answer does not depend on
// the version the client sent.
RemoteResult remote_update_sales_order(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SalesOrderArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (a->order.id) {
        if (auto held = check_record_not_held(actor, db, kSalesOrdersLeaseTable, *a->order.id))
            return std::unexpected(std::move(*held));
    }
    // As with estimates, an expected version without an order id is dropped, and 0 stands in for
    // the row key in the next call.
    const auto expected = a->order.id ? a->expected_row_version : std::nullopt;
    return remote_at_row_version(db, kSalesOrdersLeaseTable, a->order.id.value_or(0), expected, [&]() -> RemoteResult {
        auto stored = remote(sales::update_existing_sales_order(db, a->order));
        if (!stored) return std::unexpected(std::move(stored.error()));
        if (stored->id) record_remote_update(actor, db, kSalesOrdersLeaseTable, *stored->id);
        return with_stored_row_version(db, kSalesOrdersLeaseTable, stored->id.value_or(0), record_result(*stored));
    });
}

// One body serves the order commands that take just an id and return nothing. The service is a
// template argument, not a runtime one, so each instance is a plain function with the signature
// the binder takes. A new service fits if it takes the database and an id and returns Status.
template <Status (*Change)(db::Database&, std::int64_t)>
RemoteResult remote_sales_order_change(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kSalesOrdersLeaseTable, a->id))
        return std::unexpected(std::move(*held));
    // The service's own rules decide whether the order may change; its refusal returns here,
    // before the audit row and the notice.
    if (auto r = remote(Change(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kSalesOrdersLeaseTable, a->id);
    return json::Value();
}

// The request carries the order id and is passed whole to the service. The lease is checked on the
// order, as the invoice does not exist yet; the invoice is what gets booked and returned.
RemoteResult remote_create_invoice_from_sales_order(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::InvoiceFromOrderArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const std::int64_t order_id = a->request.sales_order_id;
    if (auto held = check_record_not_held(actor, db, kSalesOrdersLeaseTable, order_id))
        return std::unexpected(std::move(*held));
    auto invoice = remote(sales::invoice_from_sales_order(db, a->request));
    if (!invoice) return std::unexpected(std::move(invoice.error()));
    announce_row_change(db, kSalesOrdersLeaseTable, order_id);
    if (invoice->id) record_remote_create(actor, db, kInvoicesBookTable, *invoice->id);
    return with_stored_row_version(db, kInvoicesBookTable, invoice->id.value_or(0), record_result(*invoice));
}

// Answers an array of two-element arrays, id first and number second, such as [[41, "1007"], [42,
// "1008"]]. Clients read by position, so swapping the two pushes would break them. An order
// without invoices gives an empty array.
RemoteResult remote_list_sales_order_invoice_refs(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto refs = remote(sales::sales_order_invoice_refs(db, a->id));
    if (!refs) return std::unexpected(std::move(refs.error()));
    json::Value out = json::Value::array();
    // The binding is a non-const reference so the number can be moved out; refs is local and not
    // read again after the loop.
    for (auto& [id, number] : *refs) {
        json::Value pair = json::Value::array();
        pair.push_back(json::Value(id));
        pair.push_back(json::Value(std::move(number)));
        out.push_back(std::move(pair));
    }
    return out;
}

RemoteResult remote_render_sales_order_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::OrderIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto bytes = remote(documents::build_sales_order_pdf(db, a->order_id));
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return pdf_result_json(*bytes);
}

// Shows what a merge would touch without changing anything: pairs of table name and count for the
// losing customer, for example [["invoices", 3]]. The survivor is not asked for, since its own
// records stay where they are.
RemoteResult remote_preview_customer_merge(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::LoserArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto counts = remote(sales::count_merge_records(db, a->loser_id));
    if (!counts) return std::unexpected(std::move(counts.error()));
    json::Value out = json::Value::array();
    for (auto& [table, n] : *counts) {
        json::Value pair = json::Value::array();
        pair.push_back(json::Value(std::move(table)));
        pair.push_back(json::Value(n));
        out.push_back(std::move(pair));
    }
    return out;
}

// The merge writes its own audit row on the loser; the bookkeeping adds the
// author stamp and the notices of both customers.
RemoteResult remote_merge_customers(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::MergeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Both customers are checked before the merge starts, because it changes the two of them. A
    // lease held by another session on either one refuses the whole command with nothing moved.
    for (std::int64_t id : {a->loser_id, a->survivor_id}) {
        if (auto held = check_record_not_held(actor, db, "customers", id)) return std::unexpected(std::move(*held));
    }
    // The service takes the survivor first and the loser second, the reverse of the loop above.
    // Both ids have the same type, so a swap would compile and merge in the wrong direction.
    if (auto r = remote(sales::merge_customer_records(db, a->survivor_id, a->loser_id)); !r)
        return std::unexpected(std::move(r.error()));
    record_remote_update(actor, db, "customers", a->loser_id);
    announce_row_change(db, "customers", a->survivor_id);
    return json::Value();
}

RemoteResult remote_freight_tax_rate(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::FreightTaxArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto rate = remote(sales::freight_tax_rate_for_customer(db, a->customer_id, a->tax_rate_id));
    if (!rate) return std::unexpected(std::move(rate.error()));
    // The outer layer is success or failure, the inner one whether a rate exists. A rate of 0.0 is
    // returned as the number 0, while no rate gives a default json value, so the client can tell
    // untaxed at zero from no rate found.
    return *rate ? json::Value(**rate) : json::Value();
}

// Shares the argument record of the freight rate, customer and tax rate, but asks the line service
// and leaves the json form to sales_line_rate_value, which belongs to that service.
RemoteResult remote_sales_line_tax_rate(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::FreightTaxArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto rate = remote(sales::sales_line_tax_rate(db, a->customer_id, a->tax_rate_id));
    if (!rate) return std::unexpected(std::move(rate.error()));
    return sales::sales_line_rate_value(*rate);
}

}  // namespace

// The handlers sit in an unnamed namespace, so this function is how the rest of the program
// reaches them. The strings are what clients send; renaming one cuts off clients that use the old
// name, whereas a handler can be renamed freely.
void register_sales_document_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_estimates", &remote_list_estimates);
    binder.bind("get_estimate", &remote_get_estimate);
    binder.bind("create_estimate", &remote_create_estimate);
    binder.bind("update_estimate", &remote_update_estimate);
    binder.bind("delete_estimate", &remote_delete_estimate);
    binder.bind("convert_estimate_to_invoice", &remote_convert_estimate_to_invoice);
    binder.bind("render_estimate_pdf", &remote_render_estimate_pdf);
    binder.bind("list_sales_orders", &remote_list_sales_orders);
    binder.bind("get_sales_order", &remote_get_sales_order);
    binder.bind("create_sales_order", &remote_create_sales_order);
    binder.bind("draft_sales_order_from_estimate", &remote_draft_sales_order_from_estimate);
    binder.bind("update_sales_order", &remote_update_sales_order);
    // Cancel, delete and close share one handler body and differ in the service given as template
    // argument, so a change to that body affects all three commands.
    binder.bind("cancel_sales_order", &remote_sales_order_change<&sales::cancel_existing_sales_order>);
    binder.bind("delete_sales_order", &remote_sales_order_change<&sales::delete_existing_sales_order>);
    binder.bind("close_sales_order_short", &remote_sales_order_change<&sales::close_existing_sales_order>);
    binder.bind("create_invoice_from_sales_order", &remote_create_invoice_from_sales_order);
    binder.bind("list_sales_order_invoice_refs", &remote_list_sales_order_invoice_refs);
    binder.bind("render_sales_order_pdf", &remote_render_sales_order_pdf);
    binder.bind("preview_customer_merge", &remote_preview_customer_merge);
    binder.bind("merge_customers", &remote_merge_customers);
    binder.bind("freight_tax_rate", &remote_freight_tax_rate);
    binder.bind("sales_line_tax_rate", &remote_sales_line_tax_rate);
}

}  // namespace qv::boundary
