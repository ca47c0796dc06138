// The figures a client window reads over the LAN are the desktop's own, to
// the character: books made on the host through relayed saves (two
// currencies, a payment at another rate, a credit, a paid bill, paid, draft
// and voided pay, a July fiscal year), then every figure screen's read asked
// by a user holding only that area's read grant, beside the same command run
// by the desktop's dispatch on the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "lib/app_state.hpp"
#include "services/payroll/state_mover_year.hpp"
#include "support/dispatch_call.hpp"
#include "support/lan_fixture.hpp"
#include "support/pdf_pages.hpp"
#include "support/temp_dir.hpp"
#include "util/base64.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv {
namespace {

using test::LanFixture;

// A relayed reply holds its result under "ok" or its error under "err". This unwraps the result,
// and on an error marks the test failed with the whole reply shown, then carries on with an empty
// value because a function that returns a value cannot use ASSERT.
json::Value figure_reply(LanFixture& lan, const std::string& command, const std::string& args) {
    auto r = lan.relay(command, args);
    const auto* ok = r.find("ok");
    EXPECT_NE(ok, nullptr) << command << ": " << json::write(r);
    return ok ? *ok : json::Value();
}

// A save may answer with a record that has an id or with the bare id. Either way the result is
// JSON text, ready to be spliced into the next request without conversion.
std::string saved_id(const json::Value& v) {
    if (const auto* id = v.find("id")) return json::write(*id);
    return json::write(v);
}

// One read asked twice: over the LAN by a user with a narrow grant, and by the desktop's dispatch.
// The argument texts are separate because the two sides spell their keys differently.
struct FigureRead {
    const char* login;        // the narrow user who asks over the LAN
    const char* command;
    std::string remote_args;  // snake_case, as a client sends them
    std::string local_args;   // camelCase, as the desktop's front end sends them
    const char* local_command = nullptr;  // the desktop's name where it differs
};

// The order matters. An admin first makes the books through relayed saves, then narrow users read
// them, and last the figures are compared with sums worked out by hand. That final part is needed
// because two equal replies could still be equally wrong.
TEST(LanFigures, EveryFigureScreensReadOverTheLanIsTheDesktopsOwn) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.exec("UPDATE company_settings SET fiscal_year_start_month = 7;"
             "INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) "
             "VALUES ('EUR', 'USD', 1.15, '2025-01-01')");
    lan.add_user("ada", "Ada Admin", {}, true);
    lan.add_user("sam", "Sam Sales", {{"sales", true, true}});
    lan.add_user("pam", "Pam Payroll", {{"payroll", true, false}});
    lan.add_user("pat", "Pat Purchasing", {{"purchasing", true, false}});
    lan.add_user("bea", "Bea Books", {{"books", true, false}});

