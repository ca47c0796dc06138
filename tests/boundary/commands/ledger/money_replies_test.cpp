// Amounts summed in binary reach neither door with their representation
// error: three invoices of 93.10 owe 279.29999999999995 in the file's own
// sum, and every reply below carries the 279.30 the books hold.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "models/sales/invoice.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using test::RemoteHarness;

// The number in its shortest written form.
std::string sql_number(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto x = g->query_row(sql, [](db::Stmt& st) { return json::write(json::Value(st.get_double(0))); });
    return x ? *x : "(failed)";
}

TEST(MoneyReplies, SummedAmountsAreRepliedInCentsOnBothDoors) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme Supply')");
    const std::int64_t customer = std::stoll(sql_number(h, "SELECT MAX(id) FROM customers"));
    for (const char* date : {"2026-04-01", "2026-04-02", "2026-04-03"}) {
        models::InvoiceLineItem line;
        line.description = "Work";
        line.quantity = 1;
        line.unit_price = 93.1;
        models::Invoice inv;
        inv.customer_id = customer;
        inv.status = models::InvoiceStatus::Sent;
        inv.invoice_date = date;
        inv.due_date = "2026-04-20";
        inv.line_items = {line};
        auto saved = sales::save_new_invoice(h.db(), inv);
        ASSERT_TRUE(saved) << saved.error().message();
    }
    // The fault the replies must not show: the books' own sum of the three.
    ASSERT_NE(sql_number(h, "SELECT SUM(balance_due) FROM invoices"), "279.3");

    lib::AppState state;
    state.database = h.shared();
    struct Case {
        std::string command, remote_args, local_args;
    };
    const Case cases[] = {
        {"get_dashboard_data", "null", "{}"},
        {"get_dashboard_stats", "", "{}"},  // the desktop's own
        {"get_income_by_customer", R"({"start_date":"2026-04-01","end_date":"2026-04-30"})",
         R"({"startDate":"2026-04-01","endDate":"2026-04-30"})"},
    };
    const auto admin = RemoteHarness::admin();
    for (const auto& c : cases) {
        std::vector<std::string> bodies;
        if (!c.remote_args.empty()) bodies.push_back(json::write(h.ok(admin, c.command, c.remote_args)));
        const auto local = test::dispatch_and_wait(state, c.command, c.local_args);
        ASSERT_TRUE(local.ok) << c.command << ": " << local.body;
        bodies.push_back(local.body);
        for (const std::string& body : bodies) {
            EXPECT_NE(body.find("279.3"), std::string::npos) << c.command << ": " << body;
            EXPECT_EQ(body.find("279.29999"), std::string::npos) << c.command << ": " << body;
            EXPECT_EQ(body.find("279.30000"), std::string::npos) << c.command << ": " << body;
        }
    }
}

}  // namespace
}  // namespace qv
