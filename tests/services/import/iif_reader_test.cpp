// The IIF reader and the pure block rules: what a file's lines become, which
// kind each block is, its import key, its preview row and its dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "services/import/iif_blocks.hpp"
#include "services/import/iif_reader.hpp"

namespace qv::imports {
namespace {

IifFile iif_reader_ok(std::string_view text) {
    IifRead r = parse_iif_file(text);
    EXPECT_FALSE(r.refusal) << *r.refusal;
    return std::move(r.file);
}

std::string iif_reader_cell(const IifLine& line, const char* column) {
    const auto it = line.row.find(column);
    return it == line.row.end() ? "<none>" : it->second;
}

TEST(IifReader, LinesBecomeRowsBlocksAndWarnings) {
    // BOMs, CRLF, lowercase header and ENDTRNS, a "NAME " column, quoting.
    // "\r\r\n" is a lone CR and a CR LF (a blank line 4), and "lone\rcr" two lines.
    const std::string text =
        "\xEF\xBB\xBF\xEF\xBB\xBF!cust\tNAME \tNOTE\tEXTRA\r\n"
        "CUST\t Acme \t\"a\"\"b\"\t\"\"\r\n"
        "CUST\tBeta\t\"\tx\r\r\n"
        "\r\n"
        "!TRNS\tTRNSTYPE\tAMOUNT\n"
        "!SPL\tTRNSTYPE\tAMOUNT\n"
        "Budget\t1\n"
        "trns\tINVOICE\t10\n"
        "SPL\tINVOICE\t-10\n"
        "endtrns\n"
        "SPL\tINVOICE\t1\n"
        "TRNS\tBILL\t-5\n"
        "SPL\tBILL\t2\n"
        "SPL\tBILL\t3\n"
        "TRNS\tCHECK\t-1\n"
        "!CUST\tNAME\tEMAIL\n"
        "CUST\tGamma\tg@x.test\n"
        "SPL\tCHECK\t1\tlone\rcr";
    const IifFile f = iif_reader_ok(text);
    const auto& cust = f.lists.at("CUST");
    ASSERT_EQ(cust.size(), 3u);
    EXPECT_EQ(iif_reader_cell(cust[0], "NAME"), " Acme ");
    EXPECT_EQ(iif_reader_cell(cust[0], "NOTE"), "a\"b");
    EXPECT_EQ(iif_reader_cell(cust[0], "EXTRA"), "");
    EXPECT_EQ(iif_reader_cell(cust[1], "NOTE"), "\"");
    EXPECT_EQ(iif_reader_cell(cust[1], "EXTRA"), "x");
    EXPECT_EQ(cust[1].line, 3u);
    // The second CUST header applies to the rows after it only.
    EXPECT_EQ(iif_reader_cell(cust[2], "EMAIL"), "g@x.test");
    EXPECT_EQ(iif_reader_cell(cust[2], "NOTE"), "<none>");
    EXPECT_EQ(iif_reader_cell(cust[0], "EMAIL"), "<none>");

    ASSERT_EQ(f.transactions.size(), 3u);
    EXPECT_EQ(f.transactions[0].trns.line, 9u);
    EXPECT_EQ(f.transactions[0].splits.size(), 1u);
    EXPECT_EQ(f.transactions[1].splits.size(), 2u);  // TRNS SPL SPL TRNS: closed by the next TRNS
    ASSERT_EQ(f.transactions[2].splits.size(), 1u);   // the last block needs no ENDTRNS
    EXPECT_EQ(f.transactions[2].splits[0].row.size(), 2u);  // a field past the header's columns is dropped
    EXPECT_EQ(f.warnings, (std::vector<std::string>{"Line 8: \"Budget\" has no header line, so it was ignored.",
                                                    "Line 12: a split line outside any transaction was ignored.",
                                                    "Line 20: \"cr\" has no header line, so it was ignored."}));
}

TEST(IifReader, DataBeforeItsHeaderAndFilesThatAreNotIif) {
    const IifFile f = iif_reader_ok("!SPL\tAMOUNT\nTRNS\t5\nSPL\t1\n!TRNS\tAMOUNT\nTRNS\t2\nSPL\t-2\n");
    ASSERT_EQ(f.transactions.size(), 1u);  // the first TRNS had no header: no block, its SPL is stray
    EXPECT_EQ(f.warnings.size(), 2u);
    EXPECT_EQ(f.warnings[0], "Line 2: \"TRNS\" has no header line, so it was ignored.");

    const std::string not_iif =
        "This doesn't look like an IIF file: it has no header lines (lines starting with \"!\"). Export it from "
        "your other program as \"IIF\" or \"QuickBooks (IIF)\".";
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"", "The file is empty."},
        {"\n  \r\n\t\n", "The file is empty."},
        {"ENDTRNS\nENDTRNS\n", "The file is empty."},
        {"Name,Amount\nAcme,5\n", not_iif},
        {"CUST\tAcme\n!CUST\tNAME\n", not_iif},
        {"!CUST\tNAME\n", std::nullopt},
        // Lone carriage returns as line ends: still no header line, still refused.
        {"Name,Amount\rAcme,5\r", not_iif},
        {"CUST\tAcme\r!CUST\tNAME\r", not_iif},
        {"\r\r  \r", "The file is empty."},
        {"!CUST\tNAME\r", std::nullopt},
    };
    for (const auto& [text, refusal] : cases) EXPECT_EQ(parse_iif_file(text).refusal, refusal) << text;
}

