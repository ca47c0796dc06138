// The lists a form chooses from, by grant: a sales, purchasing or payroll
// user reads the products, services, accounts, bank accounts, projects and
// closed-through date their forms name, cut to what those forms need, a
// reader of the list's own area reads it whole, and anyone else is refused
// as before; reading a list for a form opens none of its area's changes.
// Saved reports are changed by whoever reads every area their query reads
// and may change one of them.
#include "boundary/form_choices.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "json/json.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

constexpr AreaSet kChoiceSalesBit = area_bit(Area::Sales);
constexpr AreaSet kChoicePurchasingBit = area_bit(Area::Purchasing);
constexpr AreaSet kChoicePayrollBit = area_bit(Area::Payroll);
constexpr AreaSet kChoiceBooksBit = area_bit(Area::Books);
constexpr AreaSet kChoiceBankingBit = area_bit(Area::Banking);

const SessionActor kChooserSales = RemoteHarness::user(kChoiceSalesBit, kChoiceSalesBit, false, "Sam Sales", 11);
const SessionActor kChooserPurchasing = RemoteHarness::user(kChoicePurchasingBit, kChoicePurchasingBit, false, "Pia Buyer", 12);
const SessionActor kChooserPayrollReader = RemoteHarness::user(kChoicePayrollBit, kNoAreas, false, "Pay Reader", 13);
const SessionActor kChooserBooks = RemoteHarness::user(kChoiceBooksBit, kChoiceBooksBit, false, "Bo Books", 14);
const SessionActor kChooserBanking = RemoteHarness::user(kChoiceBankingBit, kChoiceBankingBit, false, "Ban King", 15);
const SessionActor kChooserNobody = RemoteHarness::user(kNoAreas, kNoAreas, false, "No Body", 16);

// The books a form chooses from: one product, one service, a bank account
// with a balance, a project with a budget, the books closed through March.
void choice_books(RemoteHarness& h) {
    h.exec("INSERT INTO products (name, sku, unit_price) VALUES ('Flour sack', 'FL-1', 12);"
           "INSERT INTO services (name, default_price) VALUES ('Delivery', 30);"
           "INSERT INTO bank_accounts (name, account_type, ledger_account_id, current_balance) VALUES "
           "('Operating', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'), 5400);"
           "INSERT INTO projects (name, budget_amount, hourly_rate) VALUES ('Bakery fit-out', 9000, 85);");
    h.ok(RemoteHarness::admin(), "close_period_through", R"({"date":"2026-03-31"})");
}

// What a reply shows: its refusal, or its rows, the account categories they
// hold and whether any row carries a figure of its own area (a balance, a
// budget, a total).
std::string choices_shown(RemoteHarness& h, const SessionActor& who, const char* command, const char* args) {
    auto r = h.reply(who, command, args);
    if (const auto* e = std::get_if<BoundaryError>(&r.outcome)) return e->message;
    const json::Value& v = std::get<json::Value>(r.outcome);
    if (const std::string* day = v.string_if()) return "date " + *day;
    const json::Array* rows = v.array_if();
    if (!rows) return v.is_object() ? "record" : json::write(v);
    std::set<std::string> categories;
    bool figures = false;
    for (const auto& row : *rows) {
        if (const auto* c = row.find("category"); c && c->string_if()) categories.insert(*c->string_if());
        for (const char* key : {"current_balance", "budget_amount", "hourly_rate", "last_synced_at"})
            figures = figures || row.find(key) != nullptr;
    }
    std::string text = rows->empty() ? "no rows" : "rows";
    if (!categories.empty()) {
        text += " of";
        for (const auto& c : categories) text += " " + c;
    }
    return text + (figures ? " with figures" : "");
}

struct ChoiceCase {
    const char* command;
    const char* args;
    const SessionActor* who;
    const char* who_name;
    const char* shows;  // shown(): the refusal, or the rows' shape
};

