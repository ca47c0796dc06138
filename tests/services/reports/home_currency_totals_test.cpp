// Totals across documents of five currencies, on the home-dollar books: the
// agings, the customer and vendor balances, income by customer and a deposit
// of foreign payments each equal the ledger's figure, and a check for a bill
// in euros is written for the dollars that left the bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/ledger/dashboard.hpp"
#include "models/reports/report_query.hpp"
#include "models/sales/customer_credit.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "services/ledger/dashboard.hpp"
#include "services/reports/management_reports.hpp"
#include "services/reports/report_runner.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/invoice_changes.hpp"
#include "models/banking/deposit.hpp"
#include "models/purchases/vendor.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/vendor_payment.hpp"
#include "models/reports/aging.hpp"
#include "models/reports/party_reports.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_statement.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/received_payment.hpp"
#include "repositories/purchases/vendor_rows.hpp"
#include "repositories/sales/customer_rows.hpp"
#include "services/banking/deposits.hpp"
#include "services/documents/check_documents.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bills.hpp"
#include "services/reports/aging.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/income_by_customer.hpp"
#include "services/sales/customer_statements.hpp"
#include "services/sales/returned_checks.hpp"
#include "services/purchases/bill_void.hpp"
#include "services/purchases/vendor_credits.hpp"
#include "services/reports/profit_loss.hpp"
#include "models/sales/return_check.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/invoice_store.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/payables_company.hpp"
#include "support/pdf_pages.hpp"
#include "util/money.hpp"

namespace qv {
namespace {

struct Rate {
    const char* code;
    double rate;  // dollars per unit
};
constexpr Rate kRates[] = {{"EUR", 1.10}, {"GBP", 1.27}, {"CAD", 0.74}, {"JPY", 0.0067}, {"CHF", 1.12}};

class HomeCurrencyBooks : public test::PayablesCompany {
public:
    HomeCurrencyBooks() { set_rates(kRates[0].rate, kRates[1].rate, kRates[2].rate, kRates[3].rate, kRates[4].rate); }

