// Commands on the payments of one bill. The checks that read no data run
// first and their texts are the answer; the services run their reads, checks
// and writes in one transaction (services/purchases/bill_payments.hpp).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/purchases/register.hpp"
#include "json/json.hpp"
#include "lib/command_binding.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/open_bill.hpp"
#include "services/audit/audit_log.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bills.hpp"

namespace qv::commands::purchases_detail {

namespace {

// Works in a fixed order: check the payment, store it, then write the audit row, which needs the
// id that storing yields. The caller gets that same id.
std::expected<std::int64_t, std::string> record_bill_payment(db::Database& db,
                                                             lib::Arg<"payment", models::BillPayment> payment) {
    // validate_bill_payment answers an optional text: empty means go on. It gets no database, so a
    // refused payment ends here before anything is read or stored.
    if (auto refusal = purchases::validate_bill_payment(*payment)) return std::unexpected(*refusal);
    auto id = purchases::record_bill_payment_tx(db, *payment);
    // The service fails with an application error, but this command promises a plain string, hence
    // the conversion.
    if (!id) return std::unexpected(format_app_error(id.error()));
    // The audit values hold the amount and the bill's id; the payment's own id is passed beside
    // them as the row's key. A payment on bill 12 gives "bill_id" the value 12.
    json::Value values = json::Value::object();
    values.set("amount", json::Value(payment->amount));
    values.set("bill_id", json::Value(payment->bill_id));
    (void)ledger::write_audit_log(db, "bill_payments", *id, ledger::kAuditInsert, std::nullopt, json::write(values));
    return *id;
}

// Three outcomes are possible: an error, a success holding no offer, and a success holding one. A
// caller must not take the empty success for a failure.
Result<std::optional<models::BillDiscountOffer>> get_bill_discount_offer(db::Database& db,
                                                                        lib::Arg<"billId", std::int64_t> bill_id) {
    return purchases::compute_bill_discount_offer(db, *bill_id);
}

Result<std::vector<models::BillPayment>> get_bill_payments(db::Database& db,
                                                           lib::Arg<"billId", std::int64_t> bill_id) {
    return purchases::fetch_bill_payments(db, *bill_id);
}

// Needs the payment's id alone; the bill is not passed, so the service has to find it from the
// payment.
Status delete_bill_payment(db::Database& db, lib::Arg<"paymentId", std::int64_t> payment_id) {
    return purchases::delete_bill_payment_tx(db, *payment_id);
}

}  // namespace

// The record and delete commands call services ending in _tx, while the two reads between them do
// not.
void register_bill_payment_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "record_bill_payment", &record_bill_payment);
    lib::add_command(r, "get_bill_discount_offer", &get_bill_discount_offer);
    lib::add_command(r, "get_bill_payments", &get_bill_payments);
    lib::add_command(r, "delete_bill_payment", &delete_bill_payment);
}

}  // namespace qv::commands::purchases_detail
