// The receive-payment screen's commands and the returned-check dialog's.
// Audit rows are written by the services.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/sales/register.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/received_payment.hpp"
#include "models/sales/return_check.hpp"
#include "services/sales/received_payments.hpp"
#include "services/sales/returned_checks.hpp"

namespace qv::commands {

namespace {

// The list's row limit when the caller gives none.
constexpr std::int64_t kReceiptListDefaultLimit = 200;

// The functions in this group share their names with the services they call. The sales:: qualifier
// is what reaches the service: without it the name would find the command itself.
Result<std::vector<models::OpenInvoiceForPayment>> get_open_invoices_for_payment(
    db::Database& db, lib::Arg<"customerId", std::int64_t> customer_id) {
    return sales::get_open_invoices_for_payment(db, *customer_id);
}

// The whole payment arrives as one model under the key "payment", so a new field belongs in
// NewReceivedPayment and not in this argument list.
Result<models::ReceivedPayment> receive_customer_payment(db::Database& db,
                                                         lib::Arg<"payment", models::NewReceivedPayment> payment) {
    return sales::receive_customer_payment(db, *payment);
}

Result<std::vector<models::ReceivedPayment>> get_received_payments(
    db::Database& db, lib::Arg<"customerId", std::optional<std::int64_t>> customer_id,
    lib::Arg<"limit", std::optional<std::int64_t>> limit) {
    // A missing customer is passed on as an empty optional, not as an error. Only a missing limit
    // is replaced: none gives 200, 50 stays 50, and 0 is passed on as 0.
    return sales::get_received_payments(db, *customer_id, limit->value_or(kReceiptListDefaultLimit));
}

Result<models::ReceivedPayment> get_received_payment(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales::get_received_payment(db, *id);
}

// Answers with a Status only, so a screen showing the payment list has to read it again.
Status delete_received_payment(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales::delete_received_payment(db, *id);
}

Result<models::ReturnCheckResult> record_returned_check(db::Database& db,
                                                        lib::Arg<"request", models::ReturnCheck> request) {
    return sales::record_returned_check(db, *request);
}

// The payment is named by a type and an id together; the id alone is not enough.
Status undo_returned_check(db::Database& db, lib::Arg<"sourceType", std::string> source_type,
                           lib::Arg<"sourceId", std::int64_t> source_id) {
    return sales::undo_returned_check(db, *source_type, *source_id);
}

}  // namespace

namespace sales_detail {

// Defined in sales_detail to match the declaration in register.hpp. The command functions above
// sit in the enclosing namespace, so they are found here without a qualifier.
void register_received_payment_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_open_invoices_for_payment", &get_open_invoices_for_payment);
    lib::add_command(r, "receive_customer_payment", &receive_customer_payment);
    lib::add_command(r, "get_received_payments", &get_received_payments);
    lib::add_command(r, "get_received_payment", &get_received_payment);
    lib::add_command(r, "delete_received_payment", &delete_received_payment);
    lib::add_command(r, "record_returned_check", &record_returned_check);
    lib::add_command(r, "undo_returned_check", &undo_returned_check);
}

}  // namespace sales_detail

}  // namespace qv::commands