    void set_rates(double eur, double gbp, double cad, double jpy, double chf) {
        const double r[] = {eur, gbp, cad, jpy, chf};
        exec("DELETE FROM exchange_rates");
        for (std::size_t i = 0; i < 5; ++i)
            exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES ('" +
                 std::string(kRates[i].code) + "', 'USD', " + std::to_string(r[i]) + ", '2026-01-01')");
    }
    std::int64_t customer(const std::string& name) {
        exec("INSERT INTO customers (company_name) VALUES ('" + name + "')");
        return scalar_int("SELECT MAX(id) FROM customers");
    }
    // A sent one-line invoice in `code`; its id.
    std::int64_t invoice(std::int64_t customer_id, const std::string& code, double amount,
                         const std::string& date = "2026-03-01", const std::string& due = "2026-03-31") {
        models::Invoice inv;
        inv.customer_id = customer_id;
        inv.status = models::InvoiceStatus::Sent;
        inv.invoice_date = date;
        inv.due_date = due;
        inv.currency_code = code;
        models::InvoiceLineItem l;
        l.description = "Work";
        l.quantity = 1;
        l.unit_price = amount;
        inv.line_items = {l};
        auto r = sales::save_new_invoice(db(), inv);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r ? *r->id : 0;
    }
    std::int64_t foreign_bill(std::int64_t vendor_id, const std::string& number, const std::string& code,
                              double total) {
        auto b = bill_record(vendor_id, number, total, {bill_line(expense, total)});
        b.currency_code = code;
        return bill(b);
    }
    // A payment put to Undeposited Funds, or by check straight into the
    // bank account `into`; its id.
    std::int64_t pay(std::int64_t invoice_id, double amount, const std::string& date = "2026-03-10",
                     std::optional<std::int64_t> into = std::nullopt) {
        models::Payment p;
        p.invoice_id = invoice_id;
        p.payment_date = date;
        p.amount = amount;
        p.to_undeposited_funds = !into;
        p.bank_account_id = into;
        if (into) p.payment_method = "check";
        auto r = sales::record_invoice_payment(db(), p);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r && r->id ? *r->id : 0;
    }
    double ledger(const std::string& number) { return balance(account(number)); }
    // The one value of a query (0 for NULL).
    double real(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto r = g->query_optional(sql, [](db::Stmt& s) { return s.is_null(0) ? 0.0 : s.get_double(0); });
        EXPECT_TRUE(r && *r) << sql;
        return r && *r ? **r : 0.0;
    }
    // The balances of a list's rows added up in cents.
    template <class Rows>
    static double balances(const Rows& rows) {
        EXPECT_TRUE(rows);
        std::int64_t cents = 0;
        if (rows)
            for (const auto& r : *rows) cents += to_cents(r.balance_due);
        return from_cents(cents);
    }
    double customer_balances() {
        auto g = db::lock_connection(db());
        return balances(repo::query_customer_list(g.conn(), {}));
    }
    // The invoice list's Outstanding: its rows on the books (neither draft
    // nor void) at their home open amounts.
    double invoice_list_outstanding() {
        auto rows = sales::query_invoice_list(db(), {});
        EXPECT_TRUE(rows);
        std::int64_t cents = 0;
        if (rows)
            for (const auto& r : *rows)
                if (r.status != models::InvoiceStatus::Draft && r.status != models::InvoiceStatus::Void)
                    cents += to_cents(r.home_balance_due);
        return from_cents(cents);
    }
    double vendor_balances() {
        auto g = db::lock_connection(db());
        return balances(repo::list_vendor_summaries(g.conn(), {}));
    }
};

TEST(HomeCurrencyTotals, AgingsBalancesIncomeAndADepositEqualTheLedger) {
    HomeCurrencyBooks books;
    const auto lukasz = books.customer("Łukasz Wiśniewski");
    const auto orsted = books.customer("Ørsted A/S");
    const auto wang = books.customer("王芳");
    std::vector<std::int64_t> invoices = {
        books.invoice(lukasz, "EUR", 500),      books.invoice(lukasz, "GBP", 2000),
        books.invoice(orsted, "CAD", 1234.56),  books.invoice(wang, "JPY", 150000, "2026-01-05", "2026-01-20"),
        books.invoice(wang, "CHF", 999.50),     books.invoice(orsted, "USD", 300),
    };
    const auto eur_payment = books.pay(invoices[0], 500);
    const auto gbp_payment = books.pay(invoices[1], 2000);
    (void)books.pay(invoices[2], 234.56);  // part of the Canadian invoice, left waiting
    const auto weiss = books.vendor("Weiß & Söhne GmbH");
    (void)books.foreign_bill(weiss, "W-1", "EUR", 400);
    (void)books.foreign_bill(weiss, "W-2", "JPY", 20000);
    (void)books.foreign_bill(books.acme, "A-1", "USD", 125);

    auto ar = reports::compute_receivables_aging(books.db(), "2026-04-15");
    ASSERT_TRUE(ar);
    EXPECT_DOUBLE_EQ(ar->totals.total, books.ledger("1100"));
    // 1,000 CAD × 0.74 + 150,000 JPY × 0.0067 + 999.50 CHF × 1.12 + $300.
    EXPECT_DOUBLE_EQ(ar->totals.total, 740.00 + 1005.00 + 1119.44 + 300.00);
    for (const auto& row : ar->items)
        EXPECT_EQ(to_cents(row.current) + to_cents(row.days_1_30) + to_cents(row.days_31_60) +
                      to_cents(row.days_61_90) + to_cents(row.over_90),
                  to_cents(row.total))
            << row.name;
    auto ap = reports::compute_payables_aging(books.db(), "2026-04-15");
    ASSERT_TRUE(ap);
    EXPECT_DOUBLE_EQ(ap->totals.total, -books.ledger("2000"));
    EXPECT_DOUBLE_EQ(ap->totals.total, 440.00 + 134.00 + 125.00);
    EXPECT_DOUBLE_EQ(books.customer_balances(), books.ledger("1100"));
    EXPECT_DOUBLE_EQ(books.invoice_list_outstanding(), books.ledger("1100"));
    EXPECT_DOUBLE_EQ(books.vendor_balances(), -books.ledger("2000"));

    auto income = reports::income_by_customer_report(books.db(), "2026-01-01", "2026-12-31", false);
    ASSERT_TRUE(income);
    EXPECT_DOUBLE_EQ(round_cents(income->total_income), -books.ledger("4000"));
    // The statements at home: their closing balances and their agings add
    // up to the receivables.
    std::int64_t closing = 0, aged = 0;
    for (const auto who : {lukasz, orsted, wang}) {
        auto st = sales::build_customer_statement(books.db(), who, "2026-01-01", "2026-04-15");
        ASSERT_TRUE(st) << st.error().message();
        closing += to_cents(st->closing_balance);
        aged += to_cents(st->aging.current) + to_cents(st->aging.days_1_30) + to_cents(st->aging.days_31_60) +
                to_cents(st->aging.days_61_90) + to_cents(st->aging.over_90);
    }
    EXPECT_EQ(closing, to_cents(books.ledger("1100")));
    EXPECT_EQ(aged, to_cents(books.ledger("1100")));

    // The euro and pound payments went in at $550 and $2,540; depositing
    // them moves exactly that, and the Canadian payment stays waiting.
    const double waiting_before = books.ledger("1050");
    models::NewDeposit d;
    d.bank_account_id = books.bank;
    d.deposit_date = "2026-03-20";
    d.items = {{"payment", eur_payment}, {"payment", gbp_payment}};
    auto deposit = banking::make_deposit(books.db(), d);
    ASSERT_TRUE(deposit) << deposit.error().message();
    EXPECT_DOUBLE_EQ(deposit->total, 550.00 + 2540.00);
    EXPECT_DOUBLE_EQ(books.ledger("1050"), round_cents(waiting_before - 3090.00));
    EXPECT_DOUBLE_EQ(books.ledger("1050"), round_cents(234.56 * 0.74));
    auto slip = banking::load_deposit(books.db(), deposit->id);
    ASSERT_TRUE(slip);
    ASSERT_EQ(slip->items.size(), 2u);
    EXPECT_EQ(slip->items[0].currency_code.value_or(""), "EUR");
    EXPECT_DOUBLE_EQ(slip->items[0].foreign_amount.value_or(0), 500.00);
    EXPECT_DOUBLE_EQ(slip->items[0].amount, 550.00);
}

// The rows the screens show a document's own figures from carry the
// document's currency: the invoice and bill lists and a customer's payments
// (a payment on a yen invoice is yen), each row in its own document's.
TEST(HomeCurrencyTotals, RowsOfADocumentsOwnFiguresCarryItsCurrency) {
    HomeCurrencyBooks books;
    const auto wang = books.customer("王芳");
    const auto yen = books.invoice(wang, "JPY", 150000);
    const auto dollars = books.invoice(wang, "USD", 300);
    (void)books.pay(yen, 50000);
    (void)books.pay(dollars, 100);
    auto payments = sales::list_customer_payment_rows(books.db(), wang);
    ASSERT_TRUE(payments) << payments.error().message();
    ASSERT_EQ(payments->size(), 2u);
    // Each also says what it is at home, as posted: ¥50,000 at $0.0067 took
    // $335.00 off the receivables, and the ¥150,000 invoice is $1,005.00.
    for (const auto& p : *payments) {
        EXPECT_EQ(p.currency_code, p.invoice_id == yen ? "JPY" : "USD") << p.invoice_number;
        EXPECT_DOUBLE_EQ(p.home_amount, p.invoice_id == yen ? 335.00 : 100.00) << p.invoice_number;
    }
    auto invoices = sales::query_invoice_list(books.db(), {});
    ASSERT_TRUE(invoices);
    std::int64_t invoiced = 0, paid = 0, open = 0;
    for (const auto& r : *invoices) {
        EXPECT_EQ(r.currency_code, r.id == yen ? "JPY" : "USD") << r.invoice_number;
        EXPECT_DOUBLE_EQ(r.home_total, r.id == yen ? 1005.00 : 300.00) << r.invoice_number;
        invoiced += to_cents(r.home_total);
        open += to_cents(r.home_balance_due);
    }
    for (const auto& p : *payments) paid += to_cents(p.home_amount);
    // The customer page's three figures agree with each other and the books.
    EXPECT_EQ(invoiced - paid, open);
    EXPECT_EQ(open, to_cents(books.ledger("1100")));
    const auto weiss = books.vendor("Weiß & Söhne GmbH");
    (void)books.foreign_bill(weiss, "W-1", "EUR", 400);
    auto bills = purchases::list_bill_summaries(books.db(), {});
    ASSERT_TRUE(bills);
    ASSERT_EQ(bills->size(), 1u);
    EXPECT_EQ(bills->front().currency_code, "EUR");
    // €400 at $1.10 is what the vendor's page owes: the payables.
    EXPECT_DOUBLE_EQ(bills->front().home_balance_due, 440.00);
    EXPECT_DOUBLE_EQ(bills->front().home_balance_due, -books.ledger("2000"));
}

// Cash basis counts the dollars that moved: a €1,000 invoice booked at 1.15
// and received at 1.20 brings in $1,200.00 (the bank's figure, the $50.00
// gain inside it), a €400 bill booked at 1.15 and paid at 1.20 costs $480.00
// (the $20.00 loss inside it), no exchange line stands beside them, the net
// is what the bank took in less what it paid out, and income by customer on
// the cash basis says the same income.
TEST(HomeCurrencyTotals, CashBasisCountsTheDollarsThatMovedOnce) {
    HomeCurrencyBooks books;
    books.exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES "
               "('EUR', 'USD', 1.15, '2026-07-01'), ('EUR', 'USD', 1.20, '2026-12-01')");
    const auto client = books.customer("Müller GmbH");
    const auto inv = books.invoice(client, "EUR", 1000, "2026-09-01", "2026-10-01");
    ASSERT_DOUBLE_EQ(books.real("SELECT exchange_rate FROM invoices WHERE id = " + std::to_string(inv)), 1.15);
    books.pay(inv, 1000, "2026-12-10", books.bank);
    const auto weiss = books.vendor("Weiß & Söhne GmbH");
    auto record = books.bill_record(weiss, "W-7", 400, {books.bill_line(books.expense, 400)}, "2026-09-01");
    record.currency_code = "EUR";
    const auto bill = books.bill(record);
    models::BillPayment p;
    p.bill_id = bill;
    p.payment_date = "2026-12-10";
    p.amount = 400;
    p.payment_method = "check";
    p.bank_account_id = books.bank;
    ASSERT_TRUE(purchases::record_bill_payment_tx(books.db(), p));
    // The ledger: the bank got 1,200.00 and paid 480.00; the receivable was
    // 1,150.00 and the payable 460.00, the 30.00 between them on 4900.
    ASSERT_DOUBLE_EQ(books.ledger("1010"), 720.00);
    ASSERT_DOUBLE_EQ(books.ledger("4900"), -30.00);

