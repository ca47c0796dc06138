// The pay-bills screen's commands: bills to pay, the pay-bills run, vendor
// payments read back and removed (services/purchases/vendor_payments.hpp).
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/purchases/register.hpp"
#include "lib/command_binding.hpp"
#include "models/purchases/purchase_args.hpp"
#include "models/purchases/vendor_payment.hpp"
#include "services/purchases/vendor_payments.hpp"

namespace qv::commands::purchases_detail {

namespace {

// Serves bill payment: listing payable bills, running a payment request, and reading or deleting
// the resulting payments. The handlers keep no state and pass their unwrapped arguments to the
// purchases services, whose results and errors go back unchanged. The one decision taken here is
// this default row limit for the payment list, used when the caller sends none.
constexpr std::int64_t kVendorPaymentPage = 200;

Result<std::vector<models::PayableBill>> get_bills_to_pay(db::Database& db,
                                                          lib::Arg<"vendorId", std::optional<std::int64_t>> vendor) {
    return purchases::list_bills_to_pay(db, *vendor);
}

// One request can produce several payments, hence a vector in the answer; a failure of the run
// comes back as a single error in its place.
Result<std::vector<models::VendorPayment>> pay_bills(db::Database& db,
                                                     lib::Arg<"request", models::PayBills> request) {
    return purchases::run_pay_bills(db, *request);
}

Result<std::vector<models::VendorPayment>> get_vendor_payments(
    db::Database& db, lib::Arg<"vendorId", std::optional<std::int64_t>> vendor,
    lib::Arg<"limit", std::optional<std::int64_t>> limit) {
    // 200 is a default, not a cap: no limit gives 200, while 50 or 500 is passed on as it is. `->`
    // reaches the optional held by the argument.
    return purchases::list_vendor_payments(db, *vendor, limit->value_or(kVendorPaymentPage));
}

Result<models::VendorPayment> get_vendor_payment(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return purchases::load_vendor_payment(db, *id);
}

// Takes the payment's own id, as get_vendor_payment does, not a bill or vendor id.
Status delete_vendor_payment(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return purchases::delete_vendor_payment_tx(db, *id);
}

}  // namespace

void register_vendor_payment_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_bills_to_pay", &get_bills_to_pay);
    lib::add_command(r, "pay_bills", &pay_bills);
    lib::add_command(r, "get_vendor_payments", &get_vendor_payments);
    lib::add_command(r, "get_vendor_payment", &get_vendor_payment);
    lib::add_command(r, "delete_vendor_payment", &delete_vendor_payment);
    // save_vendor_checks_pdf is registered with the check printing commands.
}

}  // namespace qv::commands::purchases_detail