// Lines ending in lone carriage returns, in CR LF or LF, in any mix, read as
// the same file with line feeds, blank lines counted in line numbers.
TEST(IifReader, EveryLineEndInAnyMixReadsAsLineFeeds) {
    const std::string lf =
        "!TRNS\tTRNSTYPE\tAMOUNT\tMEMO\n!SPL\tTRNSTYPE\tAMOUNT\n\nTRNS\tCHECK\t-7\t\"Rent\"\nSPL\tCHECK\t7\n"
        "ENDTRNS\nBudget\t1\nTRNS\tDEPOSIT\t5\nSPL\tDEPOSIT\t-5\n";
    std::string cr = lf;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    const IifFile a = iif_reader_ok(lf), b = iif_reader_ok(cr);
    ASSERT_EQ(b.transactions.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(b.transactions[i].trns.row, a.transactions[i].trns.row) << i;
        EXPECT_EQ(b.transactions[i].trns.line, a.transactions[i].trns.line) << i;
        ASSERT_EQ(b.transactions[i].splits.size(), 1u) << i;
        EXPECT_EQ(b.transactions[i].splits[0].row, a.transactions[i].splits[0].row) << i;
    }
    EXPECT_EQ(iif_reader_cell(b.transactions[0].trns, "MEMO"), "Rent");
    EXPECT_EQ(b.transactions[1].trns.line, 8u);
    EXPECT_EQ(b.warnings, (std::vector<std::string>{"Line 7: \"Budget\" has no header line, so it was ignored."}));
    // CR lines with one LF after the last, and CR LF, LF and CR mixed: the same file.
    std::string cr_lf_last = cr;
    cr_lf_last.back() = '\n';
    cr_lf_last.insert(cr_lf_last.size() - 1, "\r");
    std::string mixed;
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::size_t n = 0;
    for (char c : lf) mixed += c == '\n' ? ends[n++ % 3] : std::string(1, c);
    for (const std::string& text : {cr_lf_last, mixed}) {
        const IifFile f = iif_reader_ok(text);
        ASSERT_EQ(f.transactions.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(f.transactions[i].trns.row, a.transactions[i].trns.row) << i;
            EXPECT_EQ(f.transactions[i].trns.line, a.transactions[i].trns.line) << i;
            EXPECT_EQ(f.transactions[i].splits.size(), 1u) << i;
        }
        EXPECT_EQ(f.warnings, a.warnings);
    }
    // A lone carriage return ends a line also in a file with line feeds.
    const IifFile split = iif_reader_ok("!TRNS\tTRNSTYPE\tMEMO\nTRNS\tCHECK\ta\rb\r");
    ASSERT_EQ(split.transactions.size(), 1u);
    EXPECT_EQ(iif_reader_cell(split.transactions[0].trns, "MEMO"), "a");
    EXPECT_EQ(split.warnings, (std::vector<std::string>{"Line 3: \"b\" has no header line, so it was ignored."}));
}

