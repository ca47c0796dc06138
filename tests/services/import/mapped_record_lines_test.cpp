// The record-kind file's lines split once: a table of texts and mappings
// and what each kept line reads to, then random files whose kept lines must
// read exactly as each line split and mapped on its own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "services/import/mapped_record_lines.hpp"

namespace qv::imports {
namespace {

using Mappings = std::vector<models::ColumnMapping>;

// "2:a=x,b=y 3:blank", the map's fields in order.
std::string record_lines_read(std::string_view text, std::size_t width, const Mappings& mappings) {
    const MappedRecordLines lines(split_text_lines(text), width, mappings);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += (i ? " " : "") + std::to_string(lines.line_number(i)) + ":";
        if (lines.blank(i)) {
            out += "blank";
            continue;
        }
        bool first = true;
        for (const auto& [field, value] : lines.values(i)) {
            out += (first ? "" : ",") + field + "=" + value;
            first = false;
        }
    }
    return out;
}

// Each line split and mapped on its own, the way every pass read it before.
MappedValues record_lines_one_line(std::string_view line, std::size_t width, const Mappings& mappings) {
    const CsvRow row = fit_row_to_width(split_csv_line(line), width);
    MappedValues out;
    for (const auto& m : mappings) {
        if (m.source_index >= width) continue;
        const std::string& field = row[static_cast<std::size_t>(m.source_index)];
        if (!field.empty()) out.insert_or_assign(m.target_field, field);
    }
    return out;
}

TEST(MappedRecordLines, KeepsEachLinesMappedCells) {
    const Mappings two{{0, "A", "name"}, {1, "B", "sku"}};
    struct Case {
        const char* what;
        std::string_view text;
        std::size_t width;
        Mappings mappings;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"plain rows", "Ann,1\nBo,2\n", 2, two, "1:name=Ann,sku=1 2:name=Bo,sku=2"},
        {"quoted comma and trimmed", " \"x, y\" , 7 \n", 2, two, "1:name=x, y,sku=7"},
        {"blank lines counted and kept", "\n,\n , \nCy,3\n", 2, two, "1:blank 2:blank 3:blank 4:name=Cy,sku=3"},
        {"an empty cell gives nothing", "Di,\n,4\n", 2, two, "1:name=Di 2:sku=4"},
        {"an unmapped column alone is no blank line", "Ed,5,x\n,,y\n", 3, two, "1:name=Ed,sku=5 2:"},
        {"past the width gives nothing", "Fa,6,z\n", 2, {{0, "A", "name"}, {2, "C", "sku"}}, "1:name=Fa"},
        {"a later mapping of the same field wins when given", "a,b\na,\n", 2,
         {{0, "A", "name"}, {1, "B", "name"}}, "1:name=b 2:name=a"},
        {"one column, two fields", "Gi\n", 1, {{0, "A", "name"}, {0, "A", "description"}},
         "1:description=Gi,name=Gi"},
        {"no mappings", "Ho,8\n", 2, {}, "1:"},
        {"no lines", "", 2, two, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(record_lines_read(c.text, c.width, c.mappings), c.expected) << c.what;
}

TEST(MappedRecordLines, OnlyGivesTheAskedFields) {
    const MappedRecordLines lines(split_text_lines("Ann,$1.50,2\n"), 3,
                                  {{0, "A", "name"}, {1, "B", "unit_price"}, {2, "C", "cost_price"}});
    const std::string_view money[] = {"unit_price", "cost_price"};
    const MappedValues only = lines.values(0, money);
    EXPECT_EQ(only, (MappedValues{{"cost_price", "2"}, {"unit_price", "$1.50"}}));
    EXPECT_EQ(lines.values(0).size(), 3u);
}

// Random files of quoted, empty and blank cells, short and wide rows, with
// random mappings (repeated fields, indexes past the width).
TEST(MappedRecordLines, RandomFilesReadAsEachLineOnItsOwn) {
    std::mt19937 rng(169);
    const std::vector<std::string> cells = {"", "a", " b ", "\"c, d\"", "\"\"\"e\"\"\"", "f g", "  ", "\"\""};
    const std::vector<std::string> fields = {"name", "sku", "email", "unit_price"};
    for (int file = 0; file < 200; ++file) {
        const std::size_t width = 1 + rng() % 5;
        Mappings mappings;
        for (std::size_t k = 0, n = rng() % 6; k < n; ++k)
            mappings.push_back({rng() % (width + 2), "", fields[rng() % fields.size()]});
        std::string text;
        std::vector<std::string> lines;
        for (int l = 0, n = static_cast<int>(rng() % 12); l < n; ++l) {
            std::string line;
            for (std::size_t f = 0, m = rng() % (width + 3); f < m; ++f) line += (f ? "," : "") + cells[rng() % cells.size()];
            lines.push_back(line);
            text += line + "\n";
        }
        SCOPED_TRACE(text);
        const MappedRecordLines kept(split_text_lines(text), width, mappings);
        ASSERT_EQ(kept.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const CsvRow row = fit_row_to_width(split_csv_line(lines[i]), width);
            bool blank = true;
            for (const auto& f : row) {
                if (!f.empty()) blank = false;
            }
            EXPECT_EQ(kept.line_number(i), i + 1);
            EXPECT_EQ(kept.blank(i), blank);
            const MappedValues alone = record_lines_one_line(lines[i], width, mappings);
            if (!blank) {
                EXPECT_EQ(kept.values(i), alone);
            }
            // Each field's cell, and whether the line maps to anything, as
            // the line's own map says (a blank line maps to nothing).
            EXPECT_EQ(kept.maps_nothing(i), blank || alone.empty());
            for (const auto& field : fields) {
                const auto found = alone.find(field);
                const std::string expected = blank || found == alone.end() ? std::string() : std::string(found->second);
                EXPECT_EQ(kept.cell(i, kept.slot(field)), expected) << field;
            }
        }
    }
}

}  // namespace
}  // namespace qv::imports