    for (const auto& [from, to] : {std::pair{"2026-07-01", "2026-12-30"}, std::pair{"2026-12-10", "2026-12-10"}}) {
        SCOPED_TRACE(std::string(from) + " - " + to);
        auto pl = reports::compute_profit_loss(books.db(), from, to);
        ASSERT_TRUE(pl) << pl.error().message();
        EXPECT_DOUBLE_EQ(pl->total_revenue, 1200.00);
        EXPECT_DOUBLE_EQ(pl->total_expenses, 480.00);
        EXPECT_DOUBLE_EQ(pl->net_income, 720.00);  // what the bank moved
        for (const auto& l : pl->revenue) EXPECT_NE(l.account_number, "4900") << "the difference is inside the income";
        for (const auto& l : pl->expenses) EXPECT_NE(l.account_number, "4900");
        auto by_customer = reports::income_by_customer_report(books.db(), from, to, true);
        ASSERT_TRUE(by_customer);
        EXPECT_EQ(to_cents(by_customer->total_income), to_cents(pl->total_revenue));
    }
    // Before the receipt nothing moved.
    auto before = reports::compute_profit_loss(books.db(), "2026-07-01", "2026-12-09");
    ASSERT_TRUE(before);
    EXPECT_DOUBLE_EQ(before->net_income, 0.0);
}

// A €400 bill paid by check when the euro is at $1.10: $440 leaves the bank,
// the payment says so, and the check is written for it in figures and words.
TEST(HomeCurrencyTotals, ACheckForAForeignBillIsWrittenForWhatLeftTheBank) {
    HomeCurrencyBooks books;
    const auto weiss = books.vendor("Weiß & Söhne GmbH");
    const auto bill = books.foreign_bill(weiss, "W-1", "EUR", 400);
    models::BillPayment p;
    p.bill_id = bill;
    p.payment_date = "2026-03-15";
    p.amount = 400;
    p.payment_method = "check";
    p.reference_number = "5001";
    p.bank_account_id = books.bank;
    auto paid = purchases::record_bill_payment_tx(books.db(), p);
    ASSERT_TRUE(paid) << paid.error().message();
    EXPECT_DOUBLE_EQ(books.ledger("1010"), -440.00);
    EXPECT_DOUBLE_EQ(books.ledger("2000"), 0.0);
    auto listed = purchases::fetch_bill_payments(books.db(), bill);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    ASSERT_TRUE(listed->front().bank_amount);
    EXPECT_DOUBLE_EQ(*listed->front().bank_amount, 440.00);
    auto pdf = documents::build_check_pdf(books.db(), "Weiß & Söhne GmbH", std::nullopt, *listed->front().bank_amount,
                                          "2026-03-15", "Bill W-1", "5001");
    ASSERT_TRUE(pdf) << pdf.error().message();
    const auto read = test::read_pdf(*pdf);
    EXPECT_TRUE(read.has("**440.00")) << read.all_text();
    EXPECT_TRUE(read.has("Four Hundred Forty and 00/100")) << read.all_text();
    EXPECT_TRUE(read.has("$440.00"));
    EXPECT_TRUE(read.has("Weiß & Söhne GmbH"));
}

// A customer billed only in euros reads its statement in euros, as billed
// (the PDF and the list row the same figures); one with euro and dollar
// invoices reads it at home, at each document's posted rate, and is told so.
TEST(HomeCurrencyTotals, AStatementIsInTheCustomersOneCurrencyElseAtHomeSayingSo) {
    HomeCurrencyBooks books;
    const auto euro = books.customer("Weiß & Söhne GmbH");
    const auto mixed = books.customer("Ørsted A/S");
    const auto billed = books.invoice(euro, "EUR", 700);
    (void)books.pay(billed, 200);
    (void)books.invoice(mixed, "EUR", 500);
    (void)books.invoice(mixed, "USD", 300);

    auto st = sales::build_customer_statement(books.db(), euro, "2026-01-01", "2026-04-15");
    ASSERT_TRUE(st) << st.error().message();
    EXPECT_EQ(st->currency_code, "EUR");
    EXPECT_FALSE(st->currency_note);
    EXPECT_DOUBLE_EQ(st->closing_balance, 500.00);
    ASSERT_EQ(st->lines.size(), 2u);
    EXPECT_DOUBLE_EQ(st->lines[0].charge, 700.00);
    EXPECT_DOUBLE_EQ(st->lines[1].credit, 200.00);
    EXPECT_DOUBLE_EQ(st->aging.days_1_30, 500.00);
    auto pdf = documents::build_statement_pdf(books.db(), *st);
    ASSERT_TRUE(pdf) << pdf.error().message();
    const auto read = test::read_pdf(*pdf);
    EXPECT_TRUE(read.has("€500.00")) << read.all_text();
    EXPECT_TRUE(read.has("€700.00")) << read.all_text();
    EXPECT_FALSE(read.has("$")) << read.all_text();

    auto home = sales::build_customer_statement(books.db(), mixed, "2026-01-01", "2026-04-15");
    ASSERT_TRUE(home) << home.error().message();
    EXPECT_EQ(home->currency_code, "USD");
    ASSERT_TRUE(home->currency_note);
    EXPECT_NE(home->currency_note->find("EUR and USD"), std::string::npos) << *home->currency_note;
    EXPECT_DOUBLE_EQ(home->closing_balance, 550.00 + 300.00);
    auto home_pdf = documents::build_statement_pdf(books.db(), *home);
    ASSERT_TRUE(home_pdf);
    const auto home_read = test::read_pdf(*home_pdf);
    EXPECT_TRUE(home_read.has("$850.00")) << home_read.all_text();
    EXPECT_TRUE(home_read.has("this account has documents in EUR and USD")) << home_read.all_text();

    // The run's list: each row in its statement's currency and figures.
    auto rows = sales::statement_customers_for_period(books.db(), "2026-01-01", "2026-04-15");
    ASSERT_TRUE(rows);
    int seen = 0;
    for (const auto& r : *rows) {
        if (r.customer_id == euro) {
            EXPECT_EQ(r.currency_code, "EUR");
            EXPECT_DOUBLE_EQ(r.closing_balance, 500.00);
            ++seen;
        } else if (r.customer_id == mixed) {
            EXPECT_EQ(r.currency_code, "USD");
            EXPECT_DOUBLE_EQ(r.closing_balance, 850.00);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 2);
}

// Random currencies and rates, invoices and bills of random amounts, some
// paid in part: every cross-document total equals the ledger to the cent.
TEST(HomeCurrencyTotals, CrossDocumentTotalsEqualTheLedgerUnderRandomCurrencies) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        HomeCurrencyBooks books;
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> rate(0.005, 2.5);
        books.set_rates(rate(gen), rate(gen), rate(gen), rate(gen), rate(gen));
        const std::vector<std::int64_t> customers = {books.customer("Nguyễn Thị Thu Hằng"), books.customer("Đorđević"),
                                                     books.customer("Ærø Þórsdóttir")};
        const std::vector<std::int64_t> vendors = {books.vendor("O'Brien-Müller"), books.acme};
        const char* codes[] = {"USD", "EUR", "GBP", "CAD", "JPY", "CHF"};
        std::uniform_int_distribution<int> pick(0, 5), who(0, 2), cents(100, 500000);
        for (int n = 0; n < 12; ++n) {
            const std::string code = codes[pick(gen)];
            const double amount = code == "JPY" ? cents(gen) : cents(gen) / 100.0;
            const auto inv = books.invoice(customers[static_cast<std::size_t>(who(gen))], code, amount);
            if (n % 3 == 0) (void)books.pay(inv, code == "JPY" ? std::round(amount / 2) : round_cents(amount / 2));
            (void)books.foreign_bill(vendors[static_cast<std::size_t>(n % 2)], "B-" + std::to_string(n), code, amount);
        }
        const std::string at = "seed " + std::to_string(seed);
        auto ar = reports::compute_receivables_aging(books.db(), "2026-06-30");
        auto ap = reports::compute_payables_aging(books.db(), "2026-06-30");
        ASSERT_TRUE(ar && ap) << at;
        EXPECT_EQ(to_cents(ar->totals.total), to_cents(books.ledger("1100"))) << at;
        EXPECT_EQ(to_cents(ap->totals.total), to_cents(-books.ledger("2000"))) << at;
        EXPECT_EQ(to_cents(books.customer_balances()), to_cents(books.ledger("1100"))) << at;
        EXPECT_EQ(to_cents(books.invoice_list_outstanding()), to_cents(books.ledger("1100"))) << at;
        EXPECT_EQ(to_cents(books.vendor_balances()), to_cents(-books.ledger("2000"))) << at;
        auto income = reports::income_by_customer_report(books.db(), "2026-01-01", "2026-12-31", false);
        ASSERT_TRUE(income) << at;
        EXPECT_EQ(to_cents(income->total_income), to_cents(-books.ledger("4000"))) << at;
    }
}

