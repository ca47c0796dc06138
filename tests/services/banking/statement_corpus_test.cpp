// Bank statement files from the readers' corpus (tests/fuzz/statement_corpus)
// and their kin: every line-end mix, two-digit years and how the dates were
// read, the payee column by each name banks give it (and a file with none,
// where the user picks one), and a bank's error reply.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/banking/statement_files.hpp"
#include "support/support_dir.hpp"

using namespace qv;

namespace {

// Opens the file in binary, because text mode on some platforms would turn CR LF into LF and spoil
// the line-end tests. A file that can't be opened gives an empty string and no error, which is why
// the line-end test first asserts that the text isn't empty.
std::string statement_corpus_file(const std::string& name) {
    std::ifstream in(test::support_dir() + "/../fuzz/statement_corpus/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "date amount description" per transaction joined by " | ", or "refused: …".
std::string read_lines(const banking::StatementReadResult& r) {
    if (!r.ok()) return "refused: " + r.error;
    std::string out;
    for (const auto& t : r.statement.transactions) {
        char amount[32];
        // %g keeps six significant digits and drops trailing zeros, so -4.50 prints as -4.5 and
        // 12.00 as 12. The expected strings stay short, but a difference beyond the sixth digit
        // would not show here.
        std::snprintf(amount, sizeof amount, "%g", t.amount);
        out += (out.empty() ? "" : " | ") + t.date + " " + amount + " " + t.description;
    }
    return out;
}

}  // namespace

TEST(StatementCorpus, EveryLineEndMixReadsAsLineFeeds) {
    const std::string expected = "2024-01-15 -4.5 Coffee | 2024-01-16 -3 Tea | 2024-01-17 12 Refund";
    for (const char* name : {"cr_only.csv", "cr_trailing_lf.csv", "mixed_ends.csv"}) {
        const std::string text = statement_corpus_file(name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(read_lines(banking::parse_bank_statement(text, name)), expected) << name;
        // Without a name telling the format, too.
        EXPECT_EQ(read_lines(banking::parse_bank_statement(text, "download")), expected) << name;
    }
}

TEST(StatementCorpus, TwoDigitYearsAndHowTheDatesWereRead) {
    const auto r = banking::parse_bank_statement(statement_corpus_file("two_digit_years.csv"), "two_digit_years.csv");
    EXPECT_EQ(read_lines(r), "2015-06-12 -4.5 Coffee | 2015-02-08 -3 Tea | 1999-12-31 1 Old cheque | 2000-01-02 2 New year");
    // The example quoted in the reading is the file's first date. The four rows also touch the
    // window: 15 gives 2015, 99 gives 1999 and 00 gives 2000. value_or("-") lets a missing reading
    // be compared as text.
    EXPECT_EQ(r.statement.date_reading.value_or("-"),
              "Dates read month first: \"6/12/15\" is 2015-06-12. Two-digit years read 00\u201369 as 2000\u20132069, "
              "70\u201399 as 1970\u20131999.");

    // `lines` is in the form read_lines returns, refusals included, and `reading` is "-" when the
    // statement carries no date reading.
    struct Case {
        const char* what;
        std::string rows;
        std::string lines;
        std::string reading;
    };
    // In the first case 13 can't be a month, so the whole file is day first and 02/03/69 becomes
    // 2069-03-02, where month first would give 2069-02-03. The years 69 and 70 stand on the two
    // sides of the window: 2069 and 1970. The last two cases pair a bad year length with a bad
    // day, February 30, and both must be refused with the text as the file wrote it.
    const std::vector<Case> cases = {
        {"day first with two-digit years", "13/01/24,A,1\n02/03/69,B,2\n", "2024-01-13 1 A | 2069-03-02 2 B",
         "Dates read day first: \"13/01/24\" is 2024-01-13. Two-digit years read 00\u201369 as 2000\u20132069, "
         "70\u201399 as 1970\u20131999."},
        {"70 is the first year of the 1900s", "1/1/70,A,1\n", "1970-01-01 1 A",
         "Dates read month first: \"1/1/70\" is 1970-01-01. Two-digit years read 00\u201369 as 2000\u20132069, "
         "70\u201399 as 1970\u20131999."},
        {"four-digit years say no window", "1/5/2024,A,1\n", "2024-01-05 1 A",
         "Dates read month first: \"1/5/2024\" is 2024-01-05."},
        {"ISO dates need no reading", "2024-01-05,A,1\n", "2024-01-05 1 A", "-"},
        {"three-digit year is no date", "1/5/202,A,1\n",
         "refused: Line 2 of the CSV file has a date that can't be read: \"1/5/202\". Fix that line in the file (or "
         "remove it) and upload it again.",
         "-"},
        {"two-digit year that is no day", "2/30/15,A,1\n",
         "refused: Line 2 of the CSV file has a date that can't be read: \"2/30/15\". Fix that line in the file (or "
         "remove it) and upload it again.",
         "-"},
    };
    for (const auto& c : cases) {
        const auto read = banking::parse_bank_statement("Date,Description,Amount\n" + c.rows, "x.csv");
        EXPECT_EQ(read_lines(read), c.lines) << c.what;
        // Checked for refused files too: they must carry no date reading.
        EXPECT_EQ(read.statement.date_reading.value_or("-"), c.reading) << c.what;
    }
}

TEST(StatementCorpus, ThePayeeColumnByEveryNameBanksGiveIt) {
    struct Case {
        // The column number counts from zero, as payee_column does in the statement.
        const char* header;
        std::int64_t payee_column;
    };
    // The payee cell is "Shop" wherever it stands; the other text columns hold "other".
    const std::vector<Case> cases = {
        {"Date,Merchant Name,Amount", 1},
        {"Date,Payee,Amount", 1},
        {"Date,Name,Amount", 1},
        {"Date,desc,Amount", 1},
        {"Date,DETAILS,Amount", 1},
        {"Date,Description,Amount", 1},
        {"Date,Original Description,Description,Amount", 2},
        {"Date,Description,Original Description,Amount", 1},
        {"Date,Payee,Memo,Amount", 1},
        {"Date,Original Description,Amount", 1},
        {"Details,Posting Date,Description,Amount", 2},
        {"Date,Name,Merchant Name,Amount", 2},
    };
    // Builds a row to fit each header, so a new case needs only a header and a column number. For
    // "Date,Payee,Amount" with payee 1 the row becomes "1/2/2024,Shop,-5". Where two names
    // compete, as in "Date,Name,Merchant Name,Amount", the loser holds "other", and picking it
    // would show in the description.
    for (const auto& c : cases) {
        std::string row, header = c.header;
        std::size_t column = 0;
        // The loop has no end condition of its own: it breaks after the cell that has no comma
        // behind it, so the last column is filled before the exit.
        for (std::size_t start = 0;; ++column) {
            const std::size_t comma = header.find(',', start);
            // When no comma is left, npos goes in as the length, and substr then takes the rest of
            // the header.
            const std::string cell = header.substr(start, comma == std::string::npos ? comma : comma - start);
            // The date test looks for part of the name, so "Posting Date" counts as well, while
            // the amount has to match the whole cell.
            const bool date = cell.find("Date") != std::string::npos, amount = cell == "Amount";
            row += (column ? "," : "") + std::string(date ? "1/2/2024" : amount ? "-5" : column == static_cast<std::size_t>(c.payee_column) ? "Shop" : "other");
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        const auto r = banking::parse_bank_statement(header + "\n" + row + "\n", "x.csv");
        EXPECT_EQ(read_lines(r), "2024-01-02 -5 Shop") << c.header;
        EXPECT_EQ(r.statement.payee_column.value_or(-1), c.payee_column) << c.header;
    }

    // The corpus: the plain "Merchant Name" over "Original Description".
    const auto merchant = banking::parse_bank_statement(statement_corpus_file("merchant_name.csv"), "merchant_name.csv");
    // The descriptions have to come from column 2, although "Original Description" stands before
    // it and is accepted when no better name is there, as a case above shows.
    EXPECT_EQ(read_lines(merchant), "2024-01-15 -4.5 Blue Bottle | 2024-01-16 -23.99 Amazon");
    EXPECT_EQ(merchant.statement.columns,
              (std::vector<std::string>{"Transaction Date", "Original Description", "Merchant Name", "Amount"}));
}

TEST(StatementCorpus, AFileWithoutAPayeeColumnSaysSoAndTakesThePick) {
    const std::string text = statement_corpus_file("no_payee.csv");
    const auto none = banking::parse_bank_statement(text, "no_payee.csv");
    // An empty description still leaves the space before it, so two spaces stand in front of the
    // bar and one stays at the end of the string.
    EXPECT_EQ(read_lines(none), "2024-01-15 -4.5  | 2024-01-16 -3 ");
    EXPECT_FALSE(none.statement.payee_column);
    EXPECT_EQ(none.statement.columns, (std::vector<std::string>{"Date", "Reference", "Amount", "Balance"}));
    // The designated initialiser sets the payee pick alone and leaves the other picks at their
    // defaults. Column 1, counted from zero, is "Reference".
    const auto picked = banking::parse_bank_statement(text, "no_payee.csv", {.payee = 1});
    EXPECT_EQ(read_lines(picked), "2024-01-15 -4.5 REF-1001 | 2024-01-16 -3 REF-1002");
    EXPECT_EQ(picked.statement.payee_column.value_or(-1), 1);
    // A pick past the header changes nothing; a pick overrides a recognised column.
    EXPECT_EQ(read_lines(banking::parse_bank_statement(text, "no_payee.csv", {.payee = 9})), read_lines(none));
    EXPECT_EQ(read_lines(banking::parse_bank_statement("Date,Description,Ref,Amount\n1/2/2024,Shop,R1,-5\n", "x.csv", {.payee = 2})),
              "2024-01-02 -5 R1");
}

TEST(StatementCorpus, ABanksErrorReplyIsShownAndNothingRead) {
    const auto r = banking::parse_bank_statement(statement_corpus_file("error_reply.ofx"), "error_reply.ofx");
    EXPECT_EQ(read_lines(r),
              "refused: This file is the bank's error reply, not a statement: code 2000 (General Server Error). "
              "Nothing was imported. Download the statement again later, or ask the bank about the error.");
    EXPECT_TRUE(r.statement.transactions.empty());

    // A complete transaction that reads without trouble. Placed beside an error status it proves
    // that the status wins over readable lines; placed beside status 0 it proves that a normal
    // reply is not refused.
    const std::string block = "<STMTTRN><DTPOSTED>20240102<TRNAMT>5<NAME>Shop</STMTTRN>";
    struct Case {
        const char* what;
        std::string content;
        std::string expected;
    };
    // The message is put in parentheses only when the file has one, so the second case ends in
    // plain "code 2000." In the last case the first STATUS is never closed and holds code 0. A
    // reader that stopped at that one, or took everything up to the end as a single status, could
    // miss the 2000 and its "Busy" further on.
    const std::vector<Case> cases = {
        {"sign-on refused, OFX 2.x",
         "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>15500</CODE><SEVERITY>ERROR</SEVERITY><MESSAGE>Signon invalid"
         "</MESSAGE></STATUS></SONRS></SIGNONMSGSRSV1></OFX>",
         "refused: This file is the bank's error reply, not a statement: code 15500 (Signon invalid). Nothing was "
         "imported. Download the statement again later, or ask the bank about the error."},
        {"card statement error without a message, even beside lines",
         "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><STATUS><CODE>2000<SEVERITY>ERROR</STATUS><CCSTMTRS>" + block +
             "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>",
         "refused: This file is the bank's error reply, not a statement: code 2000. Nothing was imported. Download "
         "the statement again later, or ask the bank about the error."},
        {"status 0 everywhere reads the lines",
         "<OFX><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS></SONRS><STMTTRNRS><STATUS><CODE>0<SEVERITY>INFO"
         "</STATUS><STMTRS>" + block + "</STMTRS></STMTTRNRS></OFX>",
         "2024-01-02 5 Shop"},
        {"a status never closed runs to the next",
         "<OFX><SONRS><STATUS><CODE>0<SEVERITY>INFO<STMTTRNRS><STATUS><CODE>2000<MESSAGE>Busy</STMTTRNRS></OFX>",
         "refused: This file is the bank's error reply, not a statement: code 2000 (Busy). Nothing was imported. "
         "Download the statement again later, or ask the bank about the error."},
    };
    for (const auto& c : cases) EXPECT_EQ(read_lines(banking::parse_bank_statement(c.content, "a.ofx")), c.expected) << c.what;
}
