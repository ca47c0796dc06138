// The tax rate commands through the real dispatch, and a customer's default
// rate.
#include <gtest/gtest.h>

#include <string>

#include "models/sales/customer_contact.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "support/sales_company.hpp"

namespace qv::commands {
namespace {

// The company starts with no tax rates, and its first rate brings a jurisdiction into being. That
// is why create looks at the table before each save.
class TaxRateCommandsTest : public test::SalesCommandsTest {
protected:
    // A rate names the jurisdiction its tax is filed to once the company has
    // one (the first rate's save makes its own): here the first, id 1.
    std::int64_t create(std::string rate) {
        // The field goes in just before the closing brace: {"name":"alpha","rate":1.5} becomes
        // {"name":"alpha","rate":1.5,"jurisdiction_id":1}. The text passed in must therefore end
        // with that brace, with no space after it. A rate that already names a jurisdiction is
        // left alone.
        if (rate.find("jurisdiction_id") == std::string::npos && count("tax_jurisdictions") > 0)
            rate.insert(rate.size() - 1, R"(,"jurisdiction_id":1)");
        return std::stoll(ok("create_tax_rate", R"({"rate":)" + rate + "}"));
    }
    // Joins the names of all default rates, so a second default would show up as "First,Second"
    // instead of being hidden by a query for one row.
    std::string defaults() {
        return company.scalar_text("SELECT group_concat(name, ',') FROM (SELECT name FROM tax_rates "
                                   "WHERE is_default = 1 ORDER BY name)");
    }
};

TEST_F(TaxRateCommandsTest, ListsActiveRatesByNameBytewise) {
    EXPECT_EQ(ok("get_tax_rates"), "[]");
    // Sent without a jurisdiction, since none exists yet. The two rates after it get id 1 added by
    // create.
    const auto state = create(R"({"name":"State","rate":6})");
    create(R"({"name":"alpha","rate":1.5})");
    create(R"({"name":"Zeta","rate":2})");
    const std::string list = ok("get_tax_rates");
    // The first rate made its jurisdiction; the others name it.
    EXPECT_EQ(list.rfind(R"([{"id":)" + std::to_string(state) +
                             R"(,"name":"State","rate":6.0,"description":null,"is_default":false,"is_active":true,)"
                             R"("jurisdiction_id":1,"created_at":")",
                         0),
              0u)
        << list;
    EXPECT_EQ(count("tax_rates", "jurisdiction_id = 1"), 3);
    EXPECT_EQ(count("tax_jurisdictions"), 1);
    // Bytewise, "Z" (0x5A) comes before "a" (0x61). An order that ignores case would put alpha
    // first.
    EXPECT_LT(list.find("\"Zeta\""), list.find("\"alpha\""));
    // Switching a rate off takes it out of the list, but the row stays, so the count below is
    // still 3.
    EXPECT_EQ(ok("update_tax_rate", R"({"rate":{"id":)" + std::to_string(state) +
                                        R"(,"name":"State","rate":6,"is_active":false,"jurisdiction_id":1}})"),
              "null");
    EXPECT_EQ(ok("get_tax_rates").find("State"), std::string::npos);
    EXPECT_EQ(count("tax_rates"), 3);
}

TEST_F(TaxRateCommandsTest, RefusesWhatWouldPutWrongTaxOnLines) {
    const auto id = create(R"({"name":"State","rate":6})");
    // Pairs the inner rate object with the exact refusal. The last case fails while the arguments
    // are decoded, the others in the command's own checks.
    struct Case {
        const char* rate;
        const char* text;
    } const cases[] = {
        {R"({"name":"  ","rate":5})", "Validation error: Tax rate name cannot be empty"},
        {R"({"name":"Neg","rate":-0.5})", "Validation error: Tax rate must be between 0 and 100"},
        {R"({"name":"Big","rate":100.01})", "Validation error: Tax rate must be between 0 and 100"},
        {R"({"name":"NoRate"})", "invalid args `rate` for command `create_tax_rate`: missing field `rate`"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refused("create_tax_rate", std::string(R"({"rate":)") + c.rate + "}"), c.text) << c.rate;
    // An update is held to the same range as a create. No jurisdiction is named here, and the
    // range is what gets reported.
    EXPECT_EQ(refused("update_tax_rate", R"({"rate":{"id":)" + std::to_string(id) + R"(,"name":"State","rate":-1}})"),
              "Validation error: Tax rate must be between 0 and 100");
    EXPECT_EQ(refused("update_tax_rate", R"({"rate":{"name":"State","rate":6}})"),
              "Validation error: Tax rate ID required");
    // An update for an id that does not exist answers null like a successful one, but must not add
    // a row.
    EXPECT_EQ(ok("update_tax_rate", R"({"rate":{"id":999,"name":"Ghost","rate":1}})"), "null");
    EXPECT_EQ(count("tax_rates"), 1);
    EXPECT_EQ(company.scalar_text("SELECT rate FROM tax_rates"), "6.0");
    // Zero is a valid rate: the lower bound belongs to the range, while -0.5 lies outside it.
    EXPECT_GT(create(R"({"name":"Zero","rate":0})"), id);
}

TEST_F(TaxRateCommandsTest, OneDefaultRateAtATime) {
    const auto first = create(R"({"name":"First","rate":5,"is_default":true})");
    // Making Second the default takes the mark from First within the same save.
    const auto second = create(R"({"name":"Second","rate":6,"is_default":true})");
    EXPECT_EQ(defaults(), "Second");
    EXPECT_EQ(ok("update_tax_rate", R"({"rate":{"id":)" + std::to_string(first) +
                                        R"(,"name":"First","rate":5,"is_default":true,"jurisdiction_id":1}})"),
              "null");
    EXPECT_EQ(defaults(), "First");
    // Second is saved without is_default while First holds the mark. That must not disturb First.
    EXPECT_EQ(ok("update_tax_rate", R"({"rate":{"id":)" + std::to_string(second) + R"(,"name":"Second","rate":6,"jurisdiction_id":1}})"),
              "null");
    EXPECT_EQ(defaults(), "First");
}

// The result has two layers: the outer one tells whether the lookup worked, the inner one whether
// the customer has a usable rate. Having no rate is a normal answer, not an error.
TEST_F(TaxRateCommandsTest, CustomerDefaultRateIsItsOwnActiveRate) {
    const auto rate = create(R"({"name":"County","rate":7.25})");
    const auto retired = create(R"({"name":"Old","rate":3,"is_active":false})");
    const auto c = customer("Acme");
    const std::string who = std::to_string(c);
    // Queries the database anew at each call, so every check sees the SQL run just before it.
    auto got = [&] { return sales::customer_default_tax_rate(company.db(), c); };

    ASSERT_TRUE(got());
    EXPECT_FALSE(got()->has_value());  // names no rate
    company.exec("UPDATE customers SET tax_rate_id = " + std::to_string(rate) + " WHERE id = " + who);
    ASSERT_TRUE(got() && got()->has_value());
    EXPECT_EQ((*got())->id, rate);
    EXPECT_DOUBLE_EQ((*got())->rate, 7.25);
    // The customer still names County here. Being exempt alone is enough to leave them without a
    // default rate.
    company.exec("UPDATE customers SET tax_exempt = 1 WHERE id = " + who);
    EXPECT_FALSE(got()->has_value());
    // The exemption is lifted in the same statement, so the inactive rate is the one reason left
    // for the empty answer.
    company.exec("UPDATE customers SET tax_exempt = 0, tax_rate_id = " + std::to_string(retired) + " WHERE id = " + who);
    EXPECT_FALSE(got()->has_value());

    auto unknown = sales::customer_default_tax_rate(company.db(), 777);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(format_app_error(unknown.error()), "Not found: Customer 777 not found");
}

}  // namespace
}  // namespace qv::commands