// A check returned on an invoice in another currency takes back, at home,
// what its payment took off the receivables and the exchange difference it
// booked, and the bank gives back the dollars it took in: the receivables,
// the customer's list balance and its aging are the invoice's dollars again.
TEST(HomeCurrencyTotals, AReturnedCheckOnAForeignInvoiceTakesBackItsHomeDollars) {
    struct Case {
        const char* code;
        double paid_at;  // the rate on the day of the payment
        double exchange;  // the gain the payment booked
    };
    const Case cases[] = {{"USD", 1.0, 0}, {"EUR", 1.10, 0}, {"EUR", 1.20, 30}, {"EUR", 1.00, -30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " paid at " + std::to_string(c.paid_at));
        HomeCurrencyBooks books;
        const auto who = books.customer("Ørsted A/S");
        const auto inv = books.invoice(who, c.code, 1000);
        books.exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES "
                   "('EUR', 'USD', " + std::to_string(c.paid_at) + ", '2026-03-05')");
        const auto paid = books.pay(inv, 300, "2026-03-10", books.bank);
        EXPECT_EQ(to_cents(books.ledger("4900")), to_cents(-c.exchange));
        models::ReturnCheck back;
        back.source_type = "payment";
        back.source_id = paid;
        back.return_date = "2026-03-20";
        auto r = sales::record_returned_check(books.db(), back);
        ASSERT_TRUE(r) << r.error().message();
        const double home = std::string(c.code) == "USD" ? 1000 : 1100;
        EXPECT_EQ(to_cents(books.ledger("1100")), to_cents(home));
        EXPECT_EQ(to_cents(books.customer_balances()), to_cents(home));
        auto ar = reports::compute_receivables_aging(books.db(), "2026-06-30");
        ASSERT_TRUE(ar);
        EXPECT_EQ(to_cents(ar->totals.total), to_cents(home));
        EXPECT_EQ(to_cents(books.ledger("1010")), 0);
        EXPECT_EQ(to_cents(books.ledger("4900")), 0);
    }
}

