#include <array>

#include "repositories/reports/aging_items.hpp"
#include "repositories/reports/aging_passes.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

// Every posted bill dated by ?1, from the bills' aging index in id order
// without reading a bill row (the date test kept off any date index by +).
constexpr std::string_view kBillsSql =
    "SELECT id, vendor_id, due_date, total, exchange_rate FROM bills "
    "WHERE COALESCE(status, '') NOT IN ('void', 'draft') AND +bill_date <= ?1 ORDER BY id";
// Every payment of a bill with its discount, in the order of the bill's
// payment rows (each bill's sums add up in that order), from an index that
// holds their dates and amounts. A payment's date is never NULL.
constexpr std::string_view kBillPaymentsSql =
    "SELECT bill_id, payment_date <= ?1, payment_date > ?1, amount + COALESCE(discount_amount, 0) "
    "FROM bill_payments WHERE bill_id IS NOT NULL ORDER BY bill_id, id";
// The vendor credit applications of each bill that has any, summed to ?1.
constexpr std::string_view kBillCreditsAppliedSql =
    "SELECT bill_id, SUM(CASE WHEN applied_date <= ?1 THEN amount END) FROM vendor_credit_applications "
    "WHERE bill_id IS NOT NULL GROUP BY bill_id ORDER BY bill_id";
// Vendor credits dated by ?1 and not void, in credit order, each with what
// it refunded by then; and the applications of each credit that has any,
// summed to ?1.
constexpr std::string_view kVendorCreditsSql =
    "SELECT id, vendor_id, amount, CASE WHEN refund_date <= ?1 THEN COALESCE(refunded_amount, 0) ELSE 0 END "
    "FROM vendor_credits WHERE COALESCE(status, '') <> 'void' AND credit_date <= ?1 ORDER BY id";
constexpr std::string_view kVendorCreditsAppliedSql =
    "SELECT credit_id, SUM(CASE WHEN applied_date <= ?1 THEN amount END) FROM vendor_credit_applications "
    "WHERE credit_id IS NOT NULL GROUP BY credit_id ORDER BY credit_id";

constexpr std::array<std::string_view, 5> kPayableStatements = {kBillsSql, kBillPaymentsSql, kBillCreditsAppliedSql,
                                                                kVendorCreditsSql, kVendorCreditsAppliedSql};

}  // namespace

std::span<const std::string_view> payable_aging_document_statements() { return kPayableStatements; }

// Only the bills that can be open as of the date are aged: those with a
// payment dated after it, those with any credit application, and those that
// all their payments leave open by more than half a cent, on the very terms
// an item is dropped (the same sum, rounded the same way). Any other posted
// bill is open 0 as of the date: it has no application, and its payments,
// all dated by then, are all it will have by then.
DbResult<void> read_payable_aging_documents(db::Connection& c, std::string_view as_of,
                                            std::vector<AgingItem>& items) {
    aging_pass::PaymentsAlong payments;
    if (auto r = payments.open(c, kBillPaymentsSql, as_of); !r) return r;
    aging_pass::ById<std::optional<double>> credited;
    if (auto r = aging_pass::read_figures(c, kBillCreditsAppliedSql, as_of, credited); !r) return r;
    AgingBuckets buckets(c, as_of);
    if (auto r = aging_pass::each_row(c, kBillsSql, as_of, [&](const db::Stmt& st) -> DbResult<void> {
            if (st.is_null(3)) return {};  // no total: nothing open
            const std::int64_t id = st.get_int64(0);
            const double total = st.get_double(3);
            const double rate = aging_pass::home_rate(st, 4);
            auto found = payments.find(id, rate);
            if (!found) return std::unexpected(found.error());
            const aging_pass::Payments* pay = *found;
            const std::optional<double>* credit = credited.find(id);
            const bool open =
                (pay && pay->later) || credit || aging_beyond_half_cent(round_cents(total - (pay ? pay->all : 0)));
            if (!open) return {};
            const double left = aging_pass::home_open(total, credit ? credit->value_or(0) : 0, pay, rate);
            return aging_pass::add_document(items, buckets, st, 1, 2, left);
        });
        !r)
        return r;
    return aging_pass::add_credits(c, kVendorCreditsSql, kVendorCreditsAppliedSql, as_of, buckets, items);
}

}  // namespace qv::repo