const ChoiceCase kChoiceCases[] = {
    // Document lines pick products and services.
    {"list_products", R"({"filter":{"is_active":true}})", &kChooserSales, "sales", "rows"},
    {"list_products", R"({"filter":{"is_active":true}})", &kChooserPurchasing, "purchasing", "rows"},
    {"list_products", R"({"filter":{"is_active":true}})", &kChooserBooks, "books", "rows"},
    {"list_products", R"({"filter":{"is_active":true}})", &kChooserPayrollReader, "payroll reader",
     "You don't have access to books."},
    {"get_product", R"({"id":1})", &kChooserSales, "sales", "record"},
    {"list_services", R"({"filter":{"is_active":true}})", &kChooserSales, "sales", "rows"},
    {"list_services", R"({"filter":{"is_active":true}})", &kChooserPurchasing, "purchasing", "rows"},
    {"list_services", R"({"filter":{"is_active":true}})", &kChooserBanking, "banking", "You don't have access to books."},
    // The chart only as far as each area's forms name it, without balances.
    {"list_accounts", "null", &kChooserSales, "sales", "rows of expense revenue"},
    {"list_accounts", "null", &kChooserPurchasing, "purchasing", "rows of asset expense liability"},
    {"list_accounts", "null", &kChooserPayrollReader, "payroll reader", "rows of expense"},
    {"list_accounts", "null", &kChooserBooks, "books", "rows of asset equity expense liability revenue with figures"},
    {"list_accounts", "null", &kChooserNobody, "nobody", "You don't have access to books."},
    // Bank accounts to deposit to or pay from, without their balances.
    {"list_bank_accounts", "null", &kChooserSales, "sales", "rows"},
    {"list_bank_accounts", "null", &kChooserPurchasing, "purchasing", "rows"},
    {"list_bank_accounts", "null", &kChooserPayrollReader, "payroll reader", "rows"},
    {"list_bank_accounts", "null", &kChooserBanking, "banking", "rows with figures"},
    {"list_bank_accounts", "null", &kChooserBooks, "books", "rows"},
    {"list_bank_accounts", "null", &kChooserNobody, "nobody", "You don't have access to banking."},
    // Projects by name, without budgets and rates.
    {"get_projects", R"({"filter":{}})", &kChooserSales, "sales", "rows"},
    {"get_projects", R"({"filter":{}})", &kChooserPayrollReader, "payroll reader", "rows"},
    {"get_projects", R"({"filter":{}})", &kChooserBooks, "books", "rows with figures"},
    {"get_projects", R"({"filter":{}})", &kChooserBanking, "banking", "You don't have access to books."},
    // Every dated form says whether its date is closed.
    {"period_closed_through", "null", &kChooserSales, "sales", "date 2026-03-31"},
    {"period_closed_through", "null", &kChooserPurchasing, "purchasing", "date 2026-03-31"},
    {"period_closed_through", "null", &kChooserBanking, "banking", "date 2026-03-31"},
    {"period_closed_through", "null", &kChooserPayrollReader, "payroll reader", "date 2026-03-31"},
    {"period_closed_through", "null", &kChooserNobody, "nobody", "You don't have access to books."},
    // A sales form's own lists stay sales'.
    {"list_customer_credits", R"({"customerId":null})", &kChooserSales, "sales", "no rows"},
    {"list_customer_credits", R"({"customerId":null})", &kChooserBooks, "books", "You don't have access to sales."},
    // Reading a list for a form opens none of its area's changes.
    {"create_product", R"({"product":{"name":"Rye"}})", &kChooserSales, "sales", "You don't have access to books."},
    {"update_account", R"({"account":{"id":1,"account_number":"1000","name":"Cash","account_type_id":1}})", &kChooserPurchasing,
     "purchasing", "You don't have access to books."},
    {"delete_bank_account", R"({"id":1})", &kChooserPayrollReader, "payroll reader", "You don't have access to banking."},
};

TEST(FormChoices, EachAreaReadsWhatItsFormsChooseFromAndNoMore) {
    RemoteHarness h;
    choice_books(h);
    for (const ChoiceCase& c : kChoiceCases) {
        EXPECT_EQ(choices_shown(h, *c.who, c.command, c.args), c.shows) << c.command << " read by " << c.who_name;
    }
}

TEST(FormChoices, AFormsAccountsAreOnlyThoseOfItsKinds) {
    RemoteHarness h;
    const auto accounts = h.ok(kChooserSales, "list_accounts");
    ASSERT_TRUE(accounts.array_if());
    std::set<std::string> numbers;
    for (const auto& a : *accounts.array_if()) numbers.insert(*a.find("account_number")->string_if());
    // Sales revenue, and an expense for a returned check's fee; never the bank, the receivables or equity.
    EXPECT_TRUE(numbers.contains("4000")) << json::write(accounts);
    EXPECT_FALSE(numbers.contains("1010"));
    EXPECT_FALSE(numbers.contains("1100"));
    EXPECT_FALSE(numbers.contains("3000"));
    // The cut is of the reply only: the whole chart is still the books reader's.
    EXPECT_GT(h.ok(kChooserBooks, "list_accounts").size(), accounts.size());
}

}  // namespace
}  // namespace qv::boundary
