// The payables row readers: blank references, the void flag,
// prepayment flags and the figure tuples.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "repositories/purchases/bill_payment_rows.hpp"
#include "repositories/purchases/vendor_credit_rows.hpp"
#include "repositories/purchases/vendor_payment_rows.hpp"
#include "support/payables_company.hpp"

namespace qv::test {
namespace {

// Row ids are not read back after the inserts. The test counts on a fresh company numbering vendor
// payments and bill payments from 1, so a row inserted ahead of these would shift the ids used
// below.
TEST(PayablesRows, ReadersKeepWhatIsStoredAndDefaultWhatIsMissing) {
    PayablesCompany co;
    const auto bill = std::to_string(co.open_bill(co.acme, "B-1", 100.0));
    // A reference of blanks alone must come back as no reference, which the check on
    // vendor_reference below holds.
    co.exec("UPDATE bills SET reference_number = '   ' WHERE id = " + bill);
    co.exec("INSERT INTO vendor_payments (payment_number, vendor_id, payment_date, amount, discount_total) VALUES "
            "('BP-1000', " + std::to_string(co.acme) + ", '2026-03-05', 60, 0)");
    co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, discount_amount, vendor_payment_id) VALUES (" +
            bill + ", '2026-03-05', 60, 0, 1)");
    // This row takes back payment 1: its amount is the negative of 60 and voids_payment_id names
    // row 1. Both rows belong to vendor payment 1, so only the filter on voiding rows keeps its
    // lines at one.
    co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, discount_amount, vendor_payment_id, "
            "voids_payment_id) VALUES (" + bill + ", '2026-03-06', -60, 0, 1, 1)");
    // The prepayment flag is stored as 2 to show that a value other than 1 still reads as true. No
    // refunded amount is given, and it must read as 0.
    co.exec("INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, applied_amount, status, "
            "is_prepayment) VALUES ('PRE-1001', " + std::to_string(co.acme) + ", '2026-03-01', 10, 0, 'open', 2)");

    auto g = db::lock_connection(co.db());
    auto vp = repo::load_vendor_payment(g.conn(), 1);
    ASSERT_TRUE(vp) << vp.error().message();
    ASSERT_EQ(vp->lines.size(), 1u);  // the voiding row is left out
    EXPECT_FALSE(vp->lines[0].vendor_reference.has_value());
    EXPECT_DOUBLE_EQ(vp->lines[0].discount, 0.0);
    EXPECT_FALSE(vp->bank_account_name.has_value());
    // Row 1 was inserted without any void mark; it counts as voided because row 2 names it. Row 2
    // itself is the voiding entry and must not be flagged.
    auto voided = repo::load_bill_payment(g.conn(), 1);
    ASSERT_TRUE(voided);
    EXPECT_TRUE(voided->voided);
    auto voiding = repo::load_bill_payment(g.conn(), 2);
    ASSERT_TRUE(voiding);
    EXPECT_FALSE(voiding->voided);
    EXPECT_EQ(voiding->voids_payment_id.value_or(0), 1);
    EXPECT_EQ(format_app_error(repo::load_bill_payment(g.conn(), 99).error()), "Not found: Bill payment 99 not found");
    // A missing vendor payment is reported with the same "Bill payment" wording as a missing bill
    // payment.
    EXPECT_EQ(format_app_error(repo::load_vendor_payment(g.conn(), 99).error()),
              "Not found: Bill payment 99 not found");

    auto credits = repo::list_vendor_credit_records(g.conn(), std::nullopt);
    ASSERT_TRUE(credits);
    ASSERT_EQ(credits->size(), 1u);
    EXPECT_TRUE((*credits)[0].is_prepayment);
    EXPECT_DOUBLE_EQ((*credits)[0].refunded_amount, 0.0);

    // The reader takes columns by position, so the select must keep this order. The fourth is the
    // sum over both payment rows, 60 - 60 = 0.
    auto totals = g->query_all("SELECT b.id, b.amount_paid, b.total, COALESCE((SELECT SUM(pp.amount) FROM "
                               "bill_payments pp WHERE pp.bill_id = b.id), 0) FROM bills b",
                               [](const db::Stmt& st) { return repo::read_bill_payment_totals_row(st); });
    ASSERT_TRUE(totals);
    ASSERT_EQ(totals->size(), 1u);
    EXPECT_DOUBLE_EQ(std::get<3>((*totals)[0]), 0.0);
    // A NULL in the second column fails the whole query instead of being read as 0.
    auto nulls = g->query_all("SELECT 1, NULL, 2.0", [](const db::Stmt& st) { return repo::read_bill_paid_amount_row(st); });
    EXPECT_FALSE(nulls);
}

}  // namespace
}  // namespace qv::test
