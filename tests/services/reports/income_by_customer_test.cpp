// Income by customer on both bases: the income share of what was received,
// unrecorded settlements, refunds, sales receipts, the half-cent drop, the
// order of the lines and the customers' names.
#include <gtest/gtest.h>

#include <string>

#include "app_error.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/income_by_customer.hpp"
#include "services/reports/profit_loss.hpp"
#include "util/money.hpp"
#include "support/statement_books.hpp"

using namespace qv;

namespace {

class IncomeBooks : public test::StatementBooks {
public:
    IncomeBooks() {
        exec("INSERT INTO customers (id, company_name, first_name, last_name) VALUES (1, 'Acme  ', NULL, NULL),"
             " (2, ' ', 'Ann', NULL), (3, NULL, NULL, 'Lee'), (4, NULL, NULL, NULL)");
    }
    void invoice(int id, int customer, const std::string& date, double subtotal, double total, double paid,
                 const std::string& status = "sent") {
        exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal,"
             " tax_amount, total, amount_paid, balance_due) VALUES (" + std::to_string(id) + ", 'INV-" +
             std::to_string(id) + "', " + std::to_string(customer) + ", '" + date + "', '" + date + "', '" + status +
             "', " + std::to_string(subtotal) + ", " + std::to_string(total - subtotal) + ", " +
             std::to_string(total) + ", " + std::to_string(paid) + ", " + std::to_string(total - paid) + ")");
    }
    void payment(int invoice, const std::string& date, double amount) {
        exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + std::to_string(invoice) + ", '" +
             date + "', " + std::to_string(amount) + ")");
    }
    void receipt(int customer, const std::string& date, double amount, bool voided = false) {
        exec("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, income_account_id,"
             " voided_at) VALUES ('SR-" + std::to_string(++receipts_) + "', " + std::to_string(customer) + ", '" +
             date + "', " + std::to_string(amount) + ", " + std::to_string(account("4000")) + ", " +
             (voided ? "'2026-03-20'" : "NULL") + ")");
    }
    models::IncomeByCustomerReport report(bool cash) {
        auto r = reports::income_by_customer_report(db(), "2026-03-01", "2026-03-31", cash);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : models::IncomeByCustomerReport{};
    }
    int receipts_ = 0;
};

const models::CustomerIncomeSummary* line_of(const models::IncomeByCustomerReport& r, std::int64_t id) {
    for (const auto& l : r.customers)
        if (l.customer_id == id) return &l;
    return nullptr;
}

}  // namespace

TEST(IncomeByCustomerCash, IncomeIsTheShareWithoutTax) {
    IncomeBooks b;
    b.invoice(1, 1, "2026-02-01", 100, 110, 55);
    b.payment(1, "2026-03-05", 55);
    auto r = b.report(true);
    ASSERT_EQ(r.customers.size(), 1u);
    const auto& l = r.customers[0];
    EXPECT_EQ(l.customer_name, "Acme");  // trailing spaces trimmed
    EXPECT_DOUBLE_EQ(l.total_invoiced, 50);
    EXPECT_DOUBLE_EQ(l.total_paid, 55);
    EXPECT_EQ(l.invoice_count, 1);
    EXPECT_EQ(l.outstanding, 0);
    EXPECT_EQ(r.basis, "cash");
    // A second payment counts a second time; a payment outside the period does not.
    b.payment(1, "2026-03-06", 11);
    b.payment(1, "2026-04-01", 11);
    r = b.report(true);
    EXPECT_EQ(r.customers[0].invoice_count, 2);
    EXPECT_DOUBLE_EQ(r.customers[0].total_invoiced, 60);
}