    // The books, saved on the host through the admin's client.
    ASSERT_TRUE(lan.sign_in("ada").has_value());
    // Due dates are counted from today rather than fixed, so an invoice meant to be overdue or
    // still to come stays so on whatever day the test runs.
    const std::string today = dates::local_today();
    const auto shifted = [&](int days) {
        return dates::format_civil_date(*dates::add_days(*dates::parse_civil_date(today), days));
    };
    // `soon` lies 20 days ahead, inside the first cash-flow window. `late` serves both as the date
    // of the documents and as the due date of the overdue invoices.
    const std::string soon = shifted(20), late = shifted(-45);
    const std::string acme = saved_id(figure_reply(
        lan, "create_customer",
        R"({"customer":{"company_name":"Łukasz Brzęczyszczykiewicz Konsulting","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})"));
    // Makes a sent invoice for three units, so its total is three times `price`. `extra` is
    // spliced in straight after the status and must therefore be empty or start with a comma.
    const auto invoice = [&](const std::string& number, const std::string& due, const std::string& extra,
                             double price) {
        return saved_id(figure_reply(
            lan, "create_invoice",
            R"({"invoice":{"invoice_number":")" + number + R"(","customer_id":)" + acme + R"(,"invoice_date":")" + late +
                R"(","due_date":")" + due + R"(","status":"sent")" + extra +
                R"(,"line_items":[{"description":"Audit work","quantity":3,"unit_price":)" + std::to_string(price) +
                "}]}}"));
    };
    // F-1 comes to 3 x 1,234,567.89 = 3,703,703.67 and is overdue. F-2 comes to 3 x 32,299.86 =
    // 96,899.58 and is not yet due.
    invoice("F-1", late, "", 1234567.89);
    invoice("F-2", soon, "", 32299.86);
    // The invoice is for 3,000.00 euros at 1.15, and half is then paid at 1.2. The 1,500.00 left
    // has to stay at the invoice's own rate, 1,725.00 at home; using the payment's rate would give
    // 1,800.00.
    const std::string euro = invoice("F-3", late, R"(,"currency_code":"EUR","exchange_rate":1.15)", 1000);
    figure_reply(lan, "record_payment",
               R"({"payment":{"invoice_id":)" + euro + R"(,"payment_date":")" + today +
                   R"(","amount":1500,"exchange_rate":1.2}})");
    // The credit stays unapplied. The dashboard is expected to show it as a figure of its own,
    // 300.0, and not to take it off the open invoices.
    figure_reply(lan, "issue_customer_credit",
                 R"({"credit":{"credit_number":"CC-1","customer_id":)" + acme + R"(,"credit_date":")" + late +
                     R"(","amount":300}})");
    const std::string vendor =
        saved_id(figure_reply(lan, "create_vendor", R"({"vendor":{"company_name":"Tidewater Paper Co","is_active":true}})"));
    const auto expense = lan.count("SELECT id FROM accounts WHERE account_number = '6400'");
    // A single untaxed line makes subtotal, total, balance, unit price and line total one amount,
    // so all of them are written from the same text and cannot disagree.
    const auto bill = [&](const std::string& number, double amount) {
        const std::string a = std::to_string(amount);
        return saved_id(figure_reply(
            lan, "create_bill",
            R"({"bill":{"bill_number":")" + number + R"(","vendor_id":)" + vendor + R"(,"bill_date":")" + late +
                R"(","due_date":")" + soon + R"(","status":"unpaid","subtotal":)" + a +
                R"(,"tax_amount":0,"total":)" + a + R"(,"amount_paid":0,"balance_due":)" + a +
                R"(,"line_items":[{"account_id":)" + std::to_string(expense) +
                R"(,"description":"Paper","quantity":1,"unit_price":)" + a + R"(,"line_total":)" + a +
                R"(,"line_order":0}]}})"));
    };
    // This bill is paid in full below, so it must drop out of the expected outflows and leave
    // B-2's 2,430.66 alone there.
    const std::string paid_bill = bill("B-1", 835140.27);
    bill("B-2", 2430.66);
    figure_reply(lan, "pay_bills",
               R"({"request":{"payment_date":")" + today + R"(","bills":[{"bill_id":)" + paid_bill +
                   R"(,"amount":835140.27}]}})");
    // An order sold untaxed to a taxable customer, invoiced in part; an
    // estimate of 3 x 45.00; a project's time.
    const std::string order = saved_id(figure_reply(
        lan, "create_sales_order",
        R"({"order":{"order_number":"SO-1","customer_id":)" + acme + R"(,"order_date":")" + late +
            R"(","discount_percent":15,"line_items":[{"description":"Loaves","quantity":20,"unit_price":4.25},)"
            R"({"description":"Rolls","quantity":7,"unit_price":29.3}]}})"));
    // The lowest line id is that of the first line entered, the loaves. Five of the 20 are
    // invoiced: 5 x 4.25 = 21.25, less 15 %, gives 18.06.
    const auto order_line = lan.count("SELECT MIN(id) FROM sales_order_line_items WHERE sales_order_id = " + order);
    figure_reply(lan, "create_invoice_from_sales_order",
                 R"({"request":{"sales_order_id":)" + order + R"(,"invoice_date":")" + today +
                     R"(","due_date":null,"lines":[{"sales_order_line_item_id":)" + std::to_string(order_line) +
                     R"(,"quantity":5}]}})");
    const std::string estimate = saved_id(figure_reply(
        lan, "create_estimate",
        R"({"estimate":{"estimate_number":"EST-1","customer_id":)" + acme + R"(,"estimate_date":")" + today +
            R"(","line_items":[{"description":"Survey","quantity":3,"unit_price":45}]}})"));
    const std::string project = saved_id(figure_reply(
        lan, "create_project",
        R"({"project":{"name":"Harbor Audit","customer_id":)" + acme + R"(,"is_billable":true,"hourly_rate":150}})"));
    figure_reply(lan, "create_time_entry",
                 R"({"entry":{"project_id":)" + project + R"(,"entry_date":")" + today +
                     R"(","duration_minutes":95,"is_billable":true,"hourly_rate":150}})");
    // Pay on a processed run, a draft run and a paycheck voided out of a run.
    lan.exec(R"sql(
        INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'Łukasz', 'Brzęczyszczykiewicz', 20), (2, 'Maria', 'Baker', 18);
        INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, status, voids_run_id) VALUES
            (1, 'PR-1', '2026-01-01', '2026-01-15', '2026-01-16', 'processed', NULL),
            (2, 'PR-1-V1', '2026-01-01', '2026-01-15', '2026-01-16', 'void', 1),
            (3, 'PR-2', '2026-02-01', '2026-02-15', '2026-02-16', 'draft', NULL);
        INSERT INTO payroll_items (pay_run_id, employee_id, gross_pay, net_pay, federal_tax, social_security, medicare,
                                   employer_social_security, employer_medicare) VALUES
            (1, 1, 9240.00, 7000.00, 900.00, 572.88, 133.98, 572.88, 133.98), (2, 2, 4620.00, 3600.00, 0, 0, 0, 0, 0),
            (3, 1, 4620.00, 3600.00, 0, 0, 0, 0, 0), (1, 2, 1500.64, 1200.00, 100.00, 93.04, 21.76, 93.04, 21.76);
    )sql");

    // The fixed period starts with a July fiscal year and runs past the end of the next calendar
    // year, so it takes in the pay dates entered above as well as crossing a fiscal year boundary.
    const std::string year_from = "2025-07-01", year_to = "2026-12-31";
    // The same period is written twice, in snake_case for the LAN and in camelCase for the
    // desktop. A change to one has to be made in the other, or the two sides would be asked
    // different questions.
    const std::string period_remote = R"({"start_date":")" + year_from + R"(","end_date":")" + year_to + R"("})";
    const std::string period_local = R"({"startDate":")" + year_from + R"(","endDate":")" + year_to + R"("})";
    const std::string cash_remote = R"({"start_date":")" + year_from + R"(","end_date":")" + year_to + R"(","basis":"cash"})";
    const std::string cash_local = R"({"startDate":")" + year_from + R"(","endDate":")" + year_to + R"(","basis":"cash"})";
    const std::string as_of_remote = R"({"as_of_date":")" + today + R"("})";
    const std::string as_of_local = R"({"asOfDate":")" + today + R"("})";
    const auto query = [](const std::string& q) { return R"({"query":)" + q + "}"; };
    // Sorted by employee, so the rows have a settled order and the last check of this test can
    // compare them as one text.
    const std::string pay_by_employee = query(
        R"({"data_source":"payroll","group_by":["employee"],"aggregates":[{"field":"gross_pay","func":"sum"}],"sorts":[{"column":"employee","dir":"asc"}]})");
    const std::string sales_by_customer = query(
        R"({"data_source":"invoices","group_by":["customer"],"aggregates":[{"field":"total","func":"sum"}]})");
    const std::string bills_by_vendor = query(
        R"({"data_source":"bills","group_by":["vendor"],"aggregates":[{"field":"total","func":"sum"}]})");
    // Rows for the same login stand mostly together to save sign-ins, but a login may come back
    // later in the list. The sales order list has another name on the desktop and needs an
    // explicit empty filter there.
    const std::vector<FigureRead> reads = {
        {"ada", "get_dashboard_data", "{}", "{}"},
        {"ada", "get_dashboard_chart_data", "{}", "{}"},
        {"sam", "run_custom_report", sales_by_customer, sales_by_customer},
        {"sam", "get_accounts_receivable_aging", as_of_remote, as_of_local},
        {"sam", "list_sales_orders", "{}", R"({"filter":{}})", "get_sales_orders"},
        {"sam", "get_sales_order", R"({"id":)" + order + "}", R"({"id":)" + order + "}"},
        {"sam", "get_estimate", R"({"id":)" + estimate + "}", R"({"id":)" + estimate + "}"},
        {"pat", "run_custom_report", bills_by_vendor, bills_by_vendor},
        {"pat", "get_accounts_payable_aging", as_of_remote, as_of_local},
        {"pam", "run_custom_report", pay_by_employee, pay_by_employee},
        {"pam", "get_form_941", R"({"year":2026,"quarter":1})", R"({"year":2026,"quarter":1})"},
        {"bea", "get_profit_loss", period_remote, period_local},
        {"bea", "get_profit_loss", cash_remote, cash_local},
        {"bea", "get_comparative_profit_loss",
         R"({"start_date":"2026-07-01","end_date":"2026-12-31","mode":"quarters"})",
         R"({"startDate":"2026-07-01","endDate":"2026-12-31","mode":"quarters"})"},
        {"pat", "get_expense_by_vendor", period_remote, period_local},
        {"pat", "get_expense_by_vendor", cash_remote, cash_local},
        {"bea", "get_trial_balance_report", as_of_remote, as_of_local},
        {"bea", "get_project_profitability", R"({"project_id":)" + project + "}", R"({"projectId":)" + project + "}"},
        {"bea", "get_project", R"({"id":)" + project + "}", R"({"id":)" + project + "}"},
        {"bea", "get_fiscal_year_balances", as_of_remote, as_of_local},
        {"bea", "get_sales_tax_report", R"({"period_start":")" + year_from + R"(","period_end":")" + year_to + R"("})",
         R"({"periodStart":")" + year_from + R"(","periodEnd":")" + year_to + R"("})"},
    };

    lib::AppState desktop;
    // Both sides work on the one database, so a difference between replies comes from how a figure
    // is read or passed on and not from different books.
    desktop.database = lan.shared();
    std::string signed_in;
    for (const auto& r : reads) {
        SCOPED_TRACE(std::string(r.login) + " " + r.command + " " + r.remote_args);
        // Starts out empty, so the first row signs in; after that a new sign-in happens just where
        // the login changes.
        if (signed_in != r.login) {
            ASSERT_TRUE(lan.sign_in(r.login).has_value());
            signed_in = r.login;
        }
        const json::Value remote = figure_reply(lan, r.command, r.remote_args);
        const auto local =
            test::dispatch_and_wait(desktop, r.local_command ? r.local_command : r.command, r.local_args);
        ASSERT_TRUE(local.ok) << local.body;
        const auto local_value = json::parse(local.body);
        ASSERT_TRUE(local_value.has_value()) << local.body;
        // The desktop's text is parsed and written again so that both sides come from the same
        // writer. Differences of layout disappear, while a different number or text still shows.
        EXPECT_EQ(json::write(remote), json::write(*local_value));
    }

    // And the figures are the books' own, not merely alike: overdue is the
    // overdue invoices' home balances (F-1, and F-3's 1,500.00 euros left at
    // its 1.15), expected now, and F-2 and the order's invoice (5 loaves less
    // 15 %, untaxed as sold: 18.06) falling due in the first window, are in
    // every window, and so is the open bill; the order (290.10 less its 43.52 discount) leaves its total less
    // that invoice; paid pay only.
    ASSERT_TRUE(lan.sign_in("ada").has_value());
    const json::Value dashboard = figure_reply(lan, "get_dashboard_data", "{}");
    // A missing key gives "(none)" instead of a null pointer, so the comparison fails with
    // readable text and the remaining figures are still checked.
    const auto figure = [](const json::Value& v, const char* key) {
        const auto* f = v.find(key);
        return f ? json::write(*f) : std::string("(none)");
    };
    const json::Value* stats = dashboard.find("stats");
    ASSERT_NE(stats, nullptr);
    // F-1's 3,703,703.67 plus the 1,725.00 left on F-3 is 3,705,428.67. Adding F-2's 96,899.58 and
    // the order invoice's 18.06 gives the open total below, 3,802,346.31.
    EXPECT_EQ(figure(*stats, "overdue_receivables"), "3705428.67");
    EXPECT_EQ(figure(*stats, "open_invoices"), "3802346.31");
    EXPECT_EQ(figure(*stats, "open_customer_credits"), "300.0");
    const json::Value* windows = dashboard.find("cash_flow_projection");
    const auto* rows = windows ? windows->array_if() : nullptr;
    // The count is asserted before the loop, because with no rows the checks inside would never
    // run and the test would pass.
    ASSERT_TRUE(rows && rows->size() == 3u);
    for (const auto& w : *rows) {
        // The windows are cumulative and overdue money is expected now, so all three hold the same
        // inflow: nothing open here falls due later than 20 days ahead.
        EXPECT_EQ(figure(w, "expected_inflows"), "3802346.31") << json::write(w);
        EXPECT_EQ(figure(w, "overdue_inflows"), "3705428.67") << json::write(w);
        EXPECT_EQ(figure(w, "expected_outflows"), "2430.66") << json::write(w);
    }
    ASSERT_TRUE(lan.sign_in("sam").has_value());
    const json::Value orders = figure_reply(lan, "list_sales_orders", "{}");
    ASSERT_TRUE(orders.array_if() && orders.array_if()->size() == 1u);
    // The lines come to 85.00 + 205.10 = 290.10, and 15 % of that is 43.52, which leaves 246.58.
    // Taking off the 18.06 already invoiced gives the 228.52 below.
    EXPECT_EQ(figure((*orders.array_if())[0], "total"), "246.58");
    EXPECT_EQ(figure((*orders.array_if())[0], "uninvoiced_total"), "228.52");
    ASSERT_TRUE(lan.sign_in("pam").has_value());
    // Each employee also has 4,620.00 on the void or the draft run. Had either been counted, one
    // of these sums would be higher by that amount.
    EXPECT_EQ(json::write(*figure_reply(lan, "run_custom_report", pay_by_employee).find("rows")),
              R"([["Maria Baker",1500.64],["Łukasz Brzęczyszczykiewicz",9240.0]])");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

using test::LanFixture;

// Rows of `sql` as text columns, read on the host's file.
std::vector<std::vector<std::string>> host_rows(LanFixture& lan, const std::string& sql, int columns) {
    // The guard holds the host's connection for the whole query and releases it on return. A
    // failed query marks the test and gives no rows, so callers that index into the result rely on
    // the query having worked.
    auto g = db::lock_connection(lan.db());
    auto r = g->query_all(sql, [&](db::Stmt& st) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.push_back(st.get_text(c));
        return row;
    });
    EXPECT_TRUE(r.has_value()) << sql;
    return r ? *r : std::vector<std::vector<std::string>>{};
}

