// The LAN host's purchase-order commands: the order store, receiving goods,
// billing an order and its printed document. Every change to an order checks
// the order's edit lease first (an update also the row version the client
// sends) and books the order as changed; billing books the new bill as
// created (author stamp, audit row, notice) after the order's notice. The
// store writes no audit rows of its own: the bookkeeping writes them.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/purchase_args.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/purchases/purchase_order_requests.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "services/documents/document_builders.hpp"
#include "services/ledger/row_version.hpp"
#include "services/purchases/purchase_order_billing.hpp"
#include "services/purchases/purchase_order_receiving.hpp"
#include "services/purchases/purchase_orders.hpp"

namespace qv::boundary {

namespace {

// Handles purchase orders from entry through receiving to billing and print. A change to an
// existing order reads the arguments, asks whether someone else holds the order, calls the service
// and then does the bookkeeping, stopping with an error at the first step that fails. Full updates
// and status changes also run their save through remote_at_row_version. Both billing commands
// finish in order_billed, which reports on the order and the new bill together.
constexpr std::string_view kOrderHandlerTable = "purchase_orders";
constexpr std::string_view kOrderBillTable = "bills";

// Ties the lease check to the orders table, so callers pass only an id. An empty result means go
// on; a set one is the error to return. The explicit std::string is needed because a string_view
// does not convert to one implicitly.
std::optional<BoundaryError> order_not_held(const SessionActor& actor, db::Database& db, std::int64_t id) {
    return check_record_not_held(actor, db, std::string(kOrderHandlerTable), id);
}

RemoteResult remote_list_purchase_orders(const SessionActor&, db::Database& db, json::Value args) {
    // Null arguments are read as an empty object, so the list can be asked for without any.
    auto a = read_remote_args<models::PurchaseOrderListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::list_purchase_order_summaries(db, a->filter));
}

RemoteResult remote_get_purchase_order(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::load_purchase_order(db, a->id));
}

// The arguments are not even named, so whatever a client sends with this command is ignored.
RemoteResult remote_next_po_number(const SessionActor&, db::Database& db, json::Value) {
    auto n = remote(purchases::compute_next_po_number(db));
    if (!n) return std::unexpected(std::move(n.error()));
    return to_json_result(std::move(*n));
}

RemoteResult remote_list_open_purchase_orders(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(purchases::list_open_purchase_order_summaries(db));
}

// expected_row_version is ignored on create.
RemoteResult remote_create_purchase_order(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PurchaseOrderArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(purchases::insert_purchase_order(db, a->order));
    if (!id) return std::unexpected(std::move(id.error()));
    // Comes after the insert because it needs the new id. The reply is that id alone; a client
    // that wants the stored order loads it separately.
    record_remote_create(actor, db, kOrderHandlerTable, *id);
    return integer_result(*id);
}

// Without an id the service refuses the order; no lease or version applies.
RemoteResult remote_update_purchase_order(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PurchaseOrderArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A held order is refused before the version is compared, so the lease error wins when both
    // would apply.
    if (a->order.id) {
        if (auto held = order_not_held(actor, db, *a->order.id)) return std::unexpected(std::move(*held));
    }
    // Drops the client's version when the order has no id, because the call below then passes 0 as
    // the row id and there is nothing to compare. Order 8 with version 5 goes on as 8 and 5; the
    // same request without an id goes on as 0 and no version.
    const auto expected = a->order.id ? a->expected_row_version : std::nullopt;
    return remote_at_row_version(db, kOrderHandlerTable, a->order.id.value_or(0), expected, [&]() -> RemoteResult {
        if (auto r = remote(purchases::update_purchase_order_tx(db, a->order)); !r) return std::unexpected(std::move(r.error()));
        // Booked inside the callback, so it belongs to a save that was let through and succeeded.
        // The test keeps an order without an id from being dereferenced.
        if (a->order.id) record_remote_update(actor, db, kOrderHandlerTable, *a->order.id);
        return json::Value();
    });
}

