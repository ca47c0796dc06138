// The credits screen's commands, the invoice's "Credits & Write-offs" and
// its write-off. Credits, applications and refunds write no audit rows;
// write-offs write theirs in the service.
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/sales/register.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/received_payment.hpp"
#include "services/sales/credit_refunds.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/invoice_credits.hpp"
#include "services/sales/write_offs.hpp"

namespace qv::commands {

namespace {

Result<std::int64_t> issue_customer_credit(db::Database& db, lib::Arg<"credit", models::CustomerCredit> credit) {
    return sales::issue_customer_credit_tx(db, *credit);
}

Result<models::CustomerCredit> get_customer_credit(db::Database& db, lib::Arg<"creditId", std::int64_t> id) {
    return sales::load_customer_credit(db, *id);
}

// A call without customerId passes an empty optional on as it is. No default is put in and nothing
// is refused here, so the service settles which credits that lists.
Result<std::vector<models::CustomerCredit>> list_customer_credits(
    db::Database& db, lib::Arg<"customerId", std::optional<std::int64_t>> customer_id) {
    return sales::fetch_customer_credits(db, *customer_id);
}

Status void_customer_credit(db::Database& db, lib::Arg<"creditId", std::int64_t> id) {
    return sales::void_credit_memo(db, *id);
}

// The service function has the same name as this command. The sales:: qualifier is what reaches
// it, since the plain name would find this function first.
Status apply_customer_credit(db::Database& db, lib::Arg<"creditId", std::int64_t> credit_id,
                             lib::Arg<"invoiceId", std::int64_t> invoice_id, lib::Arg<"amount", double> amount) {
    return sales::apply_customer_credit(db, *credit_id, *invoice_id, *amount);
}

// Takes several uses of credit for one customer in a single service call. The service wants the
// uses before the customer id, the reverse of the order in this signature, so keep the two apart
// when adding arguments.
Status apply_customer_credits(db::Database& db, lib::Arg<"customerId", std::int64_t> customer_id,
                              lib::Arg<"uses", std::vector<models::CreditUse>> uses) {
    return sales::apply_customer_credits_tx(db, *uses, *customer_id);
}

Result<std::vector<models::InvoiceCreditRow>> get_invoice_credits(db::Database& db,
                                                                  lib::Arg<"invoiceId", std::int64_t> invoice_id) {
    return sales::invoice_credit_applications(db, *invoice_id);
}

// The whole refund arrives as one record. The reply says only whether it succeeded, so new
// balances have to be read again with the get or list command.
Status refund_customer_credit(db::Database& db, lib::Arg<"refund", models::CustomerCreditRefund> refund) {
    return sales::refund_customer_credit_balance(db, *refund);
}

Result<std::int64_t> write_off_invoice(db::Database& db, lib::Arg<"request", models::WriteOff> request) {
    return sales::write_off_invoice_balance(db, *request);
}

// Undoing a write-off is keyed by a credit id, although write_off_invoice takes a request record.
// An invoice id passed here would be read as the id of some credit.
Status reverse_write_off(db::Database& db, lib::Arg<"creditId", std::int64_t> credit_id) {
    return sales::reverse_bad_debt_write_off(db, *credit_id);
}

}  // namespace

namespace sales_detail {

// The commands live in the unnamed namespace of qv::commands, one level out from sales_detail, and
// the plain names below resolve outwards to them. A function of the same name declared in
// sales_detail would hide the command and be registered in its place, or fail to compile.
void register_customer_credit_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "issue_customer_credit", &issue_customer_credit);
    lib::add_command(r, "get_customer_credit", &get_customer_credit);
    lib::add_command(r, "list_customer_credits", &list_customer_credits);
    lib::add_command(r, "void_customer_credit", &void_customer_credit);
    lib::add_command(r, "apply_customer_credit", &apply_customer_credit);
    lib::add_command(r, "apply_customer_credits", &apply_customer_credits);
    lib::add_command(r, "get_invoice_credits", &get_invoice_credits);
    lib::add_command(r, "refund_customer_credit", &refund_customer_credit);
    lib::add_command(r, "write_off_invoice", &write_off_invoice);
    lib::add_command(r, "reverse_write_off", &reverse_write_off);
}

}  // namespace sales_detail

}  // namespace qv::commands