// Random books of three currencies with customer and vendor credits, checks
// returned by the bank (some with a fee billed to the customer), voided
// invoices and bills and a project: each party's page balance is its list
// row's and its aging row's, and the lists add up to the control accounts;
// the dashboard's overdue figures are the overdue documents' home balances,
// each rounded once (open credits apart), outstanding is the agings' total, each
// projection window what is overdue and what falls due in it; the project's income
// and costs are what the ledger holds; the report builder's sums are home
// dollars as posted; income by customer is the profit and loss's income and
// its rows add up.
TEST(HomeCurrencyTotals, EveryFigureOfAPartyAProjectAndTheDashboardIsTheLedgers) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        HomeCurrencyBooks books;
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> rate(0.5, 1.6);
        books.set_rates(rate(gen), rate(gen), rate(gen), 0.0067, rate(gen));
        const std::vector<std::int64_t> customers = {books.customer("Ørsted A/S"), books.customer("Wang Li")};
        books.exec("INSERT INTO projects (id, customer_id, name) VALUES (1, " + std::to_string(customers[0]) + ", 'Roof')");
        const std::vector<std::int64_t> vendors = {books.vendor("St. Clair-Vasquez & O'Neill"), books.acme};
        const char* codes[] = {"USD", "EUR", "GBP"};
        std::uniform_int_distribution<int> pick(0, 2), cents(100, 900000), coin(0, 3);
        std::vector<std::int64_t> invoices, bills;
        for (int n = 0; n < 8; ++n) {
            const std::string code = codes[pick(gen)];
            const double amount = cents(gen) / 100.0;
            const auto who = customers[static_cast<std::size_t>(n % 2)];
            const auto inv = books.invoice(who, code, amount, "2026-03-01", n % 2 ? "2026-03-31" : "2027-12-31");
            invoices.push_back(inv);
            if (coin(gen) == 0) books.exec("UPDATE invoices SET project_id = 1 WHERE id = " + std::to_string(inv));
            if (coin(gen) == 1) {
                const bool by_check = coin(gen) < 2;
                const auto paid = books.pay(inv, round_cents(amount / 3), "2026-03-10",
                                            by_check ? std::optional<std::int64_t>(books.bank) : std::nullopt);
                if (by_check && coin(gen) != 3) {
                    models::ReturnCheck back;
                    back.source_type = "payment";
                    back.source_id = paid;
                    back.return_date = "2026-03-20";
                    back.customer_fee = coin(gen) == 0 ? 25 : 0;
                    auto r = sales::record_returned_check(books.db(), back);
                    ASSERT_TRUE(r) << r.error().message();
                }
            } else if (coin(gen) == 2) {
                ASSERT_TRUE(sales::void_existing_invoice(books.db(), inv));
            }
            const auto b = books.foreign_bill(vendors[static_cast<std::size_t>(n % 2)], "B-" + std::to_string(n), code,
                                              amount / 2);
            bills.push_back(b);
            if (coin(gen) == 0) books.exec("UPDATE bills SET project_id = 1 WHERE id = " + std::to_string(b));
            if (coin(gen) == 3) {
                ASSERT_TRUE(purchases::void_bill_tx(books.db(), b));
            }
            if (n % 3 == 0) {
                models::CustomerCredit c;
                c.credit_number = "CM-" + std::to_string(n);
                c.customer_id = who;
                c.credit_date = "2026-03-05";
                c.amount = cents(gen) / 100.0;
                ASSERT_TRUE(sales::issue_customer_credit_tx(books.db(), c));
                models::VendorCredit vc;
                vc.vendor_id = vendors[static_cast<std::size_t>(n % 2)];
                vc.credit_date = "2026-03-05";
                vc.amount = 75;
                vc.expense_account_id = books.expense;
                auto issued = purchases::issue_vendor_credit_tx(books.db(), vc);
                ASSERT_TRUE(issued) << issued.error().message();
            }
        }
        // The party pages: the list row asked by id, which is the aging's row.
        auto ar = reports::compute_receivables_aging(books.db(), "2026-06-30");
        auto ap = reports::compute_payables_aging(books.db(), "2026-06-30");
        ASSERT_TRUE(ar && ap);
        const auto aged = [](const models::AgingReport& r, std::int64_t id) {
            for (const auto& row : r.items)
                if (row.id == id) return row.total;
            return 0.0;
        };
        for (const auto id : customers) {
            models::CustomerFilter f;
            f.id = id;
            auto g = db::lock_connection(books.db());
            auto rows = repo::query_customer_list(g.conn(), f);
            ASSERT_TRUE(rows && rows->size() == 1u);
            EXPECT_EQ(to_cents((*rows)[0].balance_due), to_cents(aged(*ar, id))) << id;
        }
        for (const auto id : vendors) {
            models::VendorFilter f;
            f.id = id;
            auto g = db::lock_connection(books.db());
            auto rows = repo::list_vendor_summaries(g.conn(), f);
            ASSERT_TRUE(rows && rows->size() == 1u);
            EXPECT_EQ(to_cents((*rows)[0].balance_due), to_cents(aged(*ap, id))) << id;
        }
        EXPECT_EQ(to_cents(books.customer_balances()), to_cents(books.ledger("1100")));
        EXPECT_EQ(to_cents(books.vendor_balances()), to_cents(-books.ledger("2000")));
        EXPECT_EQ(to_cents(ar->totals.total), to_cents(books.ledger("1100")));
        EXPECT_EQ(to_cents(ap->totals.total), to_cents(-books.ledger("2000")));

        // The dashboard's cards on a day every invoice due in March is overdue.
        const std::string today = "2026-06-30";
        auto stats = ledger::compute_dashboard_stats(books.db(), 2026, false, today);
        ASSERT_TRUE(stats);
        const std::int64_t outstanding = to_cents(stats->accounts_receivable);
        EXPECT_EQ(outstanding, to_cents(books.ledger("1100")));
        std::int64_t overdue = 0;
        // Every invoice, the returned checks' fee invoices too.
        auto all_invoices = [&] {
            auto g = db::lock_connection(books.db());
            return g->query_all("SELECT id FROM invoices ORDER BY id", [](db::Stmt& st) { return st.get_int64(0); });
        }();
        ASSERT_TRUE(all_invoices);
        for (const auto id : *all_invoices) {
            const std::string of = " FROM invoices WHERE id = " + std::to_string(id);
            // Overdue as the invoice list reads it that day.
            if (!books.scalar_int("SELECT " + repo::invoice_status_as_of_sql("", "'" + today + "'") + " = 'overdue'" + of))
                continue;
            // Each document's home balance rounded once: its receivable as posted less what settled it.
            overdue += to_cents(books.real("SELECT " QV_INVOICE_HOME_OPEN_SQL("invoices") + of));
        }
        // The overdue documents' balances, whatever the open credits (shown apart on the card) or the ledger.
        EXPECT_EQ(to_cents(stats->overdue_receivables), overdue);
        EXPECT_EQ(to_cents(stats->receivables_outstanding), to_cents(ar->totals.total));
        EXPECT_EQ(to_cents(stats->payables_outstanding), to_cents(ap->totals.total));
        const std::int64_t owed = to_cents(stats->accounts_payable);
        EXPECT_EQ(owed, to_cents(-books.ledger("2000")));
        std::int64_t overdue_bills = 0;
        for (const auto id : bills) {
            const std::string of = " FROM bills WHERE id = " + std::to_string(id);
            if (books.scalar_int("SELECT status IN ('void', 'paid', 'draft') OR due_date >= '" + today +
                                 "' OR balance_due <= 0.005" + of))
                continue;
            overdue_bills += to_cents(books.real("SELECT " QV_BILL_HOME_OPEN_SQL("bills") + of));
        }
        EXPECT_EQ(to_cents(stats->overdue_payables), overdue_bills);
        // Each window: the open documents overdue today and those falling due from today through its last day.
        const auto projection = ledger::compute_cash_flow_projection(books.db(), today);
        ASSERT_EQ(projection.size(), 3u);
        const char* window_ends[] = {"2026-07-30", "2026-08-29", "2026-09-28"};
        for (std::size_t w = 0; w < 3; ++w) {
            const std::string in = " WHERE status NOT IN ('paid', 'void', 'draft') AND due_date >= '" + today +
                                   "' AND due_date <= '" + window_ends[w] + "'";
            const double due_in = books.real("SELECT COALESCE(SUM(ROUND(" QV_INVOICE_HOME_OPEN_SQL("invoices") ", 2)), 0) FROM invoices" + in +
                                             " AND " + repo::invoice_status_as_of_sql("", "'" + today + "'") + " <> 'overdue'");
            const double due_out = books.real("SELECT COALESCE(SUM(ROUND(" QV_BILL_HOME_OPEN_SQL("bills") ", 2)), 0) FROM bills" + in);
            EXPECT_EQ(to_cents(projection[w].expected_inflows), to_cents(due_in) + overdue) << w;
            EXPECT_EQ(to_cents(projection[w].expected_outflows), to_cents(due_out) + overdue_bills) << w;
            EXPECT_EQ(to_cents(projection[w].overdue_inflows), overdue) << w;
        }

        // The project: income and costs as the ledger holds them.
        auto project = reports::compute_project_profitability(books.db(), 1);
        ASSERT_TRUE(project);
        const double income = books.real(
            "SELECT COALESCE(SUM(l.credit_amount - l.debit_amount), 0) FROM journal_entry_lines l JOIN journal_entries "
            "je ON je.id = l.journal_entry_id JOIN invoices i ON je.source_type = 'invoice' AND je.source_id = i.id "
            "JOIN accounts a ON a.id = l.account_id WHERE i.project_id = 1 AND i.status <> 'void' "
            "AND a.account_number = '4000'");
        const double costs = books.real(
            "SELECT COALESCE(SUM(l.credit_amount), 0) FROM journal_entry_lines l JOIN journal_entries je ON "
            "je.id = l.journal_entry_id JOIN bills b ON je.source_type = 'bill' AND je.source_id = b.id JOIN accounts a "
            "ON a.id = l.account_id WHERE b.project_id = 1 AND b.status <> 'void' AND a.account_number = '2000'");
        EXPECT_EQ(to_cents(project->income), to_cents(income));
        EXPECT_EQ(to_cents(project->costs), to_cents(costs));

        // The report builder: a customer's Sum of Total is what its invoices put on receivables.
        auto built = reports::run_report_query(books.db(), *json::read_text<models::ReportQuery>(
            R"({"data_source":"invoices","group_by":["customer"],"aggregates":[{"field":"total","func":"sum"}]})"));
        ASSERT_TRUE(built);
        std::int64_t summed = 0;
        for (const auto& row : built->rows) {
            const auto& cell = row[1];
            if (const double* d = cell.double_if()) summed += to_cents(*d);
            else if (const std::int64_t* i = cell.signed_if()) summed += *i * 100;
            else if (const std::uint64_t* u = cell.unsigned_if()) summed += static_cast<std::int64_t>(*u) * 100;
        }
        const double posted = books.real(
            "SELECT COALESCE(SUM(l.debit_amount), 0) FROM journal_entry_lines l JOIN journal_entries je ON "
            "je.id = l.journal_entry_id JOIN invoices i ON je.source_type = 'invoice' AND je.source_id = i.id "
            "JOIN accounts a ON a.id = l.account_id WHERE i.status <> 'void' AND a.account_number = '1100' "
            "AND NOT EXISTS (SELECT 1 FROM journal_entries r WHERE r.reverses_entry_id = je.id)");
        EXPECT_EQ(summed, to_cents(posted));

        // Income by customer: the ledger's income, its rows adding up to it.
        auto by_customer = reports::income_by_customer_report(books.db(), "2026-01-01", "2026-12-31", false);
        ASSERT_TRUE(by_customer);
        std::int64_t rows = 0;
        for (const auto& l : by_customer->customers) rows += to_cents(l.income);
        EXPECT_EQ(rows, to_cents(by_customer->total_income));
        auto pl = reports::compute_accrual_profit_loss(books.db(), "2026-01-01", "2026-12-31");
        ASSERT_TRUE(pl);
        EXPECT_EQ(to_cents(by_customer->total_income), to_cents(pl->total_revenue));
    }
}

}  // namespace
}  // namespace qv
