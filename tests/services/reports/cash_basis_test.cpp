// The cash-basis profit and loss: receipts spread over the invoices they
// settle, undated settlements, refunds, bill payments, pay runs and entries
// that move cash directly.
#include <gtest/gtest.h>

#include "services/reports/cash_basis.hpp"
#include "services/reports/profit_loss.hpp"
#include "support/statement_books.hpp"

using namespace qv;

namespace {

// Adds to the shared test books the rows that the tests name by id: customer 1, vendor 1 and
// service 1. The helpers write invoices, lines and payments straight into their tables and post no
// journal entry for them. A test that needs an entry calls post() itself, as the refund and the
// direct cash cases do.
class CashBooks : public test::StatementBooks {
public:
    CashBooks() {
        exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
        exec("INSERT INTO vendors (id, company_name) VALUES (1, 'Supply Co')");
        // Ties service 1 to account 4100, so a line sold under it is expected there, while a line
        // with no service is expected under 4000.
        exec("INSERT INTO services (id, name, income_account_id) VALUES (1, 'Design', " + std::to_string(account("4100")) + ")");
    }
    // An invoice and its lines ({service id or 0, line total, tax}).
    void invoice(int id, const std::string& date, double subtotal, double discount, double freight, double tax,
                 double total, double paid, const std::vector<std::tuple<int, double, double>>& lines,
                 const std::string& status = "sent") {
        // The paid amount goes into amount_paid as given and creates no payments row, so a test
        // can make the two agree or differ. The due date repeats the invoice date.
        exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal,"
             " discount_amount, freight_amount, tax_amount, total, amount_paid) VALUES (" +
             std::to_string(id) + ", 'INV-" + std::to_string(id) + "', 1, '" + date + "', '" + date + "', '" + status +
             "', " + std::to_string(subtotal) + ", " + std::to_string(discount) + ", " + std::to_string(freight) + ", " +
             std::to_string(tax) + ", " + std::to_string(total) + ", " + std::to_string(paid) + ")");
        // Numbers the lines from 0 in the order the test lists them.
        int order = 0;
        // A service id of 0 means no service and is written as NULL, which keeps the row from
        // pointing at a service that doesn't exist.
        for (const auto& [service, line_total, line_tax] : lines)
            exec("INSERT INTO invoice_line_items (invoice_id, description, service_id, line_order, line_total, tax_amount)"
                 " VALUES (" +
                 std::to_string(id) + ", 'line', " + (service ? std::to_string(service) : "NULL") + ", " + std::to_string(order++) +
                 ", " + std::to_string(line_total) + ", " + std::to_string(line_tax) + ")");
    }
    // Leaves amount_paid on the invoice alone. For a fully dated settlement the caller passes the
    // same sum to invoice() as paid, such as 52.5 in both.
    void payment(int invoice_id, const std::string& date, double amount) {
        exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + std::to_string(invoice_id) + ", '" +
             date + "', " + std::to_string(amount) + ")");
    }
    // No basis is passed here; the first test checks that the report calls itself "cash". The
    // default range is the year 2025, which puts the December 2024 invoices outside it.
    Result<models::ProfitLossReport> cash(const std::string& from = "2025-01-01", const std::string& to = "2025-12-31") {
        return reports::compute_profit_loss(db(), from, to);
    }
};

// Returns the first balance under that number, or 0 when there is none, so an expected 0 accepts
// both a missing row and a zero one.
double cash_line(const std::vector<models::AccountBalanceRow>& lines, const std::string& number) {
    for (const auto& l : lines)
        if (l.account_number == number) return l.balance;
    return 0.0;
}

}  // namespace