// JSON may carry an amount as a fraction or as a whole number, and both must land on the same
// scale: 1500.64 gives 150064 and 300 gives 30000. A missing or non-numeric value gives -1.
std::int64_t cents_of(const json::Value* v) {
    if (!v) return -1;
    if (const auto* d = v->double_if()) return to_cents(*d);
    if (const auto* i = v->signed_if()) return *i * 100;
    if (const auto* u = v->unsigned_if()) return static_cast<std::int64_t>(*u) * 100;
    return -1;
}

// Random books of a July-year company saved over the LAN (three currencies,
// seven-figure amounts, payments at another rate, credits and a refunded
// vendor credit, a draft and a void, an order invoiced in part, paid, draft
// and voided pay): every figure read by its narrow user is the desktop's,
// and each ties to the rows it is made of.
TEST(LanFigures, RandomBooksFiguresOverTheLanTieToTheirRows) {
    // Fixed seeds give the same draws again on a rerun with the same standard library, and the
    // trace names the seed that failed. Each pass has a fixture of its own, so no books carry
    // over.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 gen(seed);
        // Amounts run from 1.00 to 2,500,000.00, days reach 100 either side of today so that some
        // fall beyond the 90-day window, `pick` works as a six-sided die, and `small` gives
        // quantities that cannot be zero.
        std::uniform_int_distribution<int> days(-100, 100), cents(100, 250000000), pick(0, 5), small(1, 9);
        LanFixture lan;
        ASSERT_TRUE(lan.pair().has_value());
        lan.exec("UPDATE company_settings SET fiscal_year_start_month = 7;"
                 "INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES "
                 "('EUR', 'USD', 1.15, '2025-01-01'), ('GBP', 'USD', 1.27, '2025-01-01')");
        lan.add_user("ada", "Ada Admin", {}, true);
        lan.add_user("sam", "Sam Sales", {{"sales", true, true}});
        lan.add_user("pam", "Pam Payroll", {{"payroll", true, false}});
        lan.add_user("pat", "Pat Purchasing", {{"purchasing", true, false}});
        lan.add_user("bea", "Bea Books", {{"books", true, false}});
        ASSERT_TRUE(lan.sign_in("ada").has_value());
        const std::string today = dates::local_today();
        const auto shifted = [&](int n) {
            return dates::format_civil_date(*dates::add_days(*dates::parse_civil_date(today), n));
        };
        // Returns text with two decimals, so one drawn amount can be repeated word for word in
        // several fields and in the payment that settles it.
        const auto money = [&] { return fmt::format("{:.2f}", cents(gen) / 100.0); };
        const std::string customer = saved_id(figure_reply(
            lan, "create_customer",
            R"({"customer":{"company_name":"Ωmega Λtd — Brzęczyszczykiewicz & Söhne","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})"));
        const std::string vendor = saved_id(
            figure_reply(lan, "create_vendor", R"({"vendor":{"company_name":"Tidewater Paper Co","is_active":true}})"));
        // Indexed by `n % 3` below. The empty third entry leaves the invoice in the home currency.
        const char* currencies[] = {R"(,"currency_code":"EUR","exchange_rate":1.15)",
                                    R"(,"currency_code":"GBP","exchange_rate":1.27)", ""};
        for (int n = 0; n < 8; ++n) {
            // One draw decides what becomes of the invoice: 4 makes it a draft, 5 voids it after
            // saving, 1 and 2 record a payment, and 0 and 3 leave it open.
            const int k = pick(gen);
            const char* status = k == 4 ? "draft" : "sent";
            const std::string price = money();
            const std::string id = saved_id(figure_reply(
                lan, "create_invoice",
                R"({"invoice":{"invoice_number":"R-)" + std::to_string(n) + R"(","customer_id":)" + customer +
                    R"(,"invoice_date":")" + shifted(-std::abs(days(gen))) + R"(","due_date":")" +
                    shifted(days(gen)) + R"(","status":")" + status + R"(")" + currencies[n % 3] +
                    R"(,"line_items":[{"description":"Work","quantity":)" + std::to_string(small(gen)) +
                    R"(,"unit_price":)" + price + "}]}}"));
            if (k == 5) figure_reply(lan, "void_invoice", R"({"id":)" + id + "}");
            // The payment equals one unit's price. It settles an invoice with quantity 1 and
            // leaves a balance on the others; with quantity 4, three quarters stays open. Foreign
            // invoices are paid at 1.2, home ones without a rate.
            if (k == 1 || k == 2)
                figure_reply(lan, "record_payment",
                             R"({"payment":{"invoice_id":)" + id + R"(,"payment_date":")" + today +
                                 R"(","amount":)" + price + (n % 3 == 2 ? "" : R"(,"exchange_rate":1.2)") + "}}");
        }
        figure_reply(lan, "issue_customer_credit",
                     R"({"credit":{"credit_number":"CC-1","customer_id":)" + customer + R"(,"credit_date":")" +
                         shifted(-10) + R"(","amount":)" + money() + "}}");
        const auto expense = lan.count("SELECT id FROM accounts WHERE account_number = '6400'");
        for (int n = 0; n < 5; ++n) {
            const std::string a = money();
            const std::string id = saved_id(figure_reply(
                lan, "create_bill",
                R"({"bill":{"bill_number":"B-)" + std::to_string(n) + R"(","vendor_id":)" + vendor +
                    R"(,"bill_date":")" + shifted(-std::abs(days(gen))) + R"(","due_date":")" + shifted(days(gen)) +
                    R"(","status":"unpaid","subtotal":)" + a + R"(,"tax_amount":0,"total":)" + a +
                    R"(,"amount_paid":0,"balance_due":)" + a + R"(,"line_items":[{"account_id":)" +
                    std::to_string(expense) + R"(,"description":"Paper","quantity":1,"unit_price":)" + a +
                    R"(,"line_total":)" + a + R"(,"line_order":0}]}})"));
            // On average one bill in three is paid, and in full, so the vendor report gets both
            // settled and outstanding amounts.
            if (pick(gen) < 2)
                figure_reply(lan, "pay_bills",
                             R"({"request":{"payment_date":")" + today + R"(","bills":[{"bill_id":)" + id +
                                 R"(,"amount":)" + a + "}]}}");
        }
        const std::string credit = saved_id(figure_reply(
            lan, "issue_vendor_credit",
            R"({"credit":{"credit_number":"VC-1","vendor_id":)" + vendor + R"(,"credit_date":")" + shifted(-5) +
                R"(","amount":300}})"));
        // Refunds 100 of the 300 credit. This puts money in the vendor report's refunded column,
        // which the sum checked further down has to include.
        figure_reply(lan, "refund_vendor_credit",
                     R"({"credit_id":)" + credit + R"(,"amount":100,"refund_date":")" + today + R"("})");
        // The discount is an even number from 2 to 18 %. With a random price on the second line,
        // the order's total usually needs rounding to the cent.
        const std::string order = saved_id(figure_reply(
            lan, "create_sales_order",
            R"({"order":{"order_number":"SO-1","customer_id":)" + customer + R"(,"order_date":")" + shifted(-3) +
                R"(","discount_percent":)" + std::to_string(small(gen) * 2) +
                R"(,"line_items":[{"description":"Loaves","quantity":20,"unit_price":4.25},)"
                R"({"description":"Rolls","quantity":7,"unit_price":)" + money() + "}]}}"));
        const auto order_line = lan.count("SELECT MIN(id) FROM sales_order_line_items WHERE sales_order_id = " + order);
        // Invoices between one and nine of the 20 loaves, so the order is never invoiced beyond
        // its quantity and something is left to report.
        figure_reply(lan, "create_invoice_from_sales_order",
                     R"({"request":{"sales_order_id":)" + order + R"(,"invoice_date":")" + today +
                         R"(","due_date":null,"lines":[{"sales_order_line_item_id":)" + std::to_string(order_line) +
                         R"(,"quantity":)" + std::to_string(small(gen)) + "}]}}");
        lan.exec(R"sql(
            INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'Łukasz', 'Brzęczyszczykiewicz', 20), (2, 'Maria', 'Baker', 18);
            INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, status, voids_run_id) VALUES
                (1, 'PR-1', '2026-01-01', '2026-01-15', '2026-01-16', 'processed', NULL),
                (2, 'PR-1-V1', '2026-01-01', '2026-01-15', '2026-01-16', 'void', 1),
                (3, 'PR-2', '2026-02-01', '2026-02-15', '2026-02-16', 'draft', NULL),
                (4, 'PR-3', '2026-03-01', '2026-03-15', '2026-03-16', 'processed', NULL);
        )sql");
        // Each pair of run and employee gets pay four times in six. An employee can thus end up
        // with pay on the void or draft run alone, and must then be absent from the report.
        for (int run : {1, 2, 3, 4})
            for (int employee : {1, 2})
                if (pick(gen) < 4)
                    lan.exec("INSERT INTO payroll_items (pay_run_id, employee_id, gross_pay, net_pay) VALUES (" +
                             std::to_string(run) + ", " + std::to_string(employee) + ", " + money() + ", 1)");

        // The desktop's replies and the LAN's, read by each narrow user.
        lib::AppState desktop;
        desktop.database = lan.shared();
        const std::string as_of = R"({"as_of_date":")" + today + R"("})";
        const std::string period = R"({"start_date":"2025-07-01","end_date":")" + today + R"(","basis":"cash"})";
        const std::string pay = R"({"query":{"data_source":"payroll","group_by":["employee"],"aggregates":[{"field":"gross_pay","func":"sum"}],"sorts":[{"column":"employee","dir":"asc"}]}})";
        struct Read {
            const char* login;
            const char* command;
            std::string remote;
            std::string local;
            const char* local_command = nullptr;
        };
        // The order of this table is relied on below, where replies are picked by index: 0 the
        // dashboard, 1 the orders, 2 the vendors, 3 the pay report and 5 the trial balance. Add
        // new reads at the end.
        const std::vector<Read> reads = {
            {"ada", "get_dashboard_data", "{}", "{}"},
            {"sam", "list_sales_orders", "{}", R"({"filter":{}})", "get_sales_orders"},
            {"pat", "get_expense_by_vendor", period, R"({"startDate":"2025-07-01","endDate":")" + today + R"(","basis":"cash"})"},
            {"pam", "run_custom_report", pay, pay},
            {"bea", "get_profit_loss", period, R"({"startDate":"2025-07-01","endDate":")" + today + R"(","basis":"cash"})"},
            {"bea", "get_trial_balance_report", as_of, R"({"asOfDate":")" + today + R"("})"},
        };
        std::vector<json::Value> replies;
        for (const auto& r : reads) {
            SCOPED_TRACE(std::string(r.login) + " " + r.command);
            EXPECT_TRUE(lan.sign_in(r.login).has_value());
            replies.push_back(figure_reply(lan, r.command, r.remote));
            const auto local = test::dispatch_and_wait(desktop, r.local_command ? r.local_command : r.command, r.local);
            const auto local_value = json::parse(local.body);
            ASSERT_TRUE(local.ok && local_value.has_value()) << local.body;
            EXPECT_EQ(json::write(replies.back()), json::write(*local_value));
        }

        // The dashboard: overdue and each window from the invoice list's own
        // rows, each at its home balance as its postings have it.
        std::int64_t overdue = 0, open = 0, window[3] = {};
        // The last day of each window. Dates are in year-month-day form, so comparing them as text
        // also compares them in time.
        const std::string ends[] = {shifted(30), shifted(60), shifted(90)};
        // Listing invoices needs a sales grant, and the user signed in at this point is the one
        // who read the trial balance.
        EXPECT_TRUE(lan.sign_in("sam").has_value());
        const json::Value listed = figure_reply(lan, "list_invoices", R"({"filter":{}})");
        ASSERT_TRUE(listed.array_if());
        for (const auto& row : *listed.array_if()) {
            const std::string status = *row.find("status")->string_if();
            const std::string due = *row.find("due_date")->string_if();
            // The balance is already in the home currency, so euro, pound and home invoices can be
            // added together as whole cents.
            const std::int64_t home = cents_of(row.find("home_balance_due"));
            if (status == "paid" || status == "void" || status == "draft" || home <= 0) continue;
            open += home;
            // An invoice due today is not overdue yet. One due in 45 days counts as open and goes
            // into the 60-day and 90-day windows but not the 30-day one; an overdue one goes into
            // all three.
            if (due < today) overdue += home;
            for (int w = 0; w < 3; ++w)
                if (due < today || due <= ends[w]) window[w] += home;
        }
        const json::Value* stats = replies[0].find("stats");
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(cents_of(stats->find("overdue_receivables")), overdue);
        EXPECT_EQ(cents_of(stats->find("open_invoices")), open);
        const auto* windows = replies[0].find("cash_flow_projection");
        ASSERT_TRUE(windows && windows->array_if() && windows->array_if()->size() == 3u);
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(cents_of((*windows->array_if())[w].find("expected_inflows")), window[w]) << w;

        // The order leaves its total less what was invoiced from it.
        const auto invoiced = host_rows(
            lan, "SELECT printf('%.17g', COALESCE(SUM(total), 0)) FROM invoices WHERE status != 'void' AND sales_order_id = " + order, 1);
        const auto* orders = replies[1].array_if();
        ASSERT_TRUE(orders && orders->size() == 1u);
        // The invoiced sum comes from the table itself, printed with 17 significant digits so that
        // the double survives the trip through text. The subtraction is done in cents, where no
        // fraction can creep in.
        EXPECT_EQ(cents_of((*orders)[0].find("uninvoiced_total")),
                  cents_of((*orders)[0].find("total")) - to_cents(std::stod(invoiced[0][0])));

        // Every vendor row: total = paid + outstanding + refunded, paid never negative.
        const auto* vendors = replies[2].find("vendors");
        ASSERT_TRUE(vendors && vendors->array_if());
        for (const auto& v : *vendors->array_if()) {
            // The refund is a term of its own. With 100.00 refunded, leaving it out of the
            // right-hand side would put the two sides 100.00 apart.
            EXPECT_EQ(cents_of(v.find("total_amount")), cents_of(v.find("paid_amount")) + cents_of(v.find("outstanding")) +
                                                             cents_of(v.find("refunded_amount")))
                << json::write(v);
            // Guards against taking a refund off the paid amount: when no bill of the vendor was
            // paid, that would show -100.00 here, and the sum above could still agree.
            EXPECT_GE(cents_of(v.find("paid_amount")), 0) << json::write(v);
        }

        // Pay is what processed runs paid, employee by employee.
        const auto paid = host_rows(lan,
                                    "SELECT e.first_name || ' ' || e.last_name, printf('%.17g', SUM(pi.gross_pay)) "
                                    "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e "
                                    "ON e.id = pi.employee_id WHERE pr.status = 'processed' GROUP BY e.id "
                                    "ORDER BY 1",
                                    2);
        const auto* pay_rows = replies[3].find("rows");
        ASSERT_TRUE(pay_rows && pay_rows->array_if());
        // Stops here when the counts differ, since the loop uses one index for both lists. The
        // query sorts by full name to match the report's sort by employee.
        ASSERT_EQ(pay_rows->array_if()->size(), paid.size());
        for (std::size_t i = 0; i < paid.size(); ++i) {
            const auto& cells = *(*pay_rows->array_if())[i].array_if();
            EXPECT_EQ(*cells[0].string_if(), paid[i][0]);
            EXPECT_EQ(cents_of(&cells[1]), to_cents(std::stod(paid[i][1])));
        }

        // The trial balance balances.
        EXPECT_EQ(cents_of(replies[5].find("total_debits")), cents_of(replies[5].find("total_credits")));
    }
}

}  // namespace
}  // namespace qv


