/*
 * These tests follow a spreadsheet export from cell text to finished file. Cell texts are first
 * sorted into numbers and plain text, then written as content XML, then packed into a ZIP archive
 * with its companion documents, and lastly written to disk. The package is checked at two levels:
 * byte by byte against the ZIP layout, and by reading it back through the program's own archive
 * and workbook readers. Plain text files and failed writes are covered as well.
 */
#include "services/company_files/ods.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"
#include "util/workbook.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;

// No value means that the text must stay text.
struct OdsNumberCase {
    const char* text;
    std::optional<double> value;
};

TEST(OdsNumbers, FiguresBecomeNumbersAndEverythingElseStaysText) {
    // Brackets or a minus sign make a figure negative, two minus signs cancel out, and commas are
    // dropped wherever they stand, so 1,2,3 gives 123. A percent sign is dropped without dividing:
    // 50% gives 50. A sign at the end or inside, an exponent, an unclosed bracket or a symbol with
    // no digits leaves the text alone.
    const OdsNumberCase cases[] = {
        {"(1,234.50)", -1234.5}, {"$ -20", -20}, {"\u22125", -5}, {"--5", 5}, {"+7", 7}, {"007", 7},
        {"50%", 50}, {"1,2,3", 123}, {"5.", 5}, {".5", 0.5}, {"$1,234.00", 1234}, {"-75.50", -75.5},
        {"1\u00a0000", 1000}, {"12-3", {}}, {"5+", {}}, {"1e5", {}}, {"1.2.3", {}}, {"N/A", {}}, {"$", {}},
        {"(5", {}}, {"-", {}}, {"\u2014", {}}, {"1\t2", {}}, {"()", {}}, {"\u20ac5", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ods_number(c.text), c.value) << c.text;
    // Whole numbers get no decimal point, and large ones are written out in full instead of with
    // an exponent.
    EXPECT_EQ(plain_shortest_decimal(1234.0), "1234");
    EXPECT_EQ(plain_shortest_decimal(-75.5), "-75.5");
    EXPECT_EQ(plain_shortest_decimal(0.1), "0.1");
    EXPECT_EQ(plain_shortest_decimal(1e21), "1000000000000000000000");
}

TEST(OdsContent, RowsCellsStylesAndEscaping) {
    // With no rows the table still declares one column, so the count never drops to zero.
    EXPECT_NE(ods_content_xml("Report", {}).find(
                  "<table:table table:name=\"Report\"><table:table-column table:number-columns-repeated=\"1\"/>"
                  "</table:table>"),
              std::string::npos);
    // Between them the rows cover a bold row with a blank cell, a row with no cells, and one with
    // markup characters, a control character and leading zeros.
    const std::vector<models::OdsRow> rows = {
        {{"Name", "  ", "(1,234.50)"}, true},
        {{}, false},
        {{"A&B <c> \"d\" 'e'", "x\x01y\tz", "007"}, false},
    };
    const std::string xml = ods_content_xml("R&D's", rows);
    EXPECT_NE(xml.find("table:name=\"R&amp;D&apos;s\""), std::string::npos);
    // The column count is that of the widest row, here 3.
    EXPECT_NE(xml.find("table:number-columns-repeated=\"3\""), std::string::npos);
    // A cell of spaces becomes an empty cell without style, even in a bold row, and a row without
    // cells still gets one. A number carries its value in an attribute and keeps the original text
    // for display: -1234.5 beside (1,234.50).
    EXPECT_NE(xml.find("<table:table-row><table:table-cell office:value-type=\"string\" table:style-name=\"bold\">"
                       "<text:p>Name</text:p></table:table-cell><table:table-cell/>"
                       "<table:table-cell office:value-type=\"float\" office:value=\"-1234.5\" "
                       "table:style-name=\"bold\"><text:p>(1,234.50)</text:p></table:table-cell></table:table-row>"
                       "<table:table-row><table:table-cell/></table:table-row>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<text:p>A&amp;B &lt;c&gt; &quot;d&quot; &apos;e&apos;</text:p>"), std::string::npos);
    // The control character 01 is not allowed in XML 1.0 and is dropped, while the tab is allowed
    // and kept.
    EXPECT_NE(xml.find("<text:p>xy\tz</text:p>"), std::string::npos);
    EXPECT_NE(xml.find("office:value=\"7\"><text:p>007</text:p>"), std::string::npos);
    EXPECT_EQ(xml.find('\n'), std::string::npos);
}

// ZIP fields are stored low byte first: the bytes 21 00 read as 0x0021. The casts keep bytes from
// 0x80 up from turning negative, and both bytes must lie inside the text.
std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

TEST(OdsPackage, WrittenFileIsAPlainArchiveThatReadsBack) {
    test::TempDir dir;
    const fs::path path = dir / "register.ods";
    const std::vector<models::OdsRow> rows = {{{"Date", "Amount"}, true}, {{"2026-01-05", "$1,250.00"}, false}};
    test::CompanyDb company;
    lib::AppState state;
    state.database = company.shared();
    // The second row leaves out bold and brings an unknown key. Neither may make the command fail:
    // the missing flag counts as not bold, and the extra key is ignored.
    const std::string args = R"({"path":")" + path.string() +
                             R"(","sheetName":"Register","rows":[{"cells":["Date","Amount"],"bold":true},)"
                             R"({"cells":["2026-01-05","$1,250.00"],"extra":1}]})";
    auto reply = test::dispatch_and_wait(state, "write_ods_file", args);
    ASSERT_TRUE(reply.ok) << reply.body;
    EXPECT_EQ(reply.body, "null");

    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto built = build_ods_package("Register", rows);
    ASSERT_TRUE(built);
    // The written file is compared with a package built directly from the same rows, by size only;
    // the contents are examined below.
    ASSERT_EQ(bytes.size(), built->size());
    // Local headers in order: name, method, date and time, no extra field.
    const char* names[] = {"mimetype", "META-INF/manifest.xml", "content.xml", "styles.xml", "meta.xml"};
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(bytes.compare(at, 4, "PK\x03\x04"), 0) << names[i];
        // The first entry must be stored uncompressed (method 0) so that its text can be read
        // straight from the file; the others are deflated (method 8).
        EXPECT_EQ(le16(bytes, at + 8), i == 0 ? 0 : 8) << names[i];
        EXPECT_EQ(le16(bytes, at + 10), 0) << names[i];
        // Time and date are constants, so the clock leaves no trace in these headers. In the ZIP
        // date format, 0x0021 is month 1 and day 1 of the base year 1980.
        EXPECT_EQ(le16(bytes, at + 12), 0x0021) << names[i];
        const std::size_t name_len = le16(bytes, at + 26);
        EXPECT_EQ(le16(bytes, at + 28), 0) << names[i];
        EXPECT_EQ(bytes.substr(at + 30, name_len), names[i]);
        std::uint32_t csize = 0;
        std::memcpy(&csize, bytes.data() + at + 18, 4);
        if (i == 0) {
            EXPECT_EQ(bytes.substr(at + 30 + name_len, csize), "application/vnd.oasis.opendocument.spreadsheet");
        }
        // A local header has 30 fixed bytes, then the name and the data. The first entry has 8
        // bytes of name and 46 of data, so the second header is at 84. This step relies on there
        // being no extra field.
        at += 30 + name_len + csize;
    }
    // After five entries the position must be exactly at the central directory, so nothing lies
    // between or after them.
    EXPECT_EQ(bytes.compare(at, 4, "PK\x01\x02"), 0);
    EXPECT_EQ(bytes.find("PK\x06\x06"), std::string::npos);  // no ZIP64 record
    EXPECT_EQ(le16(bytes, bytes.size() - 2), 0);              // no comment

    // The view doesn't own the bytes, so they must outlive both readers below.
    std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    util::workbook_detail::ZipArchive zip(view);
    ASSERT_TRUE(zip.open());
    for (const char* doc : {"META-INF/manifest.xml", "content.xml", "styles.xml", "meta.xml"}) {
        auto text = zip.read(doc);
        ASSERT_TRUE(text) << doc;
        EXPECT_TRUE(text->starts_with(R"(<?xml version="1.0" encoding="UTF-8"?>)")) << doc;
        pugi::xml_document parsed;
        // Parsing shows that each document is well-formed, which the text comparisons alone would
        // not.
        EXPECT_TRUE(parsed.load_string(text->c_str())) << doc;
    }
    EXPECT_NE(zip.read("meta.xml")->find("<meta:generator>Quorvane 2.2.3</meta:generator>"), std::string::npos);
    auto sheet = util::read_first_sheet(view, 100);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rows, 2u);
    // The cell was sent as $1,250.00 and comes back as a number, so the value attribute was
    // written and can be read.
    EXPECT_EQ(sheet->at(1, 1).number, 1250.0);
    EXPECT_EQ(sheet->at(0, 0).text, "Date");
}

TEST(OdsPackage, TextFilesAndWriteFailures) {
    test::TempDir dir;
    // Empty content is no error: the file is still created, with a length of zero.
    EXPECT_TRUE(write_text_file((dir / "empty.txt").string(), ""));
    EXPECT_EQ(fs::file_size(dir / "empty.txt"), 0u);
    ASSERT_TRUE(write_text_file((dir / "crlf.csv").string(), "a,b\r\n1,2\r\n"));
    // Reading in binary mode shows the line endings as they are on disk. They must be just those
    // passed in, neither doubled nor converted.
    std::ifstream in(dir / "crlf.csv", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "a,b\r\n1,2\r\n");
    auto missing = write_text_file((dir / "no-such-folder" / "x.txt").string(), "x");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("Failed to write file: No such file or directory")) << missing.error();
    auto ods = write_ods_file((dir / "no-such-folder" / "x.ods").string(), "Report", {});
    ASSERT_FALSE(ods);
    EXPECT_TRUE(ods.error().starts_with("Failed to write file: ")) << ods.error();
    // Neither writer may create the missing folder on its way to failing.
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

}  // namespace
}  // namespace qv::company_files
