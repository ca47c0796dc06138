// Commands on purchase orders, their receipts and the bills made from them
// (services/purchases/purchase_orders.hpp, purchase_order_receiving.hpp,
// purchase_order_billing.hpp). They post nothing themselves and write no
// audit rows; a service failure answers the error's display text.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/purchases/register.hpp"
#include "lib/command_binding.hpp"
#include "models/purchases/purchase_order_requests.hpp"
#include "services/purchases/purchase_order_billing.hpp"
#include "services/purchases/purchase_order_receiving.hpp"
#include "services/purchases/purchase_orders.hpp"

namespace qv::commands::purchases_detail {

namespace {

using models::PurchaseOrder;
using models::PurchaseOrderSummary;

// Lists summaries, a lighter type than the PurchaseOrder that get_purchase_order answers for a
// single id.
Result<std::vector<PurchaseOrderSummary>> get_purchase_orders(db::Database& db,
                                                              lib::Arg<"filter", models::PurchaseOrderFilter> filter) {
    return purchases::list_purchase_order_summaries(db, *filter);
}

Result<PurchaseOrder> get_purchase_order(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return purchases::load_purchase_order(db, *id);
}

// Answers a 64-bit integer, not the stored order, so a caller that wants the order as saved has to
// read it again.
Result<std::int64_t> create_purchase_order(db::Database& db, lib::Arg<"order", PurchaseOrder> order) {
    return purchases::insert_purchase_order(db, *order);
}

// The order record carries its own identity. Changing just the status has its own command,
// update_purchase_order_status, which takes an id and a word.
Status update_purchase_order(db::Database& db, lib::Arg<"order", PurchaseOrder> order) {
    return purchases::update_purchase_order_tx(db, *order);
}

Status delete_purchase_order(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return purchases::delete_purchase_order_row(db, *id);
}

// Gives a number as an answer and nothing more. create_purchase_order does not call it, so the
// caller has to put the number in the order it sends.
Result<std::string> get_next_po_number(db::Database& db) { return purchases::compute_next_po_number(db); }

// A text that is not one of the five words is refused, not read as draft.
Status update_purchase_order_status(db::Database& db, lib::Arg<"id", std::int64_t> id,
                                    lib::Arg<"status", std::string> status) {
    // The word is turned into a status value before the order is touched, so a refused word leaves
    // the order as it was.
    auto s = purchases::read_purchase_order_status_text(*status);
    // The parser's own error is passed on, so the caller learns what was wrong with the word.
    if (!s) return fail(s.error());
    // The first star unwraps the argument, the second the parsed status; reading the latter is
    // valid just because the check above has returned on failure.
    return purchases::set_purchase_order_status(db, *id, *s);
}

// Takes no filter: which orders count as open is decided in the service. The rows have the same
// type as those of get_purchase_orders, so one screen list can show either.
Result<std::vector<PurchaseOrderSummary>> get_open_purchase_orders(db::Database& db) {
    return purchases::list_open_purchase_order_summaries(db);
}

// The whole receipt arrives as one request record and goes to one _tx service call, so this
// command has no half-done state to undo.
Result<std::int64_t> receive_purchase_order_items(db::Database& db,
                                                  lib::Arg<"request", models::ReceiveItemsRequest> request) {
    return purchases::receive_purchase_order_items_tx(db, *request);
}

// The argument is called "poId" here, while the commands on the order itself use "id"; callers
// have to send the matching name.
Result<std::vector<models::PurchaseOrderReceipt>> get_purchase_order_receipts(db::Database& db,
                                                                              lib::Arg<"poId", std::int64_t> po_id) {
    return purchases::list_receipts_for_purchase_order(db, *po_id);
}

// Bills through bill_unbilled_receipts, whereas bill_purchase_order below goes through
// bill_purchase_order_lines. The two take different request types, so a request for one cannot be
// sent to the other.
Result<std::int64_t> convert_purchase_order_to_bill(db::Database& db,
                                                    lib::Arg<"request", models::ConvertToBillRequest> request) {
    return purchases::bill_unbilled_receipts(db, *request);
}

// Like the conversion above, answers a 64-bit integer and leaves reading the resulting bill to
// another command.
Result<std::int64_t> bill_purchase_order(db::Database& db, lib::Arg<"request", models::BillFromOrderRequest> request) {
    return purchases::bill_purchase_order_lines(db, *request);
}

}  // namespace

// The order of the lines follows the functions above. Each name must match the caller's spelling
// exactly, as the compiler cannot check the text against the function beside it.
void register_purchase_order_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_purchase_orders", &get_purchase_orders);
    lib::add_command(r, "get_purchase_order", &get_purchase_order);
    lib::add_command(r, "create_purchase_order", &create_purchase_order);
    lib::add_command(r, "update_purchase_order", &update_purchase_order);
    lib::add_command(r, "delete_purchase_order", &delete_purchase_order);
    lib::add_command(r, "get_next_po_number", &get_next_po_number);
    lib::add_command(r, "update_purchase_order_status", &update_purchase_order_status);
    lib::add_command(r, "get_open_purchase_orders", &get_open_purchase_orders);
    lib::add_command(r, "receive_purchase_order_items", &receive_purchase_order_items);
    lib::add_command(r, "get_purchase_order_receipts", &get_purchase_order_receipts);
    lib::add_command(r, "convert_purchase_order_to_bill", &convert_purchase_order_to_bill);
    lib::add_command(r, "bill_purchase_order", &bill_purchase_order);
}

}  // namespace qv::commands::purchases_detail