TEST(IncomeByCustomerCash, UnrecordedSettlementsRefundsAndTheHalfCentDrop) {
    IncomeBooks b;
    // Ann: marked paid 100 on an invoice of the period with 40 recorded.
    b.invoice(1, 2, "2026-03-10", 100, 100, 100, "paid");
    b.payment(1, "2026-03-12", 40);
    // Lee: only a refund of 20 in the period on an earlier invoice.
    b.invoice(2, 3, "2026-01-10", 100, 100, 100, "paid");
    b.post("2026-03-15", {{"1100", 20, 0}, {"1010", 0, 20}}, {.source_type = "refund", .source_id = 2});
    // Customer 4 (no name): paid 10 and refunded 10: nets to 0 and is left out.
    b.invoice(3, 4, "2026-01-10", 10, 10, 0);
    b.payment(3, "2026-03-03", 10);
    b.post("2026-03-04", {{"1100", 10, 0}, {"1010", 0, 10}}, {.source_type = "refund", .source_id = 3});

    auto r = b.report(true);
    ASSERT_EQ(r.customers.size(), 2u);
    EXPECT_EQ(r.customers[0].customer_name, "Ann");
    EXPECT_EQ(r.customers[0].invoice_count, 1);  // the unrecorded 60 adds no count
    EXPECT_DOUBLE_EQ(r.customers[0].total_invoiced, 100);
    EXPECT_EQ(r.customers[1].customer_name, "Lee");  // negative: sorted last
    EXPECT_DOUBLE_EQ(r.customers[1].total_invoiced, -20);
    EXPECT_DOUBLE_EQ(r.customers[1].total_paid, -20);
    EXPECT_DOUBLE_EQ(r.total_income, 80);
    // With a receipt the nameless customer comes back with the receipt alone.
    b.receipt(4, "2026-03-20", 7);
    r = b.report(true);
    const auto* back = line_of(r, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->customer_name, "Customer 4");
    EXPECT_DOUBLE_EQ(back->total_invoiced, 7);
    EXPECT_EQ(back->invoice_count, 1);
}

TEST(IncomeByCustomerAccrual, InvoicesOfThePeriodAndReceipts) {
    IncomeBooks b;
    b.invoice(1, 1, "2026-03-02", 100, 110, 30);
    b.invoice(2, 1, "2026-03-03", 50, 50, 0, "draft");
    b.invoice(3, 1, "2026-03-04", 50, 50, 0, "void");
    b.invoice(4, 4, "2026-03-05", 10, 10, 10, "paid");  // nameless: listed, not left out
    b.receipt(2, "2026-03-06", 25);
    b.receipt(2, "2026-03-07", 99, true);  // voided: not counted
    b.receipt(1, "2026-03-08", 5);
    auto r = b.report(false);
    EXPECT_EQ(r.basis, "accrual");
    ASSERT_EQ(r.customers.size(), 3u);
    EXPECT_EQ(r.customers[0].customer_id, 1);
    EXPECT_EQ(r.customers[0].invoice_count, 2);
    EXPECT_DOUBLE_EQ(r.customers[0].total_invoiced, 115);
    EXPECT_DOUBLE_EQ(r.customers[0].outstanding, 80);
    EXPECT_EQ(r.customers[1].customer_name, "Ann");
    EXPECT_DOUBLE_EQ(r.customers[1].total_invoiced, 25);
    EXPECT_EQ(r.customers[1].outstanding, 0);
    EXPECT_EQ(r.customers[2].customer_name, "Customer 4");
    for (const auto& l : r.customers) EXPECT_DOUBLE_EQ(l.total_paid + l.outstanding, l.total_invoiced);
    // None of these rows posted anything: no income on the books.
    EXPECT_DOUBLE_EQ(r.total_income, 0);
}

