// The party and management report commands through the dispatch: reply
// shapes and key orders, the basis choice, arrays for the drill-down,
// argument refusals before the service runs, and the plain refusal of an
// unknown project.
#include <gtest/gtest.h>

#include <string>

#include "support/dispatch_call.hpp"

using namespace qv;

// Seeds one customer, one vendor, a sent invoice of 100 and an unpaid bill of 70, so that the
// reports have known rows to show. A test then passes a command name and its arguments as JSON
// text to call(), and reads back an ok flag and a body. Bodies are checked as raw text, not
// parsed: find() looks for single values and mrc_keys_in_order for the sequence of keys. The base
// SetUp runs before the inserts, and each test starts with a new fixture, so a row that one test
// adds is not there for the next.
class PartyReportCommands : public test::CompanyCommandsTest {
protected:
    void SetUp() override {
        CompanyCommandsTest::SetUp();
        // The customer and the vendor go in before the invoice and the bill that refer to them by
        // id 1.
        company.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
        company.exec("INSERT INTO vendors (id, company_name) VALUES (1, 'Supply Co')");
        // The due dates decide the aging bucket: on 2025-04-15 this invoice is 15 days past due
        // and the bill below, due 2025-04-01, is 14 days past due.
        company.exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal,"
                     " total, balance_due) VALUES (1, 'INV-1', 1, '2025-03-01', '2025-03-31', 'sent', 100, 100, 100)");
        company.exec("INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, total, balance_due)"
                     " VALUES (1, 'B-1', 1, '2025-03-02', '2025-04-01', 'unpaid', 70, 70)");
    }
};

namespace {

// Walks the body once from left to right, starting each search where the last key was found. Keys
// that are not listed may stand in between, and nested keys count like top-level ones, so one list
// can run from the outer object into its first row and out again. An empty list gives true.
bool mrc_keys_in_order(const std::string& body, std::initializer_list<const char*> keys) {
    std::size_t at = 0;
    for (const char* k : keys) {
        // The quotes and the colon are part of the needle, so "total" does not match inside
        // "totals" and a plain value is not taken for a key.
        const auto p = body.find(std::string("\"") + k + "\":", at);
        if (p == std::string::npos) return false;
        at = p;
    }
    return true;
}

}  // namespace

TEST_F(PartyReportCommands, AgingRepliesShareOneShape) {
    auto ar = call("get_accounts_receivable_aging", R"({"asOfDate":"2025-04-15"})");
    ASSERT_TRUE(ar.ok) << ar.body;
    // The list steps into the item at "id" and leaves it again at "totals", which has to come
    // after the items.
    EXPECT_TRUE(mrc_keys_in_order(ar.body, {"as_of_date", "items", "id", "name", "current", "days_1_30", "days_31_60",
                                        "days_61_90", "over_90", "total", "totals"}))
        << ar.body;
    EXPECT_NE(ar.body.find("\"name\":\"Acme\""), std::string::npos);
    // Matches the beginning of the number only, so 100 and 100.0 both pass.
    EXPECT_NE(ar.body.find("\"days_1_30\":100"), std::string::npos) << ar.body;
    auto ap = call("get_accounts_payable_aging", R"({"asOfDate":"2025-04-15"})");
    ASSERT_TRUE(ap.ok) << ap.body;
    EXPECT_NE(ap.body.find("\"name\":\"Supply Co\""), std::string::npos) << ap.body;
    // The date lies before the bill's own date, so nothing is owed yet; the reply still succeeds
    // and carries an empty array.
    auto early = call("get_accounts_payable_aging", R"({"asOfDate":"2024-01-01"})");
    ASSERT_TRUE(early.ok);
    EXPECT_NE(early.body.find("\"items\":[]"), std::string::npos) << early.body;
}

TEST_F(PartyReportCommands, OnlyExactlyCashSelectsTheCashBasis) {
    // Each tail is spliced into the arguments below. A capitalised "Cash" and a null are not
    // refused: they fall back to accrual.
    const std::pair<const char*, const char*> cases[] = {
        {"", "accrual"}, {R"(,"basis":"Cash")", "accrual"}, {R"(,"basis":null)", "accrual"}, {R"(,"basis":"cash")", "cash"}};
    for (const auto& [tail, basis] : cases) {
        // The object is left open so that the tail can follow the dates. The tail brings its own
        // comma: ,"basis":"cash" ends up as a third member before the closing brace.
        const std::string period = std::string(R"({"startDate":"2025-03-01","endDate":"2025-03-31")") + tail + "}";
        for (const char* name : {"get_income_by_customer", "get_expense_by_vendor"}) {
            auto r = call(name, period);
            ASSERT_TRUE(r.ok) << name << r.body;
            // The reply names the basis it was computed on, which is how the fallback can be seen.
            EXPECT_NE(r.body.find(std::string("\"basis\":\"") + basis + "\""), std::string::npos) << name << r.body;
        }
    }
    auto income = call("get_income_by_customer", R"({"startDate":"2025-03-01","endDate":"2025-03-31"})");
    EXPECT_TRUE(mrc_keys_in_order(income.body, {"start_date", "end_date", "customers", "customer_id", "customer_name",
                                            "invoice_count", "total_invoiced", "total_paid", "outstanding",
                                            "income", "total_income", "basis"}))
        << income.body;
    auto expense = call("get_expense_by_vendor", R"({"startDate":"2025-03-01","endDate":"2025-03-31"})");
    // The list starts at "vendors", so the order is checked from there on and the dates before it
    // are not looked at.
    EXPECT_TRUE(mrc_keys_in_order(expense.body, {"vendors", "vendor_id", "vendor_name", "bill_count", "total_amount",
                                             "paid_amount", "outstanding", "other_count", "other_amount", "credit_amount",
                                             "total_expenses", "basis"}))
        << expense.body;
}