namespace qv {
namespace {

// The reply's text of the first element of `list` whose `key` is `value`
// (written as JSON), "(none)" when there is none.
std::string lan_entry_of(const json::Value* list, const char* key, const std::string& value) {
    // The wanted value is compared as JSON text, so a string has to be passed with its quotes, as
    // in R"("KY")", and a number without them. The whole entry is returned as text, which lets a
    // caller check all its fields in one comparison.
    if (!list || !list->array_if()) return "(none)";
    for (const auto& e : *list->array_if())
        if (const auto* k = e.find(key); k && json::write(*k) == value) return json::write(e);
    return "(none)";
}

// Takes its company, the employee `mover` and the local tax `louisville` from the shared fixture,
// so the figures expected below depend on the pay entered there.
class LanStateLines : public test::StateMoverYearTest {};

// A client window reads the mover's W-2 lines and the year's obligations by
// state and by local tax with the desktop's own figures, and the payments it
// records to one state and to the city's tax take them off there alone.
TEST_F(LanStateLines, TheW2LinesAndTheObligationsByStateAndLocalTaxOverTheLanAreTheDesktops) {
    // The host is opened on the fixture's own database instead of a new one, and the desktop state
    // below shares it too. A payment recorded by the client is therefore seen by both.
    LanFixture lan(company.shared());
    ASSERT_TRUE(lan.pair().has_value());
    // The write grant is needed as well as the read grant, because this user also records the two
    // tax payments.
    lan.add_user("pam", "Pam Payroll", {{"payroll", true, true}});
    ASSERT_TRUE(lan.sign_in("pam").has_value());
    lib::AppState desktop;
    desktop.database = company.shared();
    // Asks both sides, compares, and hands back the LAN's reply for closer checks. It uses EXPECT
    // throughout because ASSERT returns without a value and would not compile in a lambda that
    // returns one.
    const auto same_as_desktop = [&](const char* command, const std::string& remote_args,
                                     const std::string& local_args) {
        SCOPED_TRACE(command);
        const json::Value remote = figure_reply(lan, command, remote_args);
        const auto local = test::dispatch_and_wait(desktop, command, local_args);
        EXPECT_TRUE(local.ok) << local.body;
        const auto local_value = json::parse(local.body);
        EXPECT_TRUE(local_value.has_value()) << local.body;
        if (local_value) {
            EXPECT_EQ(json::write(remote), json::write(*local_value));
        }
        return remote;
    };
    const std::string mover_id = std::to_string(mover);

    // (A relayed reply's keys come in text order.)
    const json::Value w2 = same_as_desktop("get_w2_report", R"({"tax_year":2026})", R"({"taxYear":2026})");
    const std::string casey = lan_entry_of(w2.find("employees"), "employee_id", mover_id);
    // Searches for the entire list, brackets included, so an extra or missing state line fails
    // too. Kentucky has no employer id, which is why it is the one state in the list of states
    // without one below.
    EXPECT_NE(casey.find(R"("state_lines":[{"employer_state_id":"0123456789","state_code":"NJ","state_tax":208.5,"state_wages":5700.0},)"
                         R"({"employer_state_id":null,"state_code":"KY","state_tax":222.4,"state_wages":6100.0}])"),
              std::string::npos)
        << casey;
    const std::string city = std::to_string(louisville);
    EXPECT_NE(casey.find(R"("local_lines":[{"employer_local_id":null,"local_tax":140.8,"local_tax_id":)" + city +
                         R"(,"local_wages":6400.0,"locality":"Louisville Metro Occupational"}])"),
              std::string::npos)
        << casey;
    EXPECT_EQ(json::write(*w2.find("states_without_employer_id")), R"(["KY"])");

    // The quarters come in order, so index 2 is the third. Anything other than four quarters fails
    // the test and gives an empty value, in which later lookups find "(none)".
    const auto q3_of = [](const json::Value& summary) {
        const auto* quarters = summary.find("quarters");
        EXPECT_TRUE(quarters && quarters->array_if() && quarters->array_if()->size() == 4u);
        return quarters && quarters->array_if() && quarters->array_if()->size() == 4u ? (*quarters->array_if())[2]
                                                                                      : json::Value();
    };
    // Builds the expected entry with its keys in text order. County tax and paid SUTA are fixed at
    // zero since no case here changes them. The amounts are passed as text, so the caller must
    // write them as the JSON writer does, with 0.0 for nothing.
    const auto state_line = [](const char* code, const char* withheld, const char* suta, const char* total,
                               const char* paid_withholding, const char* owed) {
        return std::string(R"({"employee_county_tax":0.0,"employee_state_tax":)") + withheld + R"(,"owed":)" + owed +
               R"(,"paid_suta":0.0,"paid_withholding":)" + paid_withholding + R"(,"state_code":")" + code +
               R"(","suta":)" + suta + R"(,"total":)" + total + "}";
    };
    // The tax itself is fixed and only the paid and owed parts vary: 3,200.00 of wages at 2.2 % is
    // 70.40, and recording a payment must not change that.
    const auto local_line = [&](const char* paid, const char* owed) {
        return R"({"is_employer_paid":false,"jurisdiction":"Louisville, KY","local_tax_id":)" + city + R"(,"owed":)" +
               owed + R"(,"paid":)" + paid + R"(,"tax":70.4,"tax_name":"Louisville Metro Occupational","taxable_wages":3200.0})";
    };
    const json::Value q3 =
        q3_of(same_as_desktop("get_tax_liability_summary", R"({"year":2026})", R"({"year":2026})"));
    // Kentucky's total is 111.20 withheld plus 86.40 SUTA, 197.60. New Jersey's is 264.45 plus
    // 32.00, 296.45. Nothing has been paid yet, so the whole of each is owed.
    EXPECT_EQ(lan_entry_of(q3.find("state_lines"), "state_code", R"("KY")"),
              state_line("KY", "111.2", "86.4", "197.6", "0.0", "197.6"));
    EXPECT_EQ(lan_entry_of(q3.find("state_lines"), "state_code", R"("NJ")"),
              state_line("NJ", "264.45", "32.0", "296.45", "0.0", "296.45"));
    EXPECT_EQ(lan_entry_of(q3.find("local_lines"), "local_tax_id", city), local_line("0.0", "70.4"));

    // Q3's Kentucky withholding and the city's tax, paid from the client.
    const std::string q3_days = R"("payment_date":"2026-10-15","period_start":"2026-07-01","period_end":"2026-09-30")";
    figure_reply(lan, "create_tax_payment",
                 R"({"payment":{"tax_type":"state_withholding","state_code":"KY","amount":111.2,)" + q3_days + "}}");
    figure_reply(lan, "create_tax_payment",
                 R"({"payment":{"tax_type":"local_tax","local_tax_id":)" + city + R"(,"amount":70.4,)" + q3_days + "}}");
    const json::Value paid_q3 =
        q3_of(same_as_desktop("get_tax_liability_summary", R"({"year":2026})", R"({"year":2026})"));
    // The withholding payment of 111.20 takes the amount owed from 197.60 to 86.40, which is
    // exactly the SUTA part. The total stays as it was.
    EXPECT_EQ(lan_entry_of(paid_q3.find("state_lines"), "state_code", R"("KY")"),
              state_line("KY", "111.2", "86.4", "197.6", "111.2", "86.4"));
    // The other state's line has to be the same as before, which shows that the payment was
    // matched by its state code and not by its tax type alone.
    EXPECT_EQ(lan_entry_of(paid_q3.find("state_lines"), "state_code", R"("NJ")"),
              state_line("NJ", "264.45", "32.0", "296.45", "0.0", "296.45"));
    EXPECT_EQ(lan_entry_of(paid_q3.find("local_lines"), "local_tax_id", city), local_line("70.4", "0.0"));
    // Two payments were recorded, and the filter must return just the local one, still carrying
    // the id of the tax it was paid for.
    const json::Value listed = figure_reply(lan, "list_tax_payments", R"({"filter":{"tax_type":"local_tax"}})");
    ASSERT_TRUE(listed.array_if() && listed.array_if()->size() == 1u) << json::write(listed);
    EXPECT_EQ(json::write(*(*listed.array_if())[0].find("local_tax_id")), city);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Shares the fixture's company, so the year has two employees with a W-2, one of them `mover`.