// Income is what the profit and loss counts: the income accounts' lines of
// the customer's documents' entries in the period (sales tax is a liability;
// a credit memo lessens income; a void's reversal takes its invoice back out),
// and the rows add up to the total.
TEST(IncomeByCustomerAccrual, IncomeIsTheLedgersIncomePerCustomer) {
    IncomeBooks b;
    b.invoice(1, 1, "2026-03-02", 100, 108, 0);
    b.post("2026-03-02", {{"1100", 108, 0}, {"4000", 0, 100}, {"2200", 0, 8}},
           {.source_type = std::string("invoice"), .source_id = 1});
    b.invoice(2, 1, "2026-03-03", 40, 40, 0, "void");
    const auto voided = b.post("2026-03-03", {{"1100", 40, 0}, {"4000", 0, 40}},
                               {.source_type = std::string("invoice"), .source_id = 2});
    b.post("2026-03-09", {{"1100", 0, 40}, {"4000", 40, 0}},
           {.source_type = std::string("reversal"), .source_id = 2, .reverses = voided});
    // A credit memo of 30 for Ann, with its tax of 2.
    const auto memo = b.post("2026-03-10", {{"4000", 30, 0}, {"2200", 2, 0}, {"1100", 0, 32}},
                             {.source_type = std::string("customer_credit")});
    b.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, status, "
           "journal_entry_id) VALUES ('CM-1', 2, '2026-03-10', 32, 'open', " + std::to_string(memo) + ")");
    b.invoice(3, 2, "2026-03-04", 50, 50, 0);
    b.post("2026-03-04", {{"1100", 50, 0}, {"4000", 0, 50}}, {.source_type = std::string("invoice"), .source_id = 3});
    // An entry of nobody's: in the profit and loss, not in any customer's row.
    b.post("2026-03-05", {{"1000", 7, 0}, {"4000", 0, 7}});
    auto r = b.report(false);
    const auto* acme = line_of(r, 1);
    const auto* ann = line_of(r, 2);
    ASSERT_TRUE(acme && ann);
    EXPECT_DOUBLE_EQ(acme->income, 100);
    EXPECT_DOUBLE_EQ(acme->total_invoiced, 108);  // what was invoiced, tax and all, beside it
    EXPECT_DOUBLE_EQ(ann->income, 20);
    double rows = 0;
    for (const auto& l : r.customers) rows += l.income;
    EXPECT_DOUBLE_EQ(r.total_income, rows);
    EXPECT_DOUBLE_EQ(r.total_income, 120);
    // The report ties to the profit and loss: what is on no customer's row is named with its amount.
    EXPECT_DOUBLE_EQ(r.income_on_no_customer, 7);
    EXPECT_DOUBLE_EQ(r.profit_loss_income, 127);
}

// An exchange gain on 4900 is the profit and loss's income and no customer's:
// on both bases the report names it beside the rows, which add up to the
// total, and the three tie to the profit and loss's income to the cent.
TEST(IncomeByCustomer, TheExchangeGainIsNamedBesideTheRowsOnBothBases) {
    IncomeBooks b;
    b.invoice(1, 1, "2026-03-02", 100, 100, 100, "paid");
    b.post("2026-03-02", {{"1100", 100, 0}, {"4000", 0, 100}}, {.source_type = std::string("invoice"), .source_id = 1});
    b.payment(1, "2026-03-06", 100);
    b.post("2026-03-06", {{"1000", 100.61, 0}, {"1100", 0, 100}, {"4900", 0, 0.61}},
           {.source_type = std::string("payment"), .source_id = 1});
    auto r = b.report(false);
    EXPECT_DOUBLE_EQ(r.total_income, 100);
    EXPECT_DOUBLE_EQ(r.income_on_no_customer, 0.61);
    EXPECT_DOUBLE_EQ(r.profit_loss_income, 100.61);
    // Each basis ties to its own profit and loss.
    for (bool cash : {false, true}) {
        SCOPED_TRACE(cash ? "cash" : "accrual");
        auto pl = cash ? reports::compute_profit_loss(b.db(), "2026-03-01", "2026-03-31")
                       : reports::compute_accrual_profit_loss(b.db(), "2026-03-01", "2026-03-31");
        ASSERT_TRUE(pl);
        const auto got = b.report(cash);
        EXPECT_EQ(to_cents(got.profit_loss_income), to_cents(pl->total_revenue));
        EXPECT_EQ(to_cents(got.total_income) + to_cents(got.income_on_no_customer), to_cents(pl->total_revenue));
    }
}

TEST(IncomeByCustomerAccrual, EmptyPeriodAndDatabaseFailure) {
    IncomeBooks b;
    auto r = b.report(false);
    EXPECT_TRUE(r.customers.empty());
    EXPECT_EQ(r.total_income, 0);
    b.exec("DROP TABLE sales_receipts");
    for (bool cash : {false, true}) {
        auto failed = reports::income_by_customer_report(b.db(), "2026-03-01", "2026-03-31", cash);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().kind(), AppError::Kind::Database);
    }
}