TEST(CashBasisProfitLoss, ReceiptSpreadsOverGoodsAndFreightNotTax) {
    CashBooks books;
    // The total is 100 - 10 + 10 + 5 = 105, and the receipt of 52.5 is half of it. Half of the 90
    // of discounted goods is 45, split 27 and 18; half the freight is 5; the remaining 2.5 is tax
    // and stays out of revenue. The invoice dates from 2024, so it is the payment's date that
    // brings the money into 2025.
    books.invoice(1, "2024-12-20", 100, 10, 10, 5, 105, 52.5, {{1, 60, 0}, {0, 40, 0}});
    books.payment(1, "2025-02-01", 52.5);
    auto pl = books.cash();
    ASSERT_TRUE(pl) << pl.error().message();
    EXPECT_EQ(pl->basis, "cash");
    EXPECT_DOUBLE_EQ(cash_line(pl->revenue, "4100"), 27);  // 45 in proportion 60 : 40
    EXPECT_DOUBLE_EQ(cash_line(pl->revenue, "4000"), 18);
    EXPECT_DOUBLE_EQ(cash_line(pl->revenue, "4300"), 5);
    EXPECT_DOUBLE_EQ(pl->total_revenue, 50);
    // The payment row covers the whole amount_paid, which leaves nothing without a date.
    EXPECT_EQ(pl->undated_settlement_count, 0u);
}

TEST(CashBasisProfitLoss, SettlementsWithoutPaymentRowsAndRefunds) {
    // Both invoices have 50 in amount_paid and no payments row, so the invoice date has to stand
    // in. Dated 2025-03-10, the 50 counts as revenue and as one undated settlement; dated
    // 2024-12-31, it falls before the range and adds to neither figure.
    const struct {
        const char* invoice_date;
        double revenue;
        std::uint64_t undated;
    } cases[] = {{"2025-03-10", 50, 1}, {"2024-12-31", 0, 0}};
    for (const auto& c : cases) {
        // Fresh books for each case, because both insert invoice 1.
        CashBooks books;
        books.invoice(1, c.invoice_date, 100, 0, 0, 0, 100, 50, {{0, 100, 0}}, "partial");
        auto pl = books.cash();
        ASSERT_TRUE(pl);
        EXPECT_DOUBLE_EQ(pl->total_revenue, c.revenue) << c.invoice_date;
        EXPECT_EQ(pl->undated_settlement_count, c.undated) << c.invoice_date;
    }
    CashBooks refunded;
    refunded.invoice(2, "2025-01-05", 100, 0, 0, 0, 100, 100, {{1, 100, 0}}, "paid");
    refunded.payment(2, "2025-01-06", 100);
    // The refund exists only as a journal entry: 30 back out of 1010, linked to invoice 2 by
    // source type and id. Neither the payments row nor amount_paid changes, so the report has to
    // find it through that link.
    refunded.post("2025-02-01", {{"1100", 30, 0}, {"1010", 0, 30}}, {.source_type = "refund", .source_id = 2});
    auto pl = refunded.cash();
    ASSERT_TRUE(pl);
    EXPECT_DOUBLE_EQ(cash_line(pl->revenue, "4100"), 70);  // the refund is a payment of -30
}

