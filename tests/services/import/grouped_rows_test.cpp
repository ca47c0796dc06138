// Reading an order file into grouped documents: grouping order and keys,
// header matching, the kind filter, lines and totals, and the problems that
// stop a document, from small files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "services/import/grouped_fields.hpp"
#include "services/import/grouped_rows.hpp"

namespace qv::imports {
namespace {

// `sep` goes between the cells when a field draws on several columns; for a single column it has
// no effect.
models::FieldMapping grouped_rows_map(std::string field, std::vector<std::string> columns, std::string sep = " ") {
    return models::FieldMapping{std::move(field), std::move(columns), std::move(sep), false};
}

// Columns mapped here may be absent from a test's file. Several tests below rely on that: a file
// of just Order and Item is still read, because only a missing grouping column refuses it.
models::GroupedImportSpec grouped_rows_spec(std::string group_by = "Order") {
    models::GroupedImportSpec spec;
    spec.group_by = std::move(group_by);
    spec.header_fields = {grouped_rows_map("document_number", {"Order"}), grouped_rows_map("document_date", {"Date"}),
                          grouped_rows_map("customer_name", {"Customer"})};
    spec.line_fields = {grouped_rows_map("description", {"Item"}), grouped_rows_map("quantity", {"Qty"}),
                        grouped_rows_map("unit_price", {"Price"})};
    return spec;
}

models::GroupedParse grouped_rows_read(std::string_view text, const models::GroupedImportSpec& spec) {
    auto r = read_grouped_file(text, spec);
    // The message dereferences the refusal, which is sound because gtest evaluates the streamed
    // part only when the check fails, that is, when a refusal is present. It has to be an EXPECT,
    // since ASSERT can't be used in a function that returns a value.
    EXPECT_FALSE(r.refusal.has_value()) << *r.refusal;
    return r.parse;
}

TEST(GroupedRows, GroupsInOrderOfFirstRowWithExactKeys) {
    const auto p = grouped_rows_read(
        "Order,Date,Customer,Item,Qty,Price\n"
        "1002,3/7/24,Ann,Mug,1,5\n"
        "1001,3/7/24,Bob,Cup,2,3\n"
        "\n"
        "1002,3/8/24,Zed,Lid,1,1\n"
        "a17,3/7/24,Cy,Pot,1,1\n"
        "A17,3/7/24,Cy,Pot,1,1\n"
        ",3/7/24,Cy,Pot,1,1\n",
        grouped_rows_spec());
    ASSERT_EQ(p.documents.size(), 4u);
    // Documents keep the order of their first rows, not sorted order: 1002 comes before 1001, and
    // its later row joins the document already begun.
    EXPECT_EQ(p.documents[0].group_key, "1002");
    EXPECT_EQ(p.documents[0].lines.size(), 2u);
    EXPECT_EQ(p.documents[0].customer_name, "Ann");  // header fields from the first row only
    EXPECT_EQ(p.documents[0].document_date, "2024-03-07");
    EXPECT_EQ(p.documents[0].first_line, 2u);
    EXPECT_EQ(p.documents[1].group_key, "1001");
    EXPECT_EQ(p.documents[1].first_line, 3u);
    // Keys are compared exactly, so a17 and A17 stay two orders, although header names are matched
    // loosely.
    EXPECT_EQ(p.documents[2].group_key, "a17");
    EXPECT_EQ(p.documents[3].group_key, "A17");
    // Six rows: the blank line isn't counted, but the row with an empty order cell is, and it
    // appears again in the unkeyed count.
    EXPECT_EQ(p.total_rows, 6u);
    EXPECT_EQ(p.unkeyed_rows, 1u);
    EXPECT_EQ(p.skipped, 0u);
}

TEST(GroupedRows, HeaderNamesMatchNormalisedAndLaterColumnWins) {
    auto spec = grouped_rows_spec("order #");
    spec.header_fields = {grouped_rows_map("document_number", {"ORDER_ID"})};
    // "ORDER_ID" matches both "Order ID" and "order-id" once case and punctuation are set aside,
    // and the later of the two columns supplies the value. "Order #" is still told apart from them
    // as the grouping column.
    const auto p = grouped_rows_read("Order #,Order ID,order-id,Item,Qty\nX1,first,second,Mug,1\n", spec);
    ASSERT_EQ(p.documents.size(), 1u);
    EXPECT_EQ(p.documents[0].document_number, "second");

    // Loose matching doesn't stretch to different words: "Order no" isn't "order #". The refusal
    // quotes the name as the spec has it and the columns as the file has them.
    const auto missing = read_grouped_file("Order no,Item\n1,Mug\n", grouped_rows_spec("order #"));
    ASSERT_TRUE(missing.refusal.has_value());
    EXPECT_EQ(*missing.refusal, "The grouping column \"order #\" is not in this file. Columns found: Order no, Item");
    EXPECT_EQ(*read_grouped_file("", grouped_rows_spec()).refusal, "The file is empty");
    // A header only: no documents, zero counts.
    const auto header_only = grouped_rows_read("\xEF\xBB\xBFOrder,Item\n", grouped_rows_spec());
    // The text begins with a UTF-8 byte order mark. Left on the first cell it would stop "Order"
    // from matching, and the file would be refused instead of read as empty.
    EXPECT_TRUE(header_only.documents.empty());
    EXPECT_EQ(header_only.total_rows, 0u);
}

// The header row is the first line naming the grouping column, below any
// lines of account details; the lines above are counted, line numbers kept.
TEST(GroupedRows, HeaderBelowLinesOfDetails) {
    const std::pair<std::string, std::uint64_t> cases[] = {
        {"Order #,Item,Qty\nX1,Mug,1\n", 0},
        {"Shop export\nOrder #,Item,Qty\nX1,Mug,1\n", 1},
        {"Shop,Acme\nPeriod,2024-03\nOrders,1\nTotal,5\n\nOrder #,Item,Qty\nX1,Mug,1\n", 5},
    };
    for (const auto& [text, above] : cases) {
        const auto p = grouped_rows_read(text, grouped_rows_spec("order #"));
        ASSERT_EQ(p.documents.size(), 1u) << text;
        EXPECT_EQ(p.documents[0].group_key, "X1") << text;
        EXPECT_EQ(p.documents[0].first_line, above + 2) << text;
        EXPECT_EQ(p.lines_above_header, above) << text;
    }
}

TEST(GroupedRows, KindFilterSkipsOnlyWhenTheColumnExists) {
    auto spec = grouped_rows_spec();
    spec.kind_column = "Type";
    // The stray spaces are deliberate: the values must match the cells 11 and 13 after trimming.
    spec.kind_values = {" 11", "13 "};
    const std::string text =
        "Order,Type,Date,Customer,Item,Qty,Price\n1,11,1/1/24,A,x,1,1\n2,12,1/1/24,A,x,1,1\n"
        "3,,1/1/24,A,x,1,1\n4,13,1/1/24,A,x,1,1\n,12,1/1/24,A,x,1,1\n";
    auto p = grouped_rows_read(text, spec);
    // Orders 1 and 4 pass the filter.
    EXPECT_EQ(p.documents.size(), 2u);
    EXPECT_EQ(p.skipped, 3u);       // 12, blank, and the unkeyed 12 row
    EXPECT_EQ(p.unkeyed_rows, 0u);  // a filtered row counts only as skipped
    // An empty list of values switches the filter off, even though the column is in the file.
    // Types 12 and blank then pass, and the row without a key moves from the skipped count to the
    // unkeyed one.
    spec.kind_values.clear();
    p = grouped_rows_read(text, spec);
    EXPECT_EQ(p.documents.size(), 4u);
    EXPECT_EQ(p.unkeyed_rows, 1u);
    spec.kind_values = {"11"};
    spec.kind_column = "Kind";  // not in the file: no filter
    EXPECT_EQ(grouped_rows_read(text, spec).documents.size(), 4u);
}

// One-row documents: the cells after the order's own columns, and what the
// document becomes (its problems, or a line's figures).
TEST(GroupedRows, LinesTotalsAndProblems) {
    struct Case {
        const char* what;
        std::string rows;  // data lines; header Order,Date,Customer,Item,Qty,Price,Disc
        std::string expected;
    };
    // Worked figures: 3 × 19.99 = 59.97, less 15% is 50.9745, rounded to 50.97; 1234.50 less 10%
    // is 1111.05; -12 + 20 = 8; 12.50 + 1234.50 = 1247. A row with neither description nor
    // quantity is dropped even if it has a price, while either a description or an unreadable
    // quantity keeps it. A price that can't be read adds nothing to the total.
    const std::vector<Case> cases = {
        {"discounted total", "1,3/7/24,A,Mug,3,19.99,15", "lines 1 total 50.97 problems []"},
        {"spacer row dropped", "1,3/7/24,A,Mug,1,2,\n1,,,,0,9,", "lines 1 total 2 problems []"},
        {"no quantity with a description", "1,3/7/24,A,Mug,0,2,",
         "lines 1 total 0 problems [a line has no quantity]"},
        {"no date from the first row only", "1,,A,Mug,1,1,\n1,3/7/24,A,Cup,1,1,",
         "lines 2 total 2 problems [no date]"},
        {"no customer, no lines", "1,3/7/24,,,0,0,",
         "lines 0 total 0 problems [no customer name; no usable line items]"},
        {"unreadable price names its line", "1,3/7/24,A,Mug,1,abc,\n1,3/7/24,A,Cup,1,2,",
         "lines 2 total 2 problems [line 2: the unit price \"abc\" can't be read as a number]"},
        {"parenthesised price is negative", "1,3/7/24,A,Refund,1,(12.00),\n1,3/7/24,A,Mug,1,20,",
         "lines 2 total 8 problems []"},
        {"money text", "1,3/7/24,A,Mug,1,\"$1,234.50\",10%", "lines 1 total 1111.05 problems []"},
        {"decimal comma and thousands point", "1,3/7/24,A,Mug,1,\"12,50\",\n1,3/7/24,A,Cup,1,\"1.234,50\",",
         "lines 2 total 1247 problems []"},
        {"a price that reads two ways", "1,3/7/24,A,Mug,1,\"1,234\",",
         "lines 1 total 0 problems [line 2: the unit price \"1,234\" could be 1234 (a comma between thousands) or "
         "1.234 (a decimal comma), and no other amount in its column shows which mark the file uses; write it with "
         "its decimals (1,234.00 or 1.234,00)]"},
        {"unreadable quantity keeps the row", "1,3/7/24,A,,1-2,5,",
         "lines 1 total 0 problems [a line has no quantity; line 2: the quantity \"1-2\" can't be read as a "
         "number]"},
        {"day-first date", "1,13/1/2024,A,Mug,1,1,",
         "lines 1 total 1 problems [the date \"13/1/2024\" isn't a real day \xE2\x80\x94 write it as "
         "month/day/year or YYYY-MM-DD]"},
        {"day past the month's end", "1,2/30/2024,A,Mug,1,1,",
         "lines 1 total 1 problems [the date \"2024-02-30\" isn't a real day \xE2\x80\x94 write it as "
         "month/day/year or YYYY-MM-DD]"},
    };
    auto spec = grouped_rows_spec();
    // The discount is mapped for this test alone; a blank Disc cell takes nothing off.
    spec.line_fields.push_back(grouped_rows_map("discount_percent", {"Disc"}));
    for (const auto& c : cases) {
        const auto p = grouped_rows_read("Order,Date,Customer,Item,Qty,Price,Disc\n" + c.rows + "\n", spec);
        // A problem stays on its document and never removes it, so each case still yields exactly
        // one.
        ASSERT_EQ(p.documents.size(), 1u) << c.what;
        const auto& d = p.documents[0];
        std::string problems;
        // Problems are joined in the order they were found, so the expected texts also fix that
        // order: those of the whole document come before those that name a line.
        for (std::size_t i = 0; i < d.problems.size(); ++i) problems += (i ? "; " : "") + d.problems[i];
        std::ostringstream got;
        got << "lines " << d.lines.size() << " total " << d.total << " problems [" << problems << "]";
        EXPECT_EQ(got.str(), c.expected) << c.what;
    }
}

TEST(GroupedRows, DatesTermsAndFlags) {
    // Two-digit years up to 69 fall in the 2000s and from 70 in the 1900s. Text is cut at the
    // first space or at the T before a time, which is why "March 7, 2024" leaves "March". A month
    // of 13 comes back unchanged, while 2/30 is rearranged without checking the month's length;
    // the reader reports both later as not a real day.
    const std::vector<std::pair<std::string, std::string>> dates = {
        {"3/7/24", "2024-03-07"},         {"3/7/69", "2069-03-07"},     {"3/7/70", "1970-03-07"},
        {"12-31-99", "1999-12-31"},       {"12-31-2023", "2023-12-31"}, {"2024-03-07T14:05:00", "2024-03-07"},
        {"3/7/2024 9:15 AM", "2024-03-07"}, {"13/1/2024", "13/1/2024"},  {"2/30/2024", "2024-02-30"},
        {"March 7, 2024", "March"},       {"  ", ""},
    };
    for (const auto& [text, want] : dates) EXPECT_EQ(normalize_import_date(text), want) << text;

    EXPECT_EQ(read_payment_terms_days("Net 30"), 30);
    // With several numbers in the text the net days win, not the discount's percentage or its 10
    // days.
    EXPECT_EQ(read_payment_terms_days("2% 10 Net 30"), 30);
    EXPECT_EQ(read_payment_terms_days("30"), 30);
    EXPECT_EQ(read_payment_terms_days("Due on receipt"), std::nullopt);
    // 1234567890 would fit a 32-bit int, so it is turned down by a tighter limit than overflow.
    EXPECT_EQ(read_payment_terms_days("Net 1234567890"), std::nullopt);

    for (const char* yes : {"Yes", "TRUE", "X", "1"}) EXPECT_EQ(read_tax_exempt_flag(yes), true) << yes;
    for (const char* no : {"No", "0"}) EXPECT_EQ(read_tax_exempt_flag(no), false) << no;
    // Blank is a third answer, distinct from false: the file says nothing about the customer's tax
    // status.
    EXPECT_EQ(read_tax_exempt_flag(" "), std::nullopt);
}

TEST(GroupedRows, JoinedPlaceAttributesAndPartyNumber) {
    auto spec = grouped_rows_spec();
    // The kind decides which party a document needs: here a vendor, who may be given by number
    // alone.
    spec.kind = models::GroupedDocumentKind::PurchaseOrder;
    spec.header_fields.push_back(grouped_rows_map("billing_city", {"City", "Region"}, ", "));
    spec.header_fields.push_back(grouped_rows_map("party_number", {"Code"}));
    auto attrs = grouped_rows_map("attributes", {"Color", "Size"});
    // Each column becomes an attribute named after its heading, and a blank cell gives none, so
    // order 1 gets Color but no Size.
    attrs.as_attributes = true;
    spec.line_fields.push_back(attrs);
    const auto p = grouped_rows_read(
        "Order,Date,Code,City,Region,Item,Qty,Price,Color,Size\n"
        "1,1/2/24,V9,Austin,TX,Mug,1,1,Blue,\n"
        "2,1/2/24,,,TX,Mug,1,1,,\n",
        spec);
    ASSERT_EQ(p.documents.size(), 2u);
    EXPECT_EQ(p.documents[0].party.billing_city, "Austin, TX");
    EXPECT_TRUE(p.documents[0].problems.empty());  // a purchase order named by its code alone
    ASSERT_EQ(p.documents[0].lines[0].attributes.size(), 1u);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(p.documents[0].lines[0].attributes[0], (models::LineAttribute{"Color", "Blue"}));
    // An empty city brings no separator with it: "TX", not ", TX".
    EXPECT_EQ(p.documents[1].party.billing_city, "TX");
    EXPECT_EQ(p.documents[1].problems, std::vector<std::string>{"no vendor name"});
    // The preview form: every key, absent values as null.
    const std::string doc = json::write(p.documents[1]);
    // The search covers neighbouring keys in one string, so it fixes their order as well as the
    // nulls; reordering the written fields fails here. An empty attribute list is written as [],
    // not null, and a whole quantity as 1.0.
    EXPECT_NE(doc.find(R"("due_date":null,"expected_date":null,"ship_via":null)"), std::string::npos) << doc;
    EXPECT_NE(doc.find(R"("vendor_item_number":null,"attributes":[],"quantity":1.0)"), std::string::npos) << doc;
}

}  // namespace
}  // namespace qv::imports
