// Vendor credits and prepayments (services/purchases/vendor_credits.hpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/purchases/register.hpp"
#include "lib/command_binding.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "models/purchases/vendor_payment.hpp"
#include "services/purchases/vendor_credits.hpp"

namespace qv::commands::purchases_detail {

namespace {

// Binds the vendor credit and prepayment calls to named commands. A handler takes the open
// database and arguments looked up by name, unwraps them with `*` and returns the service's Result
// or Status untouched, so rules and error texts belong to the service. Credits are issued first;
// the apply and refund commands then refer to one by its creditId.
Result<std::vector<models::VendorCredit>> list_vendor_credits(
    db::Database& db, lib::Arg<"vendorId", std::optional<std::int64_t>> vendor) {
    // `*vendor` unwraps the argument, not the optional inside it: an absent vendorId reaches the
    // service as nullopt.
    return purchases::load_vendor_credits(db, *vendor);
}

Result<std::int64_t> issue_vendor_credit(db::Database& db, lib::Arg<"credit", models::VendorCredit> credit) {
    return purchases::issue_vendor_credit_tx(db, *credit);
}

Status apply_vendor_credit(db::Database& db, lib::Arg<"creditId", std::int64_t> credit,
                           lib::Arg<"billId", std::int64_t> bill, lib::Arg<"amount", double> amount) {
    return purchases::apply_vendor_credit_to_bill(db, *credit, *bill, *amount);
}

Status refund_vendor_credit(db::Database& db, lib::Arg<"creditId", std::int64_t> credit,
                            lib::Arg<"amount", double> amount, lib::Arg<"refundDate", std::string> refund_date,
                            lib::Arg<"bankAccountId", std::optional<std::int64_t>> bank) {
    // The service takes the amount last, after the date and the bank account, whereas the command
    // declares it second.
    return purchases::record_vendor_credit_refund(db, *credit, *refund_date, *bank, *amount);
}

Result<std::int64_t> record_vendor_prepayment(db::Database& db,
                                              lib::Arg<"prepayment", models::VendorPrepayment> prepayment) {
    return purchases::record_prepayment(db, *prepayment);
}

// The prepayment is addressed by a creditId, the same key the apply and refund commands take.
Status void_vendor_prepayment(db::Database& db, lib::Arg<"creditId", std::int64_t> credit) {
    return purchases::void_prepayment(db, *credit);
}

}  // namespace

// The quoted names are what callers use, so renaming a handler is harmless but changing a string
// breaks its callers.
void register_vendor_credit_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "list_vendor_credits", &list_vendor_credits);
    lib::add_command(r, "issue_vendor_credit", &issue_vendor_credit);
    lib::add_command(r, "apply_vendor_credit", &apply_vendor_credit);
    lib::add_command(r, "refund_vendor_credit", &refund_vendor_credit);
    lib::add_command(r, "record_vendor_prepayment", &record_vendor_prepayment);
    lib::add_command(r, "void_vendor_prepayment", &void_vendor_prepayment);
}

}  // namespace qv::commands::purchases_detail
