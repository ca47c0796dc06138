// The aging against the balance sheet: on books written only through the
// invoice, payment, credit, bill, bill-payment and vendor-credit services,
// the receivables aging total as of a day equals the Accounts Receivable
// balance of that day, and the payables aging total the Accounts Payable
// balance, to the cent. A credit counts on its own date on both sides: its
// posting takes it off the receivable (payable) when it is issued, and the
// aging carries it as a negative item until it is applied, so applying it
// later moves neither figure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_error.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/vendor_credits.hpp"
#include "services/reports/aging.hpp"
#include "services/reports/balance_sheet.hpp"
#include "services/sales/credit_refunds.hpp"
#include "services/sales/customer_credits.hpp"
#include "support/payables_company.hpp"
#include "support/receivables_company.hpp"
#include "util/dates.hpp"

using namespace qv;

namespace {

double cc_balance_of(db::Database& db, const std::string& as_of, const std::string& number) {
    auto bs = reports::compute_balance_sheet(db, as_of);
    EXPECT_TRUE(bs) << (bs ? "" : format_app_error(bs.error()));
    if (!bs) return 0.0;
    for (const auto* side : {&bs->assets, &bs->liabilities})
        for (const auto& line : *side)
            if (line.account_number == number) return line.balance;
    return 0.0;
}

std::string cc_today() { return dates::local_today(); }

}  // namespace

TEST(AgingCrossCheck, ReceivablesTotalIsTheReceivablesBalance) {
    test::ReceivablesCompany b;
    const auto other = b.other_customer();
    const auto [first, n1] = b.sent(100, 0, "2026-03-01");
    const auto [second, n2] = b.sent(250, other, "2026-03-02");
    const auto [third, n3] = b.sent(40.5, 0, "2026-03-03");
    b.receive(b.payment(60, {{first, 60}}, "2026-03-10"));
    auto other_payment = b.payment(100, {{second, 100}}, "2026-04-05");
    other_payment.customer_id = other;
    b.receive(other_payment);

    models::CustomerCredit credit;
    credit.credit_number = "CR-1";
    credit.customer_id = b.customer_id;
    credit.credit_date = "2026-03-05";
    credit.amount = 30;
    auto credit_id = sales::issue_customer_credit_tx(b.db(), credit);
    ASSERT_TRUE(credit_id) << format_app_error(credit_id.error());
    ASSERT_TRUE(sales::apply_customer_credit(b.db(), *credit_id, third, 20));

    for (const std::string& as_of : std::vector<std::string>{"2026-02-28", "2026-03-04", "2026-03-09", "2026-03-31", "2026-04-30", cc_today()}) {
        auto aging = reports::compute_receivables_aging(b.db(), as_of);
        ASSERT_TRUE(aging) << format_app_error(aging.error());
        EXPECT_NEAR(aging->totals.total, cc_balance_of(b.db(), as_of, "1100"), 0.005) << as_of;
    }
    auto now = reports::compute_receivables_aging(b.db(), cc_today());
    ASSERT_TRUE(now);
    EXPECT_NEAR(now->totals.total, 40 + 150 + 10.5, 0.005);
}

TEST(AgingCrossCheck, PayablesTotalIsThePayablesBalance) {
    test::PayablesCompany b;
    const auto other = b.vendor("Paper Ltd");
    const auto first = b.open_bill(b.acme, "B-1", 300, "2026-03-01");
    const auto second = b.open_bill(other, "B-2", 120.25, "2026-03-02");
    models::BillPayment pay;
    pay.bill_id = first;
    pay.payment_date = "2026-03-15";
    pay.amount = 196;
    pay.discount_amount = 4;  // settles 200
    pay.bank_account_id = b.bank;
    ASSERT_TRUE(purchases::record_bill_payment_tx(b.db(), pay));

    models::VendorCredit credit;
    credit.credit_number = "VC-1";
    credit.vendor_id = other;
    credit.credit_date = "2026-03-20";
    credit.amount = 20;
    credit.expense_account_id = b.expense;
    auto credit_id = purchases::issue_vendor_credit_tx(b.db(), credit);
    ASSERT_TRUE(credit_id) << format_app_error(credit_id.error());
    ASSERT_TRUE(purchases::apply_vendor_credit_to_bill(b.db(), *credit_id, second, 15));

    for (const std::string& as_of : std::vector<std::string>{"2026-02-28", "2026-03-01", "2026-03-14", "2026-03-15", "2026-03-31", cc_today()}) {
        auto aging = reports::compute_payables_aging(b.db(), as_of);
        ASSERT_TRUE(aging) << format_app_error(aging.error());
        EXPECT_NEAR(aging->totals.total, cc_balance_of(b.db(), as_of, "2000"), 0.005) << as_of;
    }
    auto now = reports::compute_payables_aging(b.db(), cc_today());
    ASSERT_TRUE(now);
    EXPECT_NEAR(now->totals.total, 100 + 100.25, 0.005);
}