class LanPrintedForms : public test::StateMoverYearTest {};

// Print on a client window's W-2 and tax form screens prints the host's
// render of the very PDF the desktop's Download writes for the same year,
// byte for byte (the W-2 dialog's, one employee's page of it), and the grant
// that shows the screen (reading payroll) is the grant that prints it; a
// user without payroll is refused.
TEST_F(LanPrintedForms, AReaderOfPayrollPrintsTheW2sAndThe941TheDesktopSaves) {
    LanFixture lan(company.shared());
    ASSERT_TRUE(lan.pair().has_value());
    // Reading payroll is all this user may do. The second user can read and write sales but has no
    // payroll grant, so a refusal below is about the area and not about lacking rights in general.
    lan.add_user("rita", "Rita Reader", {{"payroll", true, false}});
    lan.add_user("sam", "Sam Sales", {{"sales", true, true}});
    lib::AppState desktop;
    desktop.database = company.shared();
    test::TempDir dir;
    // The LAN arguments are complete JSON objects, but `local_args` is the inside of one without
    // its braces, because the path of the output file is added before the object is closed.
    struct Printed {
        const char* wire;         // what the client window asks the host
        std::string remote_args;  // as the client sends them
        const char* screen_read;  // what the screen itself reads, same grant
        std::string read_args;
        const char* local;        // the desktop's Download
        std::string local_args;
    };
    const Printed forms[] = {
        {"render_w2_pdf", R"({"year":2026})", "get_w2_report", R"({"tax_year":2026})", "save_w2_pdf", R"("year":2026)"},
        {"render_form_941_pdf", R"({"year":2026,"quarter":3})", "get_form_941", R"({"year":2026,"quarter":3})",
         "save_form_941_pdf", R"("year":2026,"quarter":3)"},
        // The W-2 dialog's Print: one employee's page alone.
        {"render_w2_pdf", R"({"year":2026,"employee_id":)" + std::to_string(mover) + "}", "get_w2_report",
         R"({"tax_year":2026})", "save_w2_pdf", R"("year":2026,"employeeId":)" + std::to_string(mover)},
    };
    // Kept in the order of the table above. The checks after the loop take entry 0 as the whole
    // year's W-2s and entry 2 as the single employee's.
    std::vector<std::vector<std::uint8_t>> printed_files;
    ASSERT_TRUE(lan.sign_in("rita").has_value());
    for (const auto& f : forms) {
        SCOPED_TRACE(f.wire);
        (void)figure_reply(lan, f.screen_read, f.read_args);
        const json::Value reply = figure_reply(lan, f.wire, f.remote_args);
        // The PDF travels inside JSON as a base64 string, so it has to be decoded before its bytes
        // can be compared with a file.
        const auto* text = reply.string_if();
        ASSERT_NE(text, nullptr) << json::write(reply);
        const auto printed = util::base64_decode(*text);
        ASSERT_TRUE(printed.has_value());
        // The file is named after the command, so the third form writes over the first one's file.
        // That works because each file is read back before the next form is saved.
        const auto path = (dir / (std::string(f.local) + ".pdf")).string();
        const auto saved = test::dispatch_and_wait(desktop, f.local, "{" + f.local_args + R"(,"filePath":")" + path + R"("})");
        ASSERT_TRUE(saved.ok) << saved.body;
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> downloaded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Without a least size, two empty results would count as equal in the next check.
        ASSERT_GT(downloaded.size(), 1000u);
        // The document is rendered twice, once per side. Equal bytes mean the render may not
        // contain anything that changes between calls, such as the time it was made.
        EXPECT_EQ(*printed, downloaded) << "the printed file is the downloaded one";
        EXPECT_LT(printed->size(), 120'000u) << "a document of text, not a picture of the screen";
        printed_files.push_back(*printed);
    }
    ASSERT_EQ(printed_files.size(), 3u);
    const auto year = test::read_pdf(printed_files[0]);
    const auto one = test::read_pdf(printed_files[2]);
    ASSERT_TRUE(year.ok && one.ok);
    EXPECT_EQ(year.pages.size(), 2u);
    ASSERT_EQ(one.pages.size(), 1u);
    EXPECT_TRUE(one.has("Casey") && !one.has("Avery")) << one.all_text();
    // Finds the employee's page by its contents instead of assuming an order of pages in the
    // year's file.
    EXPECT_EQ(one.pages[0].text, year.pages[0].has("Casey") ? year.pages[0].text : year.pages[1].text)
        << "the employee's own page of the year's copies";
    // An employee the year has no W-2 for is refused on both sides, saying so.
    const json::Value none = lan.relay("render_w2_pdf", R"({"year":2026,"employee_id":999999})");
    ASSERT_NE(none.find("err"), nullptr) << json::write(none);
    EXPECT_EQ(json::write(*none.find("err")->find("message")), R"("No W-2 for employee 999999 in 2026")");
    const auto refused = test::dispatch_and_wait(
        desktop, "save_w2_pdf", R"({"year":2026,"employeeId":999999,"filePath":")" + (dir / "none.pdf").string() + R"("})");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.body.find("No W-2 for employee 999999 in 2026"), std::string::npos) << refused.body;
    ASSERT_TRUE(lan.sign_in("sam").has_value());
    // All three requests are tried again, now without the payroll grant. The error code is
    // compared rather than the message, so the wording can change without touching this check.
    for (const auto& f : forms) {
        const json::Value refused = lan.relay(f.wire, f.remote_args);
        const auto* err = refused.find("err");
        ASSERT_NE(err, nullptr) << f.wire << ": " << json::write(refused);
        EXPECT_EQ(json::write(*err->find("code")), R"("not_permitted")") << f.wire;
    }
}

}  // namespace
}  // namespace qv