TEST_F(PartyReportCommands, VendorDrillDownIsAnArray) {
    auto rows = call("get_vendor_expense_transactions",
                     R"({"vendorId":1,"startDate":"2025-03-01","endDate":"2025-03-31"})");
    ASSERT_TRUE(rows.ok) << rows.body;
    // Stops the test here on an empty body, because front() on an empty string is undefined.
    ASSERT_FALSE(rows.body.empty());
    EXPECT_EQ(rows.body.front(), '[');
    EXPECT_TRUE(mrc_keys_in_order(rows.body, {"date", "kind", "number", "memo", "amount", "paid", "outstanding", "bill_id",
                                          "journal_entry_id", "bank_account_id", "register_entry_type"}))
        << rows.body;
    // A row that comes from a bill has no journal entry, and says so with a null instead of
    // leaving the key out.
    EXPECT_NE(rows.body.find("\"journal_entry_id\":null"), std::string::npos) << rows.body;
    // No vendor 42 exists, yet the command answers an empty array. An unknown project, in the next
    // test, is refused.
    auto none = call("get_vendor_expense_transactions",
                     R"({"vendorId":42,"startDate":"2025-03-01","endDate":"2025-03-31","basis":"cash"})");
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.body, "[]");
}

TEST_F(PartyReportCommands, ManagementRepliesAndRefusals) {
    // The project belongs to the customer from SetUp. It is inserted here because this test alone
    // needs it.
    company.exec("INSERT INTO projects (id, customer_id, name) VALUES (1, 1, 'Website')");
    auto project = call("get_project_profitability", R"({"projectId":1})");
    ASSERT_TRUE(project.ok) << project.body;
    EXPECT_TRUE(mrc_keys_in_order(project.body, {"project_id", "project_name", "income", "costs", "profit", "invoice_count",
                                             "bill_count", "unbilled_time", "draft_invoice_count", "draft_invoices"}))
        << project.body;
    auto unknown = call("get_project_profitability", R"({"projectId":9})");
    EXPECT_FALSE(unknown.ok);
    EXPECT_NE(unknown.body.find("Not found: Project 9 not found"), std::string::npos) << unknown.body;

    auto payroll = call("get_payroll_summary", R"({"startDate":"2025-01-01","endDate":"2025-12-31"})");
    ASSERT_TRUE(payroll.ok) << payroll.body;
    EXPECT_TRUE(mrc_keys_in_order(payroll.body, {"start_date", "end_date", "employees", "totals", "regular_hours",
                                             "garnishments", "paychecks"}))
        << payroll.body;
    // A null accountId is accepted in the same way as a filter that is not set.
    auto custom = call("get_custom_transaction_report",
                       R"({"startDate":"2025-01-01","endDate":"2025-12-31","accountId":null,"sourceType":"","groupBy":"month"})");
    ASSERT_TRUE(custom.ok) << custom.body;
    EXPECT_TRUE(mrc_keys_in_order(custom.body, {"start_date", "end_date", "rows", "total_debit", "total_credit"})) << custom.body;
    auto margins = call("get_profit_margin_report", R"({"startDate":"2025-01-01","endDate":"2025-12-31"})");
    ASSERT_TRUE(margins.ok) << margins.body;
    EXPECT_TRUE(mrc_keys_in_order(margins.body, {"start_date", "end_date", "products", "services", "total_revenue",
                                             "total_cost", "total_profit", "overall_margin_pct"}))
        << margins.body;

    // The wrong arguments are an id sent as text, a missing date and a number in place of a date.
    // Project 1 exists at this point, so the first case shows that "1" is not converted to a
    // number.
    const std::pair<const char*, const char*> bad[] = {
        {"get_project_profitability", R"({"projectId":"1"})"},
        {"get_vendor_expense_transactions", R"({"vendorId":"x","startDate":"2025-03-01","endDate":"2025-03-31"})"},
        {"get_accounts_receivable_aging", "{}"},
        {"get_custom_transaction_report", R"({"startDate":"2025-01-01"})"},
        {"get_payroll_summary", R"({"startDate":1,"endDate":"2025-12-31"})"},
    };
    for (const auto& [name, args] : bad) {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name;
        // This wording sets a refused argument apart from the "Not found" that the unknown project
        // got above.
        EXPECT_NE(r.body.find("invalid args"), std::string::npos) << name << ": " << r.body;
    }
}
