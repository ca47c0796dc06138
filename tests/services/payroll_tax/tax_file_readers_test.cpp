/*
 * Feeds CSV text, workbooks, PDFs and base64 text to the tax file readers and checks what comes
 * back. The CSV, workbook and PDF readers hand back the same ParsedTaxTableFile, and input they
 * cannot use shows up in its errors or warnings, so the tests compare those lists as well as the
 * rates and rows. Input is built in memory by fixtures, string literals or fixed arithmetic, so no
 * sample files are needed. The tests share no state and do not depend on their order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <string>

#include "json/json.hpp"
#include "models/payroll_tax/tax_table_file.hpp"
#include "services/payroll_tax/state_tax_import.hpp"
#include "services/payroll_tax/tax_file_readers.hpp"
#include "support/tax_file_fixtures.hpp"
#include "support/time_bound.hpp"
#include "util/base64.hpp"
#include "util/workbook.hpp"

namespace pt = qv::payroll_tax;
using qv::models::ParsedTaxTableFile;
using qv::models::StateTaxType;

namespace {

// The state goes in as "ky" and the expected JSON starts with "KY", so the cases also pin that the
// reader upper-cases the code.
std::string csv_json(const std::string& text) { return qv::json::write(pt::read_tax_table_csv(text, "ky", 2026)); }

TEST(TaxFileReaders, CsvShapes) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // the reply's JSON from "tax_type" on
    };
    // An empty text is an error with no type, while a lone newline already counts as content and
    // is tried as a flat rate. A bare rate of 4 becomes 0.04, but a bare 1 stays 1.0, and a
    // deduction is not scaled. An empty upper limit becomes null, and a row of commas adds no row.
    // A bracket header without usable rows gives a warning, not an error.
    const Case cases[] = {
        {"empty", "", "\"tax_type\":null,\"flat_rate\":null,\"standard_deduction\":null,\"rows\":[],\"errors\":[\"Empty file\"],\"warnings\":[]}"},
        {"blank line", "\n", "\"tax_type\":\"flat_rate\",\"flat_rate\":null,\"standard_deduction\":null,\"rows\":[],\"errors\":[\"Could not detect flat rate from CSV\"],\"warnings\":[]}"},
        {"state,rate", "State,Rate\nKY,3.5%", "\"tax_type\":\"flat_rate\",\"flat_rate\":0.035,\"standard_deduction\":null,\"rows\":[],\"errors\":[],\"warnings\":[]}"},
        {"over header", "Filing Status,Over,But not over,Base,Rate\r\nSingle,0,10000,0,2%\r\nSingle,10000,,200,4%\r\n",
         "\"tax_type\":\"bracketed\",\"flat_rate\":null,\"standard_deduction\":null,\"rows\":[{\"filing_status\":\"Single\","
         "\"min_income\":0.0,\"max_income\":10000.0,\"base_tax\":0.0,\"rate\":0.02,\"plus_rate_on_excess\":null},"
         "{\"filing_status\":\"Single\",\"min_income\":10000.0,\"max_income\":null,\"base_tax\":200.0,\"rate\":0.04,"
         "\"plus_rate_on_excess\":null}],\"errors\":[],\"warnings\":[]}"},
        {"income,tax", "Income,Tax\n0,10000,0,0.02", "\"tax_type\":\"bracketed\",\"flat_rate\":null,\"standard_deduction\":null,\"rows\":[],\"errors\":[],\"warnings\":[\"No bracket rows found in CSV\"]}"},
        {"type/value", "type,value\nstandard_deduction,3360\nflat_rate,0.04", "\"tax_type\":\"flat_rate\",\"flat_rate\":0.04,\"standard_deduction\":3360.0,\"rows\":[],\"errors\":[],\"warnings\":[]}"},
        {"figure 4 and 1", "type,value\nrate,4\ndeduction,1", "\"tax_type\":\"flat_rate\",\"flat_rate\":0.04,\"standard_deduction\":1.0,\"rows\":[],\"errors\":[],\"warnings\":[]}"},
        {"bracket rate 1", "status,min over,rate\nsingle,0,1\n,,,", "\"tax_type\":\"bracketed\",\"flat_rate\":null,\"standard_deduction\":null,\"rows\":[{\"filing_status\":\"single\",\"min_income\":0.0,\"max_income\":null,\"base_tax\":null,\"rate\":1.0,\"plus_rate_on_excess\":null}],\"errors\":[],\"warnings\":[]}"},
    };
    for (const Case& c : cases) {
        const std::string got = csv_json(c.text);
        // The whole reply is compared as one string, so key order, nulls and the 0.0 form of
        // numbers are part of what is pinned.
        EXPECT_EQ(got, "{\"state_code\":\"KY\",\"tax_year\":2026," + c.expected) << c.name;
    }
}

// More than one point, or a minus between digits, gives no number instead of the part read so far.
// For rates the percent sign decides the scale: "4.5%" is divided by 100 to 0.045, while "0.045"
// is already a fraction and stays.
TEST(TaxFileReaders, NumberReaders) {
    EXPECT_EQ(pt::parse_loose_number("$10,000"), 10000.0);
    EXPECT_FALSE(pt::parse_loose_number("-"));
    EXPECT_FALSE(pt::parse_loose_number("1-2"));
    EXPECT_FALSE(pt::parse_loose_number("1.2.3"));
    EXPECT_EQ(pt::parse_rate_value("4.5%"), 0.045);
    EXPECT_EQ(pt::parse_rate_value("0.045"), 0.045);
    EXPECT_EQ(pt::parse_rate_value("1"), 1.0);
    EXPECT_EQ(pt::parse_rate_value("-2"), 0.02);
}

TEST(TaxFileReaders, LenientBase64) {
    const std::vector<std::uint8_t> bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'};
    const std::string b64 = qv::util::base64_encode(bytes);
    // 13 bytes encode to 20 characters ending in two padding signs. The line break after the
    // eighth character and the blanks around the text must be skipped for the bytes to match.
    auto split = pt::decode_base64_text("  " + b64.substr(0, 8) + "\r\n" + b64.substr(8) + "\r\n");
    ASSERT_TRUE(split.ok);
    EXPECT_EQ(split.bytes, bytes);
    // A space inside the text is refused although a line break there is not. So are padding before
    // the end and the "-" and "_" of the URL-safe alphabet.
    for (std::string bad : {b64.substr(0, 4) + " " + b64.substr(4), b64.substr(0, 4) + "=" + b64.substr(4), std::string("ab-_")}) {
        auto d = pt::decode_base64_text(bad);
        EXPECT_FALSE(d.ok) << bad;
        EXPECT_EQ(d.error, "Invalid base64 character");
    }
}

TEST(TaxFileReaders, EveryTemplateReadsBackAsItsOwnType) {
    struct Case {
        StateTaxType type;
        std::size_t length;
    };
    // The exact lengths make a changed template fail here, so an intended edit to a template needs
    // its number updated too.
    for (const Case c : {Case{StateTaxType::NoTax, 53}, Case{StateTaxType::FlatRate, 107},
                         Case{StateTaxType::Bracketed, 304}, Case{StateTaxType::FederalPercentage, 122}}) {
        const std::string_view text = pt::tax_table_template_text(c.type);
        EXPECT_EQ(text.size(), c.length);
        const ParsedTaxTableFile f = pt::read_tax_table_csv(text, "TX", 2026);
        // The type is dereferenced on the next line, so a missing one has to end the test here.
        ASSERT_TRUE(f.tax_type) << text;
        EXPECT_EQ(*f.tax_type, c.type) << text;
        EXPECT_TRUE(f.errors.empty()) << text;
    }
    // An empty state and year 0 show that finding the rate, the deduction and the rows does not
    // depend on either.
    const ParsedTaxTableFile flat = pt::read_tax_table_csv(pt::tax_table_template_text(StateTaxType::FlatRate), "", 0);
    EXPECT_EQ(flat.flat_rate, 0.04);
    EXPECT_EQ(flat.standard_deduction, 3360.0);
    EXPECT_EQ(pt::read_tax_table_csv(pt::tax_table_template_text(StateTaxType::Bracketed), "", 0).rows.size(), 6u);
    // The percentage of federal tax travels in flat_rate too, so only tax_type tells the two kinds
    // apart.
    EXPECT_EQ(pt::read_tax_table_csv(pt::tax_table_template_text(StateTaxType::FederalPercentage), "", 0).flat_rate, 0.2);
}

TEST(TaxFileReaders, Workbooks) {
    // Cells written with a leading "=" come back as plain numbers: "=10000" is read as 10000.0.
    const std::vector<std::vector<std::string>> bracket_rows{
        {"filing_status", "min_income", "max_income", "base_tax", "rate"},
        {"single", "=0", "=10000", "=0", "=0.02"},
        {"single", "=10000", "", "=200", "=0.04"},
        {"married_filing_jointly", "=0", "", "=0", "=0.02"}};
    // The reader is not told the format, so it has to find out from the bytes, and both formats
    // must give the same rows.
    for (const auto& bytes : {qv::test::make_xlsx(bracket_rows), qv::test::make_ods(bracket_rows)}) {
        const ParsedTaxTableFile f = pt::read_tax_table_workbook(bytes, "ca", 2026);
        ASSERT_EQ(f.tax_type, StateTaxType::Bracketed);
        ASSERT_EQ(f.rows.size(), 3u);
        EXPECT_EQ(f.rows[1].min_income, 10000.0);
        // An empty upper limit means the bracket is open at the top, which is no value rather than
        // zero.
        EXPECT_FALSE(f.rows[1].max_income);
        EXPECT_EQ(f.rows[2].filing_status, "married_filing_jointly");
    }
    // The last row has a figure but no label. Its 2 must not replace the rate or the deduction
    // found above it.
    const ParsedTaxTableFile xls = pt::read_tax_table_workbook(
        qv::test::make_xls({{"flat rate", "x"}, {"rate", "=0.035"}, {"deduction", "=3360"}, {"", "=2"}}), "ky", 2026);
    EXPECT_EQ(xls.tax_type, StateTaxType::FlatRate);
    EXPECT_EQ(xls.flat_rate, 0.035);
    EXPECT_EQ(xls.standard_deduction, 3360.0);
    // Three rows are read as flat whatever the header.
    const ParsedTaxTableFile three =
        pt::read_tax_table_workbook(qv::test::make_xlsx({{"bracket", "x"}, {"rate", "=0.05"}, {"deduction", "=3000"}}),
                                    "ca", 2026);
    EXPECT_EQ(three.tax_type, StateTaxType::FlatRate);
    EXPECT_EQ(three.flat_rate, 0.05);
    EXPECT_EQ(three.standard_deduction, 3000.0);

    std::vector<std::uint8_t> noise(4096);
    // The bytes follow from the index alone, so a failure can be repeated: index 0 gives 0 and
    // index 1 gives 187.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    EXPECT_EQ(pt::read_tax_table_workbook(noise, "ca", 2026).errors,
              std::vector<std::string>{"Could not open file as Excel (xlsx, xls) or ODS format"});
    // A workbook that opens but holds no rows has its own message, apart from the one for bytes
    // that cannot be opened.
    EXPECT_EQ(pt::read_tax_table_workbook(qv::test::make_xlsx({}), "ca", 2026).errors,
              std::vector<std::string>{"Empty worksheet"});
    EXPECT_EQ(pt::read_tax_table_workbook(qv::test::make_ods({}), "ca", 2026).errors,
              std::vector<std::string>{"Empty worksheet"});
}

TEST(TaxFileReaders, ZipBombFailsToOpen) {
    // One entry unpacks to 1,024 bytes more than the limit. The replace swaps five characters for
    // five, so the size stays as set.
    std::string huge(qv::util::kMaxWorkbookEntryBytes + 1024, ' ');
    huge.replace(0, 5, "<?xml");
    const auto bytes = qv::test::make_zip({{"mimetype", "x"}, {"content.xml", huge}});
    // The archive itself stays under 1 MiB because spaces pack well, so the size of the upload
    // alone would not give the entry away.
    EXPECT_LT(bytes.size(), 1u << 20);
    EXPECT_EQ(pt::read_tax_table_workbook(bytes, "ca", 2026).errors,
              std::vector<std::string>{"Could not open file as Excel (xlsx, xls) or ODS format"});
}

TEST(TaxFileReaders, Pdfs) {
    const ParsedTaxTableFile flat = pt::read_tax_table_pdf(
        qv::test::make_text_pdf({{"Kentucky withholding", "Flat rate of 3.5% on wages", "Standard deduction: $3,360"}}),
        "ky", 2026);
    EXPECT_EQ(flat.tax_type, StateTaxType::FlatRate);
    EXPECT_EQ(flat.flat_rate, 0.035);
    EXPECT_EQ(flat.standard_deduction, 3360.0);
    // The warnings are read by position below, so their number is settled first. The order is the
    // extraction note, the rate, the deduction and the closing reminder.
    ASSERT_EQ(flat.warnings.size(), 4u);
    EXPECT_EQ(flat.warnings[0].rfind("Extracted ", 0), 0u);
    EXPECT_EQ(flat.warnings[1], "Detected flat rate: 3.50%");
    EXPECT_EQ(flat.warnings[2], "Detected standard deduction: $3360");
    EXPECT_EQ(flat.warnings[3], "PDF extraction is approximate. Please verify the extracted values before importing.");

    // The phrase has the same form as the 3.5% line above, yet 25% is not taken as a rate. Without
    // a deduction line there are three warnings instead of four.
    const ParsedTaxTableFile high =
        pt::read_tax_table_pdf(qv::test::make_text_pdf({{"A flat rate of 25% applies"}}), "ky", 2026);
    ASSERT_EQ(high.warnings.size(), 3u);
    EXPECT_EQ(high.warnings[1], "Could not detect tax rate from PDF");

    // Only lines with both a lower and an upper amount become brackets. "above that 6%" has
    // neither, so three rates give two rows.
    const ParsedTaxTableFile brackets = pt::read_tax_table_pdf(
        qv::test::make_text_pdf({{"Tax bracket table", "$0 to $10,000 taxed at 2%", "$10,000 to $25,000 taxed at 4%",
                                  "above that 6%"}}),
        "ky", 2026);
    EXPECT_EQ(brackets.tax_type, StateTaxType::Bracketed);
    ASSERT_EQ(brackets.rows.size(), 2u);
    EXPECT_EQ(brackets.warnings[1], "Detected 2 potential tax brackets");
    EXPECT_EQ(brackets.rows[1].min_income, 10000.0);
    EXPECT_EQ(brackets.rows[1].max_income, 25000.0);
    EXPECT_EQ(brackets.rows[1].rate, 0.04);

    const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'p', 'd', 'f'};
    const ParsedTaxTableFile bad = pt::read_tax_table_pdf(junk, "ky", 2026);
    ASSERT_EQ(bad.errors.size(), 1u);
    // Finding the text at position 0 means the message starts with it; what follows the colon is
    // left open.
    EXPECT_EQ(bad.errors[0].rfind("Could not extract text from PDF: ", 0), 0u);
}

TEST(TaxFileReaders, LongCsvIsReadUpToTheLimit) {
    std::string text = "filing_status,min_income,max_income,rate\n";
    // With the header this makes 100,011 lines. The header counts towards the 100,000 that are
    // read, which leaves 99,999 rows.
    for (int i = 0; i < 100'010; ++i) text += "single," + std::to_string(i) + ",9999999,0.01\n";
    const ParsedTaxTableFile f = pt::read_tax_table_csv(text, "ky", 2026);
    EXPECT_EQ(f.rows.size(), 99'999u);
    EXPECT_EQ(f.warnings, std::vector<std::string>{"Only the first 100,000 lines were read."});
}

}  // namespace

namespace {

TEST(TaxFileReaders, OneMegabyteOfNoiseReadsQuickly) {
    std::string noise(1u << 20, ' ');
    std::uint32_t x = 12345;
    for (char& c : noise) {
        // The unsigned product wraps at 32 bits, which is well defined, and the fixed seed gives
        // the same noise each run. The index uses the upper bits because the low bits of such a
        // generator repeat quickly. The string has 21 characters, so the remainder cannot reach
        // its closing null.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(" ,0123456789.%\n-abc#$"[(x >> 16) % 21]);
    }
    // The one limit covers the three readers together. The results of the last two are dropped
    // because only their time matters here.
    const auto start = std::chrono::steady_clock::now();
    const ParsedTaxTableFile f = pt::read_tax_table_csv(noise, "ky", 2026);
    (void)pt::decode_base64_text(noise);
    (void)pt::read_tax_table_workbook(std::span(reinterpret_cast<const std::uint8_t*>(noise.data()), noise.size()),
                                      "ky", 2026);
    EXPECT_LT(std::chrono::steady_clock::now() - start, qv::test::time_bound(std::chrono::seconds(1)));
    // Noise still gets a type, as the lone newline in CsvShapes does.
    EXPECT_TRUE(f.tax_type.has_value());
}

}  // namespace
