// The column import's preview of a list file: reading the text (mark, line
// ends, blank lines, the 100-line preview) and suggesting a mapping (template
// match with its tie rule, the synonyms and the entity guess).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/import/import_preview.hpp"

namespace qv::imports {
namespace {

// Small texts built in memory go through preview_import_text, and the tests compare its headers,
// rows, counts and suggestions. Suggestions are flattened into one string so that a single
// comparison covers column index, header, target field and order. Each entry ends with a space, as
// in "0:Name=name 2:SKU=sku ", and no suggestions give an empty string.
std::string mapping_text(const models::ImportPreview& p) {
    std::string out;
    for (const auto& m : p.suggested_mappings)
        out += std::to_string(m.source_index) + ":" + m.source_header + "=" + m.target_field + " ";
    return out;
}

TEST(ColumnImportPreview, ReadsHeadersRowsAndCountsEveryLine) {
    // A text holding nothing but the byte order mark counts as empty too.
    for (const char* empty : {"", "\xEF\xBB\xBF"}) {
        auto r = preview_import_text(empty);
        ASSERT_FALSE(r);
        EXPECT_EQ(format_app_error(r.error()), "Validation error: File is empty");
    }
    // If the mark were left on, the first header would not equal "Name". SKU keeps index 2, so the
    // unnamed column still counts in the source index.
    auto one = preview_import_text("\xEF\xBB\xBFName,,SKU\n");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->headers, (std::vector<std::string>{"Name", "", "SKU"}));
    EXPECT_TRUE(one->rows.empty());
    EXPECT_EQ(one->total_rows, 0u);
    EXPECT_EQ(mapping_text(*one), "0:Name=name 2:SKU=sku ") << "the empty header gets no suggestion";

    // The three lines after the header are an empty one, one with only blanks and a comma, and
    // "A,B". All three count in total_rows, but only the last becomes a row, padded with "" to the
    // width of the header.
    auto blanks = preview_import_text("X,Y,Z\n\n ,  \nA,B");
    ASSERT_TRUE(blanks);
    EXPECT_EQ(blanks->total_rows, 3u);
    ASSERT_EQ(blanks->rows.size(), 1u);
    EXPECT_EQ(blanks->rows[0], (std::vector<std::string>{"A", "B", ""}));

    // Of 150 data lines the preview keeps the first 100, so index 99 is "Item 99". The quoted
    // "1,5" stays one field, and "extra" is dropped because the header has two columns.
    std::string lf = "Name,Price\n", crlf = "Name,Price\r\n";
    for (int i = 0; i < 150; ++i) {
        lf += "Item " + std::to_string(i) + ",\"1,5\",extra\n";
        crlf += "Item " + std::to_string(i) + ",\"1,5\",extra\r\n";
    }
    auto a = preview_import_text(lf), b = preview_import_text(crlf);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->total_rows, 150u);
    EXPECT_EQ(a->rows.size(), 100u);
    EXPECT_EQ(a->rows[99], (std::vector<std::string>{"Item 99", "1,5"}));
    EXPECT_EQ(a->headers, b->headers);
    EXPECT_EQ(a->rows, b->rows);

    // One byte past the limit is enough to be refused.
    auto big = preview_import_text(std::string(kMaxImportTextBytes + 1, 'a'));
    ASSERT_FALSE(big);
    EXPECT_EQ(format_app_error(big.error()), "Validation error: The file is larger than 50 MB");
}

// An entity or source of nullopt means that no suggestion is expected, and mappings is written in
// the format of mapping_text.
struct ImportSuggestionCase {
    const char* header;
    std::optional<std::string> entity;
    std::optional<std::string> source;
    const char* mappings;
};

TEST(ColumnImportPreview, SuggestsFromTemplatesThenSynonyms) {
    // A target field is given out once: in "Memo,Description" Memo takes description and
    // Description gets nothing, while in the other order Memo falls to notes. Suggestions need not
    // follow column order, as " CUSTOMER " shows by coming before Email, with its blanks trimmed.
    const std::vector<ImportSuggestionCase> cases = {
        {"Customer,First Name,Last Name,Email,Phone,Billing City", "customers", "QuickBooks",
         "0:Customer=company_name 1:First Name=first_name 2:Last Name=last_name 3:Email=email 4:Phone=phone "
         "5:Billing City=billing_city "},
        {"Email, CUSTOMER ", "customers", "QuickBooks", "1:CUSTOMER=company_name 0:Email=email "},
        {"Name,SKU,Price", "products", std::nullopt, "0:Name=name 1:SKU=sku 2:Price=unit_price "},
        {"Description,Memo", std::nullopt, std::nullopt, "0:Description=description 1:Memo=notes "},
        {"Memo,Description", std::nullopt, std::nullopt, "0:Memo=description "},
        {"Acct No,Account Type", "chart_of_accounts", std::nullopt,
         "0:Acct No=account_number 1:Account Type=account_type "},
        {"Acct No,Account Type,Company", "vendors", std::nullopt,
         "0:Acct No=account_number 1:Account Type=account_type 2:Company=company_name "},
        {"Account Name,Account Type", "chart_of_accounts", "Wave",
         "0:Account Name=name 1:Account Type=account_type "},
        // Item Name and Description: qb_products counts 1, fb_products and
        // zoho_products 2 each: the earlier template wins the tie.
        {"Item Name,Description", "services", "FreshBooks", "0:Item Name=name 1:Description=description "},
        {"First,Email", "customers", std::nullopt, "0:First=first_name 1:Email=email "},
        {"Widget,Gadget", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // The header line alone is the whole text, so suggestions have to come without any data
        // rows.
        auto p = preview_import_text(c.header);
        ASSERT_TRUE(p) << c.header;
        EXPECT_EQ(p->suggested_entity, c.entity) << c.header;
        EXPECT_EQ(p->suggested_source, c.source) << c.header;
        EXPECT_EQ(mapping_text(*p), c.mappings) << c.header;
    }
}

}  // namespace
}  // namespace qv::imports