TEST(CashBasisProfitLoss, BillsPayRunsAndDirectCashEntries) {
    CashBooks books;
    books.exec("INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid)"
               " VALUES (1, 'B-1', 1, '2025-01-02', '2025-02-01', 'partial', 100, 100, 50)");
    // The payment of 50 settles half the bill, so 40 goes to 6200. The other 10 belongs to 1300
    // and has no place in the expected expense total.
    books.exec("INSERT INTO bill_line_items (bill_id, account_id, description, line_total) VALUES (1, " +
               std::to_string(books.account("6200")) + ", 'rent', 80), (1, " + std::to_string(books.account("1300")) +
               ", 'deposit', 20)");
    books.exec("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (1, '2025-01-20', 50)");
    // Wages without the role or the account: "6000" "Wages Expense".
    books.exec("UPDATE accounts SET system_role = NULL, account_number = '6010' WHERE account_number = '6000'");
    // The entry debits the renamed 6010, yet the wages are expected once, under 6000. Counting
    // this entry again as a direct cash entry would double the 1000.
    const auto run_entry = books.post("2025-03-31", {{"6010", 1000, 0}, {"1010", 0, 1000}}, {.source_type = "payroll"});
    // The employer taxes of 76.5 are in this row and not in the entry's lines, so the amount
    // expected under 6100 can come only from the pay run.
    books.exec("INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status,"
               " total_gross_pay, total_employer_taxes, journal_entry_id) VALUES ('PR-1', '2025-03-01', '2025-03-31',"
               " '2025-03-31', 'processed', 1000, 76.5, " + std::to_string(run_entry) + ")");
    books.exec("INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, total_gross_pay)"
               " VALUES ('PR-2', '2025-04-01', '2025-04-30', '2025-04-30', 900)");  // never posted
    books.post("2025-05-01", {{"6600", 100, 0}, {"1510", 0, 100}}, {.source_type = "manual"});  // no cash moved
    // Credits 1010 with no bill or pay run behind it, so the entry itself is the source of the
    // expense.
    books.post("2025-05-02", {{"6700", 12, 0}, {"1010", 0, 12}}, {.source_type = "manual"});
    books.post("2025-05-03", {{"6800", 30, 0}, {"2100", 0, 30}});  // credit card counts as cash

    auto pl = books.cash();
    ASSERT_TRUE(pl) << pl.error().message();
    EXPECT_DOUBLE_EQ(cash_line(pl->expenses, "6200"), 40);  // 80 of 100, half paid
    EXPECT_DOUBLE_EQ(cash_line(pl->expenses, "6000"), 1000);
    EXPECT_DOUBLE_EQ(cash_line(pl->expenses, "6100"), 76.5);
    EXPECT_DOUBLE_EQ(cash_line(pl->expenses, "6600"), 0);
    EXPECT_DOUBLE_EQ(cash_line(pl->expenses, "6700"), 12);
    EXPECT_DOUBLE_EQ(cash_line(pl->expenses, "6800"), 30);
    // Adding up the named parts also catches an amount that landed under an account not checked
    // above, such as the 900 of the unposted run.
    EXPECT_DOUBLE_EQ(pl->total_expenses, 40 + 1000 + 76.5 + 12 + 30);
    EXPECT_DOUBLE_EQ(pl->net_income, -pl->total_expenses);
    // Stops the test before front() is called on an empty list, which would be undefined.
    ASSERT_FALSE(pl->expenses.empty());
    // After the rename no account carries the number 6000, so the row's number and name can't come
    // from the accounts table. It must also sort ahead of the other expenses.
    EXPECT_EQ(pl->expenses.front().account_number, "6000");
    EXPECT_EQ(pl->expenses.front().account_name, "Wages Expense");

    // The accrual report on the same books shows the 100 under 6600, which proves that the entry
    // was posted and that the cash basis left it out.
    auto accrual = reports::compute_accrual_profit_loss(books.db(), "2025-01-01", "2025-12-31");
    ASSERT_TRUE(accrual);
    EXPECT_DOUBLE_EQ(cash_line(accrual->expenses, "6600"), 100);
}

TEST(CashBasisProfitLoss, TaxAmountsKeepKnownAccountsInOrder) {
    // 4999 has no id in the map, so its row is dropped and three rows in give two out. The
    // negative expense keeps its sign.
    const std::vector<models::AccountBalanceRow> revenue{{"4000", "Sales", 10}, {"4999", "Gone", 5}};
    const std::vector<models::AccountBalanceRow> expenses{{"6200", "Rent", -3}};
    const std::map<std::string, std::int64_t> ids{{"4000", 7}, {"6200", 9}};
    auto out = reports::build_cash_tax_amounts(revenue, expenses, ids);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].label, "4000 Sales");
    EXPECT_EQ(out[0].category, "revenue");
    EXPECT_EQ(out[0].account_id, 7);
    EXPECT_EQ(out[1].category, "expense");
    EXPECT_DOUBLE_EQ(out[1].amount, -3);
}
