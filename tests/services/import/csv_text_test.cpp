// The CSV text reader: a table of texts and the header and data rows they
// read to (fields joined with | and each row tagged with its file line),
// then the preview limit, the mapped rows and the non-blank lines.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "services/import/csv_text.hpp"

namespace qv::imports {
namespace {

std::string csv_text_join(const CsvRow& row) {
    std::string out;
    for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i];
    return out;
}

// "[header] 2:a|b 3:c|d", or "no line" for a text without any line.
std::string csv_text_read_all(std::string_view text) {
    TextLines lines = split_text_lines(strip_byte_order_mark(text));
    const auto first = lines.next();
    if (!first) return "no line";
    const CsvRow header = split_csv_line(*first);
    std::string out = "[" + csv_text_join(header) + "]";
    DataRows rows = read_data_rows(lines, header);
    while (auto row = rows.next()) out += " " + std::to_string(row->line) + ":" + csv_text_join(row->fields);
    return out;
}

TEST(CsvTextReader, ReadsTheDialect) {
    struct Case {
        const char* what;
        std::string_view text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"quoted comma", "a,b,c\n1,\"x,y\",3\n", "[a|b|c] 2:1|x,y|3"},
        {"doubled quotes", "a\n\"say \"\"hi\"\"\"\n", "[a] 2:say \"hi\""},
        {"quoted piece then letters", "a,b\n\"ab\"cd,e\n", "[a|b] 2:abcd|e"},
        {"quote in mid-field opens quoting", "a,b\nab\"c,d\"e,f\n", "[a|b] 2:abc,de|f"},
        {"trimmed outside and inside quotes", "a,b\n  x  ,\"  y \"\n", "[a|b] 2:x|y"},
        {"empty line and two commas skipped", "a,b,c\n\n,,\n , ,\n1,2,3\n", "[a|b|c] 5:1|2|3"},
        {"unclosed quote runs to the end", "a,b\n1,\"x,y\n", "[a|b] 2:1|x,y"},
        // The second line's quote opens quoting again, so its comma stays inside.
        {"quoted line break is two rows", "a,b\n1,\"one\ntwo\",2\n", "[a|b] 2:1|one 3:two,2|"},
        {"quoted line break closed at the line end", "a,b\n1,\"one\ntwo\"\n", "[a|b] 2:1|one 3:two|"},
        {"CRLF reads as LF", "a,b\r\n1,2\r\n3,4\r\n", "[a|b] 2:1|2 3:3|4"},
        {"lone CR ends a line, in any mix", "a,b\nx\ry,z\r\r\n", "[a|b] 2:x| 3:y|z"},
        {"CR line ends, one LF after the last", "a,b\r1,2\r3,4\r\n", "[a|b] 2:1|2 3:3|4"},
        {"last line's CR without a feed is trimmed", "a\nb\r", "[a] 2:b"},
        {"byte-order mark once only", "\xEF\xBB\xBF\xEF\xBB\xBF" "id,n\n1,2", "[\xEF\xBB\xBFid|n] 2:1|2"},
        {"no-break space trimmed", "a\n\xC2\xA0x\xC2\xA0\n", "[a] 2:x"},
        {"wide row cut, short row padded", "a,b,c\n1,2,3,4,5\n6\n", "[a|b|c] 2:1|2|3 3:6||"},
        {"header only", "a,b\n", "[a|b]"},
        {"empty text", "", "no line"},
        {"only a line feed", "\n", "[]"},
        {"blank header line still the header", "\n1,2\n", "[] 2:1"},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_text_read_all(c.text), c.expected) << c.what;
}

TEST(CsvTextReader, SplitsLinesLazilyWithNumbers) {
    TextLines lines = split_text_lines("a\r\n\nb\rc\n");
    std::vector<std::string> seen;
    for (std::string_view line : lines) seen.push_back(std::to_string(lines.line_number()) + "=" + std::string(line));
    EXPECT_EQ(seen, (std::vector<std::string>{"1=a", "2=", "3=b", "4=c"}));
    EXPECT_EQ(split_csv_line("").size(), 1u);
    EXPECT_EQ(split_csv_line(",,").size(), 3u);
}