// A transaction header with no block read is said, not taken for a file of lists.
TEST(IifReader, ATransactionHeaderWithoutBlocksIsSaid) {
    const IifFile lists = iif_reader_ok("!CUST\tNAME\nCUST\tAcme\n");
    EXPECT_FALSE(lists.transaction_header);
    EXPECT_TRUE(lists.warnings.empty());
    const IifFile none = iif_reader_ok("!TRNS\tTRNSTYPE\n!SPL\tTRNSTYPE\n!CUST\tNAME\nCUST\tAcme\n");
    EXPECT_TRUE(none.transaction_header);
    EXPECT_TRUE(none.transactions.empty());
    EXPECT_EQ(none.warnings, (std::vector<std::string>{
                                 "The file has a transaction header line (!TRNS) but no transaction was read from it: "
                                 "no TRNS line follows that header. Export the transactions again from your other "
                                 "program."}));
    const IifFile some = iif_reader_ok("!TRNS\tTRNSTYPE\nTRNS\tCHECK\n");
    EXPECT_TRUE(some.transaction_header);
    EXPECT_TRUE(some.warnings.empty());
}

IifTransactionBlock iif_reader_block(std::vector<std::pair<std::string, std::string>> trns) {
    IifTransactionBlock b;
    for (auto& [k, v] : trns) b.trns.row[k] = v;
    return b;
}

TEST(IifReader, KindsOfBlocks) {
    const std::string payment =
        "A payment belongs to the invoice or bill it settles, which IIF doesn't say. Record it on the invoice or "
        "bill here.";
    struct Case {
        std::vector<std::pair<std::string, std::string>> trns;
        std::string becomes, reason;
    };
    const std::vector<Case> cases = {
        {{{"TRNSTYPE", " invoice "}}, "invoice", ""},
        {{{"TRNSTYPE", "BILL"}, {"AMOUNT", "-50"}}, "bill", ""},
        {{{"TRNSTYPE", "BILL"}, {"AMOUNT", "50"}}, "vendor_credit", ""},
        {{{"TRNSTYPE", "BILL CRD"}}, "vendor_credit", ""},
        {{{"TRNSTYPE", "CREDIT MEMO"}}, "customer_credit", ""},
        {{{"TRNSTYPE", "PURCHORDER"}}, "purchase_order", ""},
        {{{"TRNSTYPE", "Sales Order"}}, "sales_order", ""},
        {{{"TRNSTYPE", "GENERAL JOURNAL"}}, "journal_entry", ""},
        {{{"TRNSTYPE", "CCARD REFUND"}}, "journal_entry", ""},
        {{{"TRNSTYPE", "PAYMENT"}}, "skip", payment},
        {{{"TRNSTYPE", "BILLPMT-CCARD"}}, "skip", payment},
        {{{"TRNSTYPE", "ESTIMATE"}}, "skip", "Estimates aren't imported."},
        {{{"TRNSTYPE", "STATEMENT CHARGE"}}, "skip", "Not a transaction type this importer reads."},
        {{}, "skip", "Not a transaction type this importer reads."},
    };
    for (const auto& c : cases) {
        const IifClassified k = classify_iif_transaction(iif_reader_block(c.trns));
        EXPECT_EQ(iif_kind_text(k.kind), c.becomes) << c.becomes;
        EXPECT_EQ(k.reason, c.reason) << c.becomes;
    }
    const auto row = build_iif_preview_row(iif_reader_block({{"DATE", " 31/12/2024 "}, {"AMOUNT", "(12.5)"}}), 3,
                                           IifTransactionKind::Skip);
    EXPECT_EQ(row.trns_type, "?");
    EXPECT_EQ(row.date, "31/12/2024");
    EXPECT_EQ(row.amount, 12.5);
    EXPECT_EQ(row.number, std::nullopt);
    EXPECT_EQ(iif_block_label(row), "? #3");
}

