// The early-payment discount a bill still allows under its vendor's terms.
#include <algorithm>
#include <string>

#include "models/purchases/vendor.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/vendors.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::purchases {

namespace detail {

// Works from plain values, so it needs no database. The discount is a percentage of the subtotal,
// but not more than what is still owed.
Result<std::optional<models::BillDiscountOffer>> discount_offer_from_terms(double balance_due, double subtotal,
                                                                          bool is_void, std::string_view bill_date,
                                                                          std::optional<double> percent,
                                                                          std::optional<std::int32_t> days) {
    using Offer = std::optional<models::BillDiscountOffer>;
    // A balance of half a cent or less counts as paid.
    if (balance_due <= 0.005 || is_void) return Offer{};
    // Terms need both a percentage above 0 and a number of days; 0 days is allowed and makes the
    // bill date itself the last day. The negated comparison also turns away NaN.
    if (!percent || !days || !(*percent > 0) || *days < 0) return Offer{};
    auto date = dates::parse_civil_date(bill_date);
    auto pay_by = date ? dates::add_days(*date, *days) : std::nullopt;
    // Reached for an unreadable bill date as well as for a pay-by date that add_days cannot form.
    if (!pay_by) return fail(AppError::validation("Bill date is not a date"));
    // 2 percent of a 900.00 subtotal is 18.00; with only 10.00 still owed the offer is 10.00.
    const double amount = round_cents(std::min(balance_due, subtotal * *percent / 100.0));
    // A small subtotal can round to nothing: 2 percent of 0.20 is 0.004, which becomes 0.00.
    if (amount <= 0.005) return Offer{};
    models::BillDiscountOffer offer;
    offer.amount = amount;
    offer.percent = *percent;
    offer.pay_by = dates::format_civil_date(*pay_by);
    offer.still_available = dates::local_today() <= offer.pay_by;
    return Offer{offer};
}

}  // namespace detail

Result<std::optional<models::BillDiscountOffer>> compute_bill_discount_offer(db::Database& db, std::int64_t bill_id) {
    auto bill = load_bill(db, bill_id);
    if (!bill) return fail(bill.error());
    return compute_bill_discount_offer(db, *bill);
}

Result<std::optional<models::BillDiscountOffer>> compute_bill_discount_offer(db::Database& db,
                                                                            const models::Bill& bill) {
    using Offer = std::optional<models::BillDiscountOffer>;
    // Tested before the vendor is loaded, so a settled or void bill costs no further read and
    // cannot fail on its vendor. That is why `false` can be passed for is_void below.
    if (bill.balance_due <= 0.005 || bill.status == models::BillStatus::Void) return Offer{};
    auto vendor = load_vendor(db, bill.vendor_id);
    if (!vendor) return fail(vendor.error());
    return detail::discount_offer_from_terms(bill.balance_due, bill.subtotal, false, bill.bill_date,
                                             vendor->discount_percent, vendor->discount_days);
}

}  // namespace qv::purchases