// One row reused line after line reads each line as a row of its own: wider
// and narrower lines, quoted and padded cells (a long cell's kept buffer must
// not show through a shorter one), Unicode spaces around a cell.
TEST(CsvTextReader, OneReusedRowReadsEachLineAsItsOwn) {
    const std::vector<std::string_view> lines = {
        "a long first cell that is kept,b,c,d,e",
        " x ,\"y, z\"",
        "",
        "\xC2\xA0padded\xE2\x80\x83, \" q \" ,,",
        "\"\"\"quoted\"\"\",\"unclosed",
        "one",
        ",,,,,,",
        "a long first cell that is kept,b,c,d,e",
    };
    CsvRow reused;
    for (const auto line : lines) {
        split_csv_line_into(line, reused);
        EXPECT_EQ(reused, split_csv_line(line)) << line;
    }
    EXPECT_EQ(csv_text_join(split_csv_line("\xC2\xA0padded\xE2\x80\x83, \" q \" ,,")), "padded|q||");
}

TEST(CsvTextReader, PreviewCountsSkippedLinesTowardsTheLimit) {
    std::string text = "a\n" + std::string(100, '\n') + "late\n";
    TextLines lines = split_text_lines(text);
    const CsvRow header = split_csv_line(*lines.next());
    EXPECT_FALSE(read_preview_rows(lines, header, 100).next().has_value());
    auto all = read_data_rows(lines, header).next();
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->line, 102u);
    EXPECT_EQ(all->fields, CsvRow{"late"});

    TextLines short_lines = split_text_lines("a\n1\n2\n3\n");
    const CsvRow h = split_csv_line(*short_lines.next());
    DataRows two = read_preview_rows(short_lines, h, 2);
    EXPECT_EQ(two.next()->fields, CsvRow{"1"});
    EXPECT_EQ(two.next()->fields, CsvRow{"2"});
    EXPECT_FALSE(two.next().has_value());
}

TEST(CsvTextReader, MappedRowsLaterMappingWinsWhenFilled) {
    const std::vector<models::ColumnMapping> mappings = {
        {0, "Name", "name"}, {1, "Company", "name"}, {2, "Email", "email"}, {9, "Gone", "phone"}};
    TextLines lines = split_text_lines("Name,Company,Email,Notes\nAnn,Acme,a@x.com,n\nBob,,,\n,,,only notes\n,Zed,,\n");
    const CsvRow header = split_csv_line(*lines.next());
    MappedRows rows = read_mapped_rows(lines, header, mappings);
    std::vector<std::string> seen;
    while (auto row = rows.next()) {
        std::string s = std::to_string(row->line) + ":";
        for (const auto& [k, v] : row->values) s += k + "=" + v + ";";
        seen.push_back(s);
    }
    // Line 4 holds a value only in an unmapped column: no mapped row.
    EXPECT_EQ(seen, (std::vector<std::string>{"2:email=a@x.com;name=Acme;", "3:name=Bob;", "5:name=Zed;"}));
}

TEST(CsvTextReader, NonBlankLinesTrimmedBothForms) {
    const std::string_view text = "  Suite 4 \r\n\n \t\nMain St\n";
    const auto slices = non_blank_lines(text);
    EXPECT_EQ(slices, (std::vector<std::string_view>{"Suite 4", "Main St"}));
    EXPECT_EQ(non_blank_line_copies(text), (std::vector<std::string>{"Suite 4", "Main St"}));
    // A slice points into the text itself.
    EXPECT_EQ(slices[0].data(), text.data() + 2);
    EXPECT_TRUE(non_blank_lines("\n\n").empty());
}

}  // namespace
}  // namespace qv::imports
