/*
 * Checks the helpers that read QV- identifiers and references out of request XML, and the one that
 * writes tax rates as an answer. They are called directly with literal text and in-memory rates,
 * without a database.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "models/sales/customer_contact.hpp"
#include "services/import/qbxml_identifiers.hpp"

namespace qv::imports {
namespace {

TEST(QbxmlIdentifiers, ListIdsOfOneKindOnly) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> id;
    };
    // After the prefix a sign may come first, so "QV-A--3" is -3, but digits must follow and fill
    // the rest. Prefix and kind letter are matched by case. The last three rows test the 64-bit
    // limits: one past the maximum gives no id instead of wrapping.
    const std::vector<Case> cases = {
        {"QV-A-42", 42},
        {"QV-A-", std::nullopt},
        {"QV-A-+7", 7},
        {"QV-A--3", -3},
        {"QV-A-+", std::nullopt},
        {"qv-A-42", std::nullopt},
        {"QV-T-42", std::nullopt},
        {"QV-A-42x", std::nullopt},
        {"QV-A-9223372036854775807", INT64_MAX},
        {"QV-A--9223372036854775808", INT64_MIN},
        {"QV-A-9223372036854775808", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_list_id(c.text, "A"), c.id) << c.text;
}

TEST(QbxmlIdentifiers, ReferenceReaders) {
    auto r = parse_xml_tree(
        "<Line><ItemRef>Widget</ItemRef><itemref> QV-P-12 </itemref><ItemRef>QV-P-13</ItemRef>"
        "<AccountRef>QV-A-5</AccountRef><CustomerRef> Acme : Job 1 </CustomerRef><Other>:x</Other></Line>");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(find_ref_id(*r.root, "ItemRef", "P"), 12);  // skips a name that is no identifier
    EXPECT_EQ(find_account_ref_id(*r.root, "accountref"), 5);
    // The ids present are of kind P, so asking for kind S finds none.
    EXPECT_EQ(find_ref_id(*r.root, "ItemRef", "S"), std::nullopt);
    EXPECT_EQ(ref_full_name_head(*r.root, "CustomerRef"), "Acme");
    // ":x" has an empty part before the colon, which is not the same as the missing element below.
    EXPECT_EQ(ref_full_name_head(*r.root, "Other"), "");
    EXPECT_EQ(ref_full_name_head(*r.root, "Missing"), std::nullopt);
}

TEST(QbxmlIdentifiers, SalesTaxAnswerSkipsInactiveAndFilters) {
    std::vector<models::TaxRate> rates(3);
    rates[0].id = 1, rates[0].name = "County & City", rates[0].rate = 8.25;
    rates[1].id = 2, rates[1].name = "State", rates[1].rate = 7.0;
    rates[2].id = 3, rates[2].name = "Old county", rates[2].rate = 5.0, rates[2].is_active = false;
    EXPECT_EQ(sales_tax_item_answer(rates, std::nullopt),
              "<ItemSalesTaxRet><ListID>QV-T-1</ListID><EditSequence>1</EditSequence><Name>County &amp; City</Name>"
              "<IsActive>true</IsActive><TaxRate>8.25</TaxRate></ItemSalesTaxRet>"
              "<ItemSalesTaxRet><ListID>QV-T-2</ListID><EditSequence>1</EditSequence><Name>State</Name>"
              "<IsActive>true</IsActive><TaxRate>7</TaxRate></ItemSalesTaxRet>");
    // "Old county" matches the filter as well, so only its inactive flag keeps it out.
    const std::string county = sales_tax_item_answer(rates, std::string("county"));
    EXPECT_NE(county.find("QV-T-1"), std::string::npos);
    EXPECT_EQ(county.find("QV-T-2"), std::string::npos);
    EXPECT_EQ(county.find("QV-T-3"), std::string::npos);
}

}  // namespace
}  // namespace qv::imports