TEST(IifReader, ImportKeysTellDocumentsApart) {
    const std::vector<IifTransactionBlock> blocks = {
        iif_reader_block({{"TRNSTYPE", "invoice"}, {"DOCNUM", "INV-7"}, {"DATE", "1/2/24"}}),
        iif_reader_block({{"TRNSTYPE", "INVOICE"}, {"DOCNUM", "inv-7"}}),
        iif_reader_block({{"TRNSTYPE", "INVOICE"}, {"DOCNUM", "INV-7"}, {"AMOUNT", "9"}}),
        iif_reader_block({{"TRNSTYPE", "CHECK"}, {"DATE", "1/2/24"}, {"NAME", "Acme"}, {"AMOUNT", "-5"}}),
        iif_reader_block({{"TRNSTYPE", "CHECK"}, {"DATE", "1/2/24"}, {"NAME", "Acme"}, {"AMOUNT", "-5.00"}}),
        iif_reader_block({{"TRNSTYPE", "DEPOSIT"}, {"AMOUNT", "x"}}),
    };
    EXPECT_EQ(iif_import_keys(blocks),
              (std::vector<std::string>{"iif:INVOICE:INV-7", "iif:INVOICE:inv-7", "iif:INVOICE:INV-7",
                                        "iif:CHECK:1/2/24:Acme:-5.00:1", "iif:CHECK:1/2/24:Acme:-5.00:2",
                                        "iif:DEPOSIT:::0.00:1"}));
}

TEST(IifReader, Dates) {
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {"12/31/24", "2024-12-31"}, {"1.5.1999", "1999-01-05"}, {"7/4/69", "2069-07-04"},
        {"7/4/70", "1970-07-04"},   {" 2024-03-31 ", "2024-03-31"}, {"3-9-2024", "2024-03-09"},
        {"+3/+9/2024", "2024-03-09"}, {"2/29/2024", "2024-02-29"},
        {"2024/12/31", std::nullopt}, {"31/12/2024", std::nullopt}, {"2/29/2023", std::nullopt},
        {"2024-3-31", std::nullopt},  {"1/2", std::nullopt},      {"1/2/3/4", std::nullopt},
        {"-1/2/2024", std::nullopt},  {"1/2/10000", std::nullopt}, {"", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(read_iif_date(text), want) << text.value_or("(none)");
    EXPECT_EQ(add_days_to_date("2024-03-01", 15), "2024-03-16");
    EXPECT_EQ(add_days_to_date("9999-12-20", 30), std::nullopt);
}

}  // namespace
}  // namespace qv::imports

namespace qv::imports {
namespace {

// The separator is the file's, from its header lines: commas split every
// line of a comma file (a quoted field keeps its commas), and a tab file's
// fields keep theirs.
TEST(IifReader, TheSeparatorIsDecidedForTheFileFromItsHeaderLines) {
    const IifFile commas = iif_reader_ok(
        "!CUST,NAME,NOTE\n,,,\nCUST,Acme,\"a, b\"\"c\"\"\"\nCUST,Beta\n!TRNS,AMOUNT\nTRNS,5\nENDTRNS,,,,,,\n");
    ASSERT_EQ(commas.lists.at("CUST").size(), 2u);
    EXPECT_EQ(iif_reader_cell(commas.lists.at("CUST")[0], "NOTE"), "a, b\"c\"");
    EXPECT_EQ(iif_reader_cell(commas.lists.at("CUST")[1], "NAME"), "Beta");
    ASSERT_EQ(commas.transactions.size(), 1u);
    EXPECT_EQ(iif_reader_cell(commas.transactions[0].trns, "AMOUNT"), "5");
    EXPECT_TRUE(commas.warnings.empty()) << commas.warnings.front();
    EXPECT_TRUE(commas.lists.find("ENDTRNS") == commas.lists.end());

    // Tabs: a comma is text, and "ENDTRNS,,,," still ends the block.
    const IifFile tabs = iif_reader_ok("!CUST\tNAME\nCUST\tSmith, Jo\n!TRNS\tAMOUNT\nTRNS\t5\nENDTRNS,,,,\nTRNS\t6\n");
    EXPECT_EQ(iif_reader_cell(tabs.lists.at("CUST")[0], "NAME"), "Smith, Jo");
    EXPECT_EQ(tabs.transactions.size(), 2u);
    EXPECT_TRUE(tabs.warnings.empty()) << tabs.warnings.front();
}

}  // namespace
}  // namespace qv::imports
