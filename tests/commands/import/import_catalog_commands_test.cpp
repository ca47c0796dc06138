// The column import's catalogue commands: counts and orders of the entity
// types and templates, and the exact-id lookup of target fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.hpp"
#include "models/import/import_catalog.hpp"
#include "support/dispatch_call.hpp"

namespace qv::commands {
namespace {

// The commands use no company, but the lock gate reads its settings from one.
class ColumnImportCommands : public test::CompanyCommandsTest {};

TEST_F(ColumnImportCommands, CatalogueHasEightTypesAndFourteenTemplatesInOrder) {
    auto types = json::read_text<std::vector<models::ImportEntityType>>(
        call("get_import_entity_types").body);
    ASSERT_TRUE(types);
    std::string ids;
    // Joining id and field count into one string checks the ids, their order and the size of each
    // field list in a single comparison, for example "customers/12 ".
    for (const auto& t : *types) ids += t.id + "/" + std::to_string(t.fields.size()) + " ";
    EXPECT_EQ(ids, "customers/12 vendors/12 products/9 services/4 chart_of_accounts/5 estimates/11 invoices/11 "
                   "bills/10 ");
    // Index 4 is chart_of_accounts in the order checked above. Its first three fields are required
    // and its last, opening_balance, is optional.
    const auto& coa = (*types)[4].fields;
    EXPECT_EQ(coa.back().key, "opening_balance");
    EXPECT_FALSE(coa.back().required);
    EXPECT_TRUE(coa[0].required && coa[1].required && coa[2].required);
    // Indexes 5, 6 and 7 are estimates, invoices and bills, which share one pattern: the first
    // field optional, the next two required, everything after them optional.
    for (std::size_t i : {5u, 6u, 7u}) {
        const auto& f = (*types)[i].fields;
        EXPECT_FALSE(f[0].required) << (*types)[i].id;
        EXPECT_TRUE(f[1].required && f[2].required) << (*types)[i].id;
        for (std::size_t j = 3; j < f.size(); ++j) EXPECT_FALSE(f[j].required) << f[j].key;
    }

    auto templates = json::read_text<std::vector<models::ImportTemplate>>(
        call("get_import_templates").body);
    ASSERT_TRUE(templates);
    // This has to be an ASSERT, because front() and back() below are undefined on an empty vector.
    ASSERT_EQ(templates->size(), 14u);
    EXPECT_EQ(templates->front().id, "qb_customers");
    EXPECT_EQ(templates->back().id, "zoho_products");
    // A template's mappings must name source columns 0, 1, 2 and so on without gaps, so position
    // in the list and column index agree.
    for (const auto& t : *templates) {
        for (std::size_t i = 0; i < t.header_mappings.size(); ++i)
            EXPECT_EQ(t.header_mappings[i].source_index, i) << t.id;
    }
}

TEST_F(ColumnImportCommands, TargetFieldsNeedAnExactEntityId) {
    auto vendors = call("get_import_target_fields", "{\"entityType\":\"vendors\"}");
    ASSERT_TRUE(vendors.ok) << vendors.body;
    // rfind with position 0 can match only at the start of the text, so a result of 0 means the
    // body has this prefix.
    EXPECT_EQ(vendors.body.rfind("[{\"key\":\"company_name\",\"label\":\"Company Name\",\"required\":true},", 0), 0u);
    // The lookup is case-sensitive: "Customers" fails although "customers" is a type. The message
    // repeats the id as it was sent.
    auto label = call("get_import_target_fields", "{\"entityType\":\"Customers\"}");
    EXPECT_FALSE(label.ok);
    EXPECT_EQ(label.body, "Unknown entity type: Customers");
    // Headers alone lead to the suggested entity here: Name and SKU give products, and each header
    // is paired with a target field by its zero-based index.
    auto preview = call("parse_import_file", "{\"content\":\"Name,SKU\\nA,1\"}");
    EXPECT_EQ(preview.body, "{\"headers\":[\"Name\",\"SKU\"],\"rows\":[[\"A\",\"1\"]],\"total_rows\":1,"
                            "\"suggested_entity\":\"products\",\"suggested_source\":null,\"suggested_mappings\":"
                            "[{\"source_index\":0,\"source_header\":\"Name\",\"target_field\":\"name\"},"
                            "{\"source_index\":1,\"source_header\":\"SKU\",\"target_field\":\"sku\"}]}");
}

TEST_F(ColumnImportCommands, ExecuteImportWritesTheRowsOrRefusesTheWholeFile) {
    // Both imports below share these mappings, so their different outcomes come from the rows
    // alone.
    const std::string mappings =
        "[{\"source_index\":0,\"source_header\":\"Name\",\"target_field\":\"name\"},"
        "{\"source_index\":1,\"source_header\":\"Price\",\"target_field\":\"unit_price\"}]";
    // The second Mug clashes with the one just written, so one row is imported and one skipped. It
    // is reported as row 3 because the header counts as row 1.
    auto done = call("execute_import", "{\"entityType\":\"products\",\"content\":\"Name,Price\\nMug,4\\nMug,5\\n\","
                                       "\"mappings\":" + mappings + "}");
    ASSERT_TRUE(done.ok) << done.body;
    EXPECT_EQ(done.body, "{\"entity_type\":\"products\",\"total_rows\":2,\"imported\":1,\"skipped\":1,\"errors\":"
                         "[{\"row\":3,\"message\":\"Validation error: Duplicate: product 'Mug' already exists\"}]}");
    auto refused = call("execute_import", "{\"entityType\":\"products\",\"content\":\"Name,Price\\nCup,4\\nLid,ten\\n\","
                                          "\"mappings\":" + mappings + "}");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.body,
              "Validation error: Line 3: the Sales price \"ten\" can't be read as a number. Nothing was imported.");
    // Finding Mug shows that the list does return products, which gives the absence of Cup its
    // meaning.
    auto cups = call("get_products", "{\"filter\":{}}");
    EXPECT_NE(cups.body.find("Mug"), std::string::npos) << cups.body;
    EXPECT_EQ(cups.body.find("Cup"), std::string::npos) << cups.body;
}

}  // namespace
}  // namespace qv::commands