RemoteResult remote_delete_purchase_order(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Comes before the delete, so a refusal leaves the order as it was.
    if (auto held = order_not_held(actor, db, a->id)) return std::unexpected(std::move(*held));
    if (auto r = remote(purchases::delete_purchase_order_row(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    // Needs only the table and id, so it can follow the removal of the row.
    record_remote_change(actor, db, kOrderHandlerTable, a->id);
    return json::Value();
}

RemoteResult remote_update_purchase_order_status(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PoStatusArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = order_not_held(actor, db, a->id)) return std::unexpected(std::move(*held));
    // The text is turned into a status before the version step, so an unknown status ends the
    // command with nothing written. As the lease check comes earlier still, a bad status on a held
    // order is reported as held.
    auto status = remote(purchases::read_purchase_order_status_text(a->status));
    if (!status) return std::unexpected(std::move(status.error()));
    return remote_at_row_version(db, kOrderHandlerTable, a->id, a->expected_row_version, [&]() -> RemoteResult {
        if (auto r = remote(purchases::set_purchase_order_status(db, a->id, *status)); !r)
            return std::unexpected(std::move(r.error()));
        // Uses record_remote_change, as delete and receiving do, where a full save uses
        // record_remote_update.
        record_remote_change(actor, db, kOrderHandlerTable, a->id);
        return json::Value();
    });
}

RemoteResult remote_receive_purchase_order_items(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReceiveItemsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The lease and the booking both concern the order, not the receipt, so the one id serves for
    // both.
    const std::int64_t order = a->request.purchase_order_id;
    if (auto held = order_not_held(actor, db, order)) return std::unexpected(std::move(*held));
    auto receipt = remote(purchases::receive_purchase_order_items_tx(db, a->request));
    if (!receipt) return std::unexpected(std::move(receipt.error()));
    // Receiving is booked as a change to the order, although the number returned to the client is
    // the service's receipt result.
    record_remote_change(actor, db, kOrderHandlerTable, order);
    return integer_result(*receipt);
}

RemoteResult remote_list_purchase_order_receipts(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PoIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::list_receipts_for_purchase_order(db, a->po_id));
}

// The order's notice, then the new bill booked as created.
RemoteResult order_billed(const SessionActor& actor, db::Database& db, std::int64_t order, Result<std::int64_t> bill) {
    // The billing service has already run by now, as its result is passed in. A failure is
    // returned here, before anything is announced or booked.
    auto id = remote(std::move(bill));
    if (!id) return std::unexpected(std::move(id.error()));
    // The order gets only a notice from here, while the bill, as the new row, gets the full
    // booking.
    announce_row_change(db, kOrderHandlerTable, order);
    record_remote_create(actor, db, kOrderBillTable, *id);
    return integer_result(*id);
}

RemoteResult remote_convert_purchase_order_to_bill(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ConvertToBillArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const std::int64_t order = a->request.purchase_order_id;
    if (auto held = order_not_held(actor, db, order)) return std::unexpected(std::move(*held));
    // The service call is an argument and so runs before order_billed is entered. That is why the
    // lease check has to stand above this line and could not be moved into the helper.
    return order_billed(actor, db, order, purchases::bill_unbilled_receipts(db, a->request));
}

RemoteResult remote_bill_purchase_order(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BillFromOrderArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const std::int64_t order = a->request.purchase_order_id;
    if (auto held = order_not_held(actor, db, order)) return std::unexpected(std::move(*held));
    // Differs from the conversion above only in its request and service: this one bills order
    // lines, that one unbilled receipts.
    return order_billed(actor, db, order, purchases::bill_purchase_order_lines(db, a->request));
}

// The document travels as one base64 text, as every rendered PDF does.
RemoteResult remote_render_purchase_order_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::OrderIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Building can fail like any other service call, and its error is returned in place of a
    // document, so the client never gets a partial one.
    auto bytes = remote(documents::build_purchase_order_pdf(db, a->order_id));
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return pdf_result_json(*bytes);
}

}  // namespace

// Makes the handlers callable under their public names. Each string is what clients send, so it
// must stay the same even if the function behind it is renamed.
void register_purchase_order_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_purchase_orders", &remote_list_purchase_orders);
    binder.bind("get_purchase_order", &remote_get_purchase_order);
    binder.bind("next_po_number", &remote_next_po_number);
    binder.bind("list_open_purchase_orders", &remote_list_open_purchase_orders);
    binder.bind("create_purchase_order", &remote_create_purchase_order);
    binder.bind("update_purchase_order", &remote_update_purchase_order);
    binder.bind("delete_purchase_order", &remote_delete_purchase_order);
    binder.bind("update_purchase_order_status", &remote_update_purchase_order_status);
    binder.bind("receive_purchase_order_items", &remote_receive_purchase_order_items);
    binder.bind("list_purchase_order_receipts", &remote_list_purchase_order_receipts);
    binder.bind("convert_purchase_order_to_bill", &remote_convert_purchase_order_to_bill);
    binder.bind("bill_purchase_order", &remote_bill_purchase_order);
    binder.bind("render_purchase_order_pdf", &remote_render_purchase_order_pdf);
}

}  // namespace qv::boundary
