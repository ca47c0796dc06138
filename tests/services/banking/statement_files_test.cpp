// Statement file readers: the format choice, OFX 1.x and 2.x blocks, CSV
// headers, columns, quoting, dates and amounts, the refusals of files that
// can't be read fully (with the line or block they name), and the time taken
// by a large statement.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "services/banking/statement_files.hpp"
#include "support/statement_fixtures.hpp"
#include "support/time_bound.hpp"

using namespace qv;

namespace {

// "date amount description type=… id=… memo=… check=…" per transaction,
// joined by " | "; or "refused: {message}".
std::string statement_summary(const banking::StatementReadResult& r) {
    // Refusals and readable files share one string form, so a single comparison per case covers
    // both outcomes.
    if (!r.ok()) return "refused: " + r.error;
    std::string out;
    // Prints a field only if it is set, so a missing value and an empty one look different: an
    // empty id would print as "id=" with nothing behind it. The CDATA case with an empty FITID
    // expects no id at all, which means the reader leaves it unset.
    auto opt = [](const char* key, const std::optional<std::string>& v) {
        return v ? std::string(" ") + key + "=" + *v : std::string();
    };
    for (const auto& t : r.statement.transactions) {
        char amount[64];
        // Seventeen significant digits tell any two different doubles apart, so an amount that is
        // off by the smallest step fails the test. The price is expected strings with long tails:
        // -7.10 has no exact binary form and prints as -7.0999999999999996, while -45 and 0.5 are
        // exact and print short.
        std::snprintf(amount, sizeof amount, "%.17g", t.amount);
        if (!out.empty()) out += " | ";
        out += t.date + " " + amount + " " + t.description + opt("type", t.transaction_type) +
               opt("id", t.transaction_id) + opt("memo", t.memo) + opt("check", t.check_number);
    }
    return out;
}

// The cases below are filled in by position, so the order of these fields matters. Three of the
// four are strings, and swapping two of those would still compile.
struct StatementCase {
    const char* name;
    std::string content;
    std::string filename;
    std::string expected;
};

// The values inside the block have no end tags, as in OFX 1.x, while the block itself is closed.
// The same text is parsed under several file names, so a difference in the result can come only
// from the choice of format.
const std::string kOfx1Block =
    "OFXHEADER:100\nDATA:OFXSGML\n<OFX>\n<BANKTRANLIST>\n<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240115\n"
    "<TRNAMT>-45.00\n<FITID>A1\n<NAME>COFFEE SHOP\n</STMTTRN>\n</BANKTRANLIST>\n</OFX>\n";

// Each call gives a whole <OFX> document, so joining two calls puts two roots into one file. The
// reader has to go on past the first </OFX>, and its transaction numbers count through: the bad
// amount in the second block is reported as transaction 2.
std::string ofx_block(const std::string& inner) { return "<OFX><STMTTRN>" + inner + "</STMTTRN></OFX>"; }

}  // namespace

TEST(StatementFiles, ReadsEachFormatAndRefusesWhatItCannotReadFully) {
    const std::string csv_fix = ". Fix that line in the file (or remove it) and upload it again.";
    const std::string ofx_fix = ". Fix it in the file and upload it again.";
    // The format depends on content and name together: <OFX> in the text makes even export.csv
    // OFX, while a bare OFXHEADER does so only without a .csv name. An empty expected string means
    // a file that was read and held no transactions, which is different from a refusal. Among the
    // refusals, "1O.00" has a letter O in place of a zero, and "1,234.56" is refused in OFX
    // although the CSV reader takes "$1,200.00". An OFX comma counts only as a decimal mark, as in
    // -200,00.
    const std::vector<StatementCase> cases = {
        {"OFX 1.x unclosed", kOfx1Block, "january.ofx", "2024-01-15 -45 COFFEE SHOP type=DEBIT id=A1"},
        {"QFX by name whatever the content", kOfx1Block, "STATEMENT.QFX", "2024-01-15 -45 COFFEE SHOP type=DEBIT id=A1"},
        {"OFX 2.x closed and trimmed",
         "<?xml version=\"1.0\"?><OFX><STMTTRN><TRNTYPE> DEBIT </TRNTYPE><DTPOSTED>20240115</DTPOSTED>"
         "<TRNAMT> -45.00 </TRNAMT><FITID>A1</FITID><NAME>  COFFEE SHOP </NAME></STMTTRN></OFX>",
         "x.ofx", "2024-01-15 -45 COFFEE SHOP type=DEBIT id=A1"},
        {"export.csv holding <OFX> is OFX", kOfx1Block, "export.csv", "2024-01-15 -45 COFFEE SHOP type=DEBIT id=A1"},
        {"export.csv holding only OFXHEADER is CSV", "OFXHEADER:100\n1/15/2024,Coffee,-4.50\n", "export.csv",
         "2024-01-15 -4.5 Coffee"},
        {"OFXHEADER without a .csv name is OFX (no blocks)", "OFXHEADER:100\nDATA\n", "statement.txt", ""},
        {"NAME and MEMO", ofx_block("<DTPOSTED>20240102<TRNAMT>5<NAME>Shop<MEMO>card 1"), "a.ofx",
         "2024-01-02 5 Shop memo=card 1"},
        {"MEMO only", ofx_block("<DTPOSTED>20240102<TRNAMT>5<MEMO>card 1"), "a.ofx", "2024-01-02 5 card 1 memo=card 1"},
        {"neither NAME nor MEMO", ofx_block("<DTPOSTED>20240102<TRNAMT>+5.5e1<CHECKNUM>1001"), "a.ofx",
         "2024-01-02 55 Unknown check=1001"},
        {"DTPOSTED with time and zone", ofx_block("<DTPOSTED>20240115120000.000[-5:EST]<TRNAMT>1"), "a.ofx",
         "2024-01-15 1 Unknown"},
        {"blocks without DTPOSTED or TRNAMT are skipped",
         ofx_block("<TRNAMT>1") + ofx_block("<DTPOSTED>20240101") + ofx_block("<DTPOSTED>20240103<TRNAMT>.5"),
         "a.ofx", "2024-01-03 0.5 Unknown"},
        {"OFX amount with a separator",
         ofx_block("<DTPOSTED>20240101<TRNAMT>1") + ofx_block("<DTPOSTED>20240102<TRNAMT>1,234.56"), "a.ofx",
         "refused: Transaction 2 of the OFX file has an amount that can't be read: \"1,234.56\"" + ofx_fix},
        {"OFX 7-digit date", ofx_block("<DTPOSTED>2024011<TRNAMT>1"), "a.ofx",
         "refused: Transaction 1 of the OFX file has a date that can't be read: \"2024011\"" + ofx_fix},
        {"OFX date that is no day", ofx_block("<DTPOSTED>20241340<TRNAMT>1"), "a.ofx",
         "refused: Transaction 1 of the OFX file has a date that can't be read: \"20241340\"" + ofx_fix},
        {"OFX infinity", ofx_block("<DTPOSTED>20240101<TRNAMT>inf"), "a.ofx",
         "refused: Transaction 1 of the OFX file has an amount that can't be read: \"inf\"" + ofx_fix},
        {"OFX lower-case tags", "<ofx><stmttrn><dtposted>20240101<trnamt>1</stmttrn></ofx>", "a.ofx",
         "refused: This OFX file writes its tags in lower case, which can't be read."},
        {"OFX without blocks is empty", "<OFX><BANKACCTFROM><ACCTID>99</BANKACCTFROM></OFX>", "a.ofx", ""},
        {"CSV with header", "Date,Description,Amount\n01/15/2024,Coffee,-4.50\n", "x.csv", "2024-01-15 -4.5 Coffee"},
        {"CSV debit and credit columns",
         "Posting Date,Description,Debit,Credit\r\n1/2/2024,Fee,5.00,\r\n1/3/2024,Refund,,12.00\r\n1/4/2024,None,,\r\n",
         "x.csv", "2024-01-02 -5 Fee | 2024-01-03 12 Refund"},
        {"CSV amount forms",
         "Date,Description,Amount\n2024-01-05T00:00:00,A,(12.50)\n20240106,B,\"$1,200.00\"\n1/7/2024,C,0.00\n"
         "01-08-2024 10:30,D,\xE2\x82\xAC" "3\n1/9/2024,E,\n",
         "x.csv", "2024-01-05 -12.5 A | 2024-01-06 1200 B | 2024-01-08 3 D"},
        {"CSV without header uses columns 0, 1, 2 and keeps the first line", "1/15/2024,Coffee,-4.50\n1/16/2024,Tea,2\n",
         "x.csv", "2024-01-15 -4.5 Coffee | 2024-01-16 2 Tea"},
        {"CSV quoted comma in header and row",
         "Date,\"Payee, Name\",Description,Amount,Memo\n1/2/2024,\"Smith, John\",Rent,-900,\"May, June\"\n", "x.csv",
         "2024-01-02 -900 Rent memo=May, June"},
        {"CSV short and blank lines skipped", "Date,Description,Amount\n\n   \nlonely\n1/2/2024,A,1\n", "x.csv",
         "2024-01-02 1 A"},
        {"CSV empty", "", "x.csv", ""},
        {"CSV two-digit year", "Date,Description,Amount\n1/2/2024,A,1\n12/31/24,B,2\n", "x.csv",
         "2024-01-02 1 A | 2024-12-31 2 B"},
        {"CSV month first, no such month", "Date,Description,Amount\n13/40/2024,B,2\n", "x.csv",
         "refused: Line 2 of the CSV file has a date that can't be read: \"13/40/2024\"" + csv_fix},
        {"CSV total line", "Date,Description,Amount\n1/2/2024,A,1\nTotal,,1\n", "x.csv",
         "refused: Line 3 of the CSV file has a date that can't be read: \"Total\"" + csv_fix},
        {"CSV amount that is no number", "Date,Description,Amount\n1/2/2024,A,abc\n", "x.csv",
         "refused: Line 2 of the CSV file has an amount that can't be read: \"abc\"" + csv_fix},
        {"CSV withdrawal that is no number", "Date,Description,Withdrawal,Deposit\n1/2/2024,A,1O.00,\n", "x.csv",
         "refused: Line 2 of the CSV file has an amount that can't be read: \"1O.00\"" + csv_fix},
        {"CSV amount too large to hold cents", "Date,Description,Amount\n1/2/2024,A,10000000000000\n", "x.csv",
         "refused: Line 2 of the CSV file has an amount that can't be read: \"10000000000000\"" + csv_fix},
        {"CSV header with an amount and no date", "Description,Amount\nCoffee,-4.50\n", "x.csv",
         "refused: The CSV file's first line names no date column, so no line can be imported. Add a header with a "
         "Date column."},
        {"OFX 1.x CDATA values, with markup and a line break inside",
         ofx_block("\n<DTPOSTED>20240102\n<TRNAMT>-7.10\n<NAME><![CDATA[EFTPOS 4471 <FRESH> & CO]]>\n"
                   "<MEMO><![CDATA[TERMINAL 9\nAUCKLAND]]>\n"),
         "a.ofx", "2024-01-02 -7.0999999999999996 EFTPOS 4471 <FRESH> & CO memo=TERMINAL 9\nAUCKLAND"},
        {"OFX 2.x CDATA values, part of a value and the whole of one",
         ofx_block("<DTPOSTED><![CDATA[20240102]]></DTPOSTED><TRNAMT>5</TRNAMT>"
                   "<NAME> <![CDATA[ EFTPOS ]]>SHOP </NAME><FITID><![CDATA[]]></FITID>"),
         "a.ofx", "2024-01-02 5 EFTPOS SHOP"},
        {"card export with a pending row stays refused",
         "Transaction Date,Posted Date,Card No.,Description,Category,Debit,Credit\n"
         "01/15/2024,01/16/2024,4321,GAS,Fuel,30.00,\nPending,,4321,COFFEE,Dining,4.50,\n",
         "x.csv", "refused: Line 3 of the CSV file has a date that can't be read: \"Pending\"" + csv_fix},
        {"OFX decimal comma", ofx_block("<DTPOSTED>20240101<TRNAMT>-200,00"), "a.ofx", "2024-01-01 -200 Unknown"},
        {"OFX thousands mark refused", ofx_block("<DTPOSTED>20240101<TRNAMT>-1.200,00"), "a.ofx",
         "refused: Transaction 1 of the OFX file has an amount that can't be read: \"-1.200,00\"" + ofx_fix},
    };
    // EXPECT_EQ lets the loop go on after a failure, so one run reports each failing case, and the
    // name at the end tells them apart.
    for (const auto& c : cases)
        EXPECT_EQ(statement_summary(banking::parse_bank_statement(c.content, c.filename)), c.expected) << c.name;
}

// What a file's reply lists as passed over: "{kind} {number} has {reason}"
// joined by "; ", then " => " and the dates of what was read.
std::string passed_over(const banking::StatementReadResult& r) {
    if (!r.ok()) return "refused: " + r.error;
    std::string out;
    // The kind comes from the reader: "line" for CSV and "transaction" for OFX, where the number
    // counts blocks and not lines of text.
    for (const auto& s : r.statement.skipped)
        out += (out.empty() ? "" : "; ") + s.kind + " " + std::to_string(s.number) + " has " + s.reason;
    // The arrow is written even if nothing was passed over, so a file read in full starts with "
    // =>".
    out += " =>";
    for (const auto& t : r.statement.transactions) out += " " + t.date;
    return out;
}

TEST(StatementFiles, NamesEveryLineItPassesOverAndWhy) {
    const std::vector<StatementCase> cases = {
        {"CSV amount column",
         "Date,Description,Amount\n1/2/2024,A,1\n,No date,2\n1/3/2024,No amount,\n1/4/2024,Zero,0.00\n\n"
         "Page 2 of 2\n1/5/2024,B\n1/6/2024,C,3\n",
         "x.csv",
         "line 3 has no date; line 4 has no amount; line 5 has an amount of zero; line 7 has only one cell; "
         "line 8 has no amount => 2024-01-02 2024-01-06"},
        {"CSV debit and credit columns",
         "Date,Description,Debit,Credit\n1/2/2024,A,5.00,\n1/3/2024,Neither,,\n1/4/2024,Negative,-5.00,\n",
         "x.csv", "line 3 has no amount; line 4 has no deposit or withdrawal above zero => 2024-01-02"},
        {"OFX blocks without a date or an amount",
         ofx_block("<DTPOSTED>20240101<TRNAMT>1") + ofx_block("<TRNAMT>2<NAME>X") + ofx_block("<DTPOSTED>20240103") +
             ofx_block("<NAME>Y"),
         "a.ofx", "transaction 2 has no date; transaction 3 has no amount; transaction 4 has no date => 2024-01-01"},
        {"a whole file read", "Date,Description,Amount\n1/2/2024,A,1\n", "x.csv", " => 2024-01-02"},
    };
    // Goes through passed_over and not statement_summary, because the summary would show that a
    // row is gone but not which one or why.
    for (const auto& c : cases) EXPECT_EQ(passed_over(banking::parse_bank_statement(c.content, c.filename)), c.expected) << c.name;
}

// Amounts with a decimal comma read as what they are; each column is read
// with the mark its cells show, and a cell that still reads two ways is
// refused naming its line and both readings, never stored as a guess.
TEST(StatementFiles, ReadsEachAmountColumnByTheDecimalMarkItShows) {
    // The common ending of the two refusals for a cell with two readings. It offers both
    // spellings, 1,234.00 and 1.234,00, since the file gave no hint which one it uses.
    const std::string two_ways = ", and no other amount in its column shows which mark the file uses. Write it with "
                                 "its decimals (1,234.00 or 1.234,00) in the file and upload it again.";
    // The cell "1,234" runs through these cases: beside "-8,78" it is 1.234, beside 12.50 it is
    // 1234, and beside 100, which shows no mark, it is refused. In the debit and credit case
    // "2,50" stands in the other column and so may not decide it. A column with both "-8,78" and
    // "1,200.50" is refused with the two lines that disagree; the plain 5 between them proves
    // nothing and isn't named.
    const std::vector<StatementCase> cases = {
        {"decimal commas (bunq)",
         "\"Date\",\"Amount\",\"Description\"\n\"2024-01-02\",\"-8,78\",\"Albert Heijn\"\n"
         "\"2024-01-03\",\"-7,08\",\"Jumbo\"\n\"2024-01-04\",\"-1234,56\",\"Rent\"\n",
         "x.csv", "2024-01-02 -8.7799999999999994 Albert Heijn | 2024-01-03 -7.0800000000000001 Jumbo | "
                  "2024-01-04 -1234.5599999999999 Rent"},
        {"dot and space thousands", "Date,Description,Amount\n2024-01-02,A,\"1.234,56\"\n2024-01-03,B,\"1 234,56\"\n",
         "x.csv", "2024-01-02 1234.5599999999999 A | 2024-01-03 1234.5599999999999 B"},
        {"two-way cell decided by a decimal comma in its column",
         "Date,Description,Amount\n2024-01-02,A,\"1,234\"\n2024-01-03,B,\"-8,78\"\n", "x.csv",
         "2024-01-02 1.234 A | 2024-01-03 -8.7799999999999994 B"},
        {"two-way cell decided by a decimal point in its column",
         "Date,Description,Amount\n2024-01-02,A,\"1,234\"\n2024-01-03,B,12.50\n", "x.csv",
         "2024-01-02 1234 A | 2024-01-03 12.5 B"},
        {"two-way cell with nothing to decide it",
         "Date,Description,Amount\n2024-01-02,A,100\n2024-01-03,B,\"1,234\"\n", "x.csv",
         "refused: Line 3 of the CSV file has an amount that can be read two ways: \"1,234\" could be 1234 (a comma "
         "between thousands) or 1.234 (a decimal comma)" + two_ways},
        {"columns decided apart",
         "Date,Description,Debit,Credit\n2024-01-02,A,\"1,234\",\n2024-01-03,B,,\"2,50\"\n", "x.csv",
         "refused: Line 2 of the CSV file has an amount that can be read two ways: \"1,234\" could be 1234 (a comma "
         "between thousands) or 1.234 (a decimal comma)" + two_ways},
        {"a column showing both marks", "Date,Description,Amount\n2024-01-02,A,\"-8,78\"\n2024-01-03,B,5\n"
         "2024-01-04,C,\"1,200.50\"\n",
         "x.csv",
         "refused: In the CSV file, the \"Amount\" column writes its amounts with both decimal marks: \"1,200.50\" on "
         "line 4 has a decimal point and \"-8,78\" on line 2 a decimal comma. Write every amount of the column with "
         "the same decimal mark and upload it again."},
        {"minus in parentheses and behind", "Date,Description,Amount\n2024-01-02,A,(12.50)\n2024-01-03,B,12.50-\n",
         "x.csv", "2024-01-02 -12.5 A | 2024-01-03 -12.5 B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statement_summary(banking::parse_bank_statement(c.content, c.filename)), c.expected) << c.name;
}

// The header is the first row naming a date and an amount column, below any
// lines of account details (the preview says how many it passed over); a
// row wrapped onto the next line, quoted or not, belongs to the row above.
TEST(StatementFiles, FindsTheHeaderBelowAccountDetailsAndJoinsWrappedRows) {
    // Adds the two things statement_summary does not print: where the header was found and which
    // lines were passed over.
    struct HeaderCase {
        const char* name;
        std::string content;
        std::string expected;
        std::string reading;  // "-" for none
        std::string skipped;  // "line n: reason; ..."
    };
    const std::string details = "Account,NL01BUNQ0123456789\nHolder,A. Jansen\nPeriod,2024-01-01 to 2024-01-31\n"
                                "Opening balance,\"100,00\"\n\n";
    // A row with text alone is joined to the row above with one space, even if it has all its
    // commas, as ",CARD 1234," does. The joining needs a row that was read directly above: in the
    // last case "Page 2" follows a blank line and "more" follows a zero amount that was itself
    // passed over, so both are listed as skipped and neither ends up in a description.
    const std::vector<HeaderCase> cases = {
        {"no lines above", "Date,Description,Amount\n2024-01-02,A,-5.00\n", "2024-01-02 -5 A", "-", ""},
        {"one line above", "Statement for account 1234\nDate,Description,Amount\n2024-01-02,A,-5.00\n",
         "2024-01-02 -5 A", "The column names are on line 2; the line above them was passed over.", ""},
        {"five lines above, one naming a date",
         details + "Transaction date,Amount,Description\n2024-01-02,\"-8,78\",Albert Heijn\n",
         "2024-01-02 -8.7799999999999994 Albert Heijn",
         "The column names are on line 6; the 5 lines above them were passed over.", ""},
        {"a merchant text wrapped onto its own line",
         "Date,Description,Amount\n2024-01-02,SQ *ECCO UN POCO,-5.00\nNATURA AMSTERDAM\n2024-01-03,B,-1.00\n"
         ",CARD 1234,\n2024-01-04,C,2.00\n",
         "2024-01-02 -5 SQ *ECCO UN POCO NATURA AMSTERDAM | 2024-01-03 -1 B CARD 1234 | 2024-01-04 2 C", "-", ""},
        {"a quoted cell over a line break",
         "Date,Description,Amount\n2024-01-02,\"ALBERT HEIJN\nAMSTERDAM\",-5.00\n2024-01-03,B,-1.00\n",
         "2024-01-02 -5 ALBERT HEIJN AMSTERDAM | 2024-01-03 -1 B", "-", ""},
        {"text after a blank line or a passed-over row is not a continuation",
         "Date,Description,Amount\n2024-01-02,A,-5.00\n\nPage 2\n2024-01-03,Zero,0\nmore\n",
         "2024-01-02 -5 A", "-", "line 4: only one cell; line 5: an amount of zero; line 6: only one cell"},
    };
    for (const auto& c : cases) {
        const auto r = banking::parse_bank_statement(c.content, "x.csv");
        EXPECT_EQ(statement_summary(r), c.expected) << c.name;
        EXPECT_EQ(r.statement.header_reading.value_or("-"), c.reading) << c.name;
        // Written as "line n: reason" because the kind is the same in each of these CSV cases. An
        // empty string means that nothing was passed over, and the lines above the header must not
        // appear here, since the header reading reports them.
        std::string skipped;
        for (const auto& s : r.statement.skipped)
            skipped += (skipped.empty() ? "" : "; ") + std::string("line ") + std::to_string(s.number) + ": " + s.reason;
        EXPECT_EQ(skipped, c.skipped) << c.name;
    }
}

// A CSV file whose columns the reader doesn't know is refused, naming the
// columns it found and those it needs, rather than read as no lines.
TEST(StatementFiles, RefusesCsvColumnsItDoesNotRecognise) {
    const std::string needs =
        ". A bank statement needs a date column (\"Date\" or \"Posting Date\") and an amount column (\"Amount\", "
        "or \"Debit\" and \"Credit\"), separated by commas. Rename the columns in a spreadsheet and save the file "
        "as CSV, then upload it again.";
    const std::string found = "refused: The CSV file's columns weren't recognised: its first line has ";
    // With semicolons there is no comma to split at, so the refusal quotes the whole first line as
    // one name, while the comma-separated header is quoted name by name. The last case has a
    // header and no rows: nothing can be lost there, so it reads as an empty statement and is not
    // refused.
    const std::vector<StatementCase> cases = {
        {"semicolons with a header", "Date;Description;Amount\n15.01.2024;Coffee;-4,50\n", "x.csv",
         found + "\"Date;Description;Amount\"" + needs},
        {"semicolons without a header", "Buchungstag;Verwendungszweck;Betrag\n15.01.2024;Kaffee;-4,50\n", "x.csv",
         found + "\"Buchungstag;Verwendungszweck;Betrag\"" + needs},
        {"a header naming neither a date nor an amount", "Description,Debit Amount,Credit Amount\nCoffee,4.50,\n",
         "x.csv", found + "\"Description\", \"Debit Amount\", \"Credit Amount\"" + needs},
        {"the same header without rows is an empty statement", "Transaction Date,Description,Debit Amount\n\n",
         "x.csv", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statement_summary(banking::parse_bank_statement(c.content, c.filename)), c.expected) << c.name;
}

TEST(StatementFiles, OfxAccountFactsAndColumnMap) {
    // The facts mix closed and unclosed elements: ORG has its end tag, while ACCTID and the ones
    // behind it stop at the next tag. DTEND carries a time, 20240131120000, which has to be cut
    // down to the date 2024-01-31.
    const auto r = banking::parse_bank_statement(
        "<OFX><ORG>First Bank</ORG><ACCTID>12345<ACCTTYPE>CHECKING<DTSTART>20240101<DTEND>20240131120000" +
            ofx_block("<DTPOSTED>20240110<TRNAMT>-1"),
        "s.qfx");
    // Stops the test on a refusal, so the checks below don't add five failures that hide the
    // reason.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.statement.account_id.value_or("-"), "12345");
    EXPECT_EQ(r.statement.account_type.value_or("-"), "CHECKING");
    EXPECT_EQ(r.statement.institution_name.value_or("-"), "First Bank");
    EXPECT_EQ(r.statement.start_date.value_or("-"), "2024-01-01");
    EXPECT_EQ(r.statement.end_date.value_or("-"), "2024-01-31");

    // An element followed by its own end tag stays as it is; each other one
    // is closed where its value stops (a tag, a line break or the end), even
    // when the same element is closed elsewhere in the file.
    EXPECT_EQ(banking::close_ofx_elements("<TRNAMT>5\r\n<NAME>X<MEMO>m</MEMO><MEMO>n<DTUSER>1<FITID>9"),
              "<TRNAMT>5</TRNAMT>\r\n<NAME>X</NAME><MEMO>m</MEMO><MEMO>n</MEMO><DTUSER>1<FITID>9</FITID>");

    // Each field is an optional column index counted from zero, so a check against 0u also fails
    // when the column wasn't found. With two date columns the transaction date takes the date role
    // and the post date keeps its own. All names are in lower case and several are plurals or
    // synonyms, such as "withdrawals" and "narrative".
    const auto m = banking::map_csv_statement_columns("transaction date,post date,narrative,withdrawals,deposits,"
                                                      "check #,notes,type");
    EXPECT_EQ(m.date, 0u);
    EXPECT_EQ(m.posted_date, 1u);
    EXPECT_EQ(m.description, 2u);
    EXPECT_EQ(m.withdrawal, 3u);
    EXPECT_EQ(m.deposit, 4u);
    EXPECT_EQ(m.check_number, 5u);
    EXPECT_EQ(m.memo, 6u);
    EXPECT_EQ(m.transaction_type, 7u);
    // Withdrawal and deposit columns don't fill the amount role: it stays unset if no column is a
    // plain amount.
    EXPECT_FALSE(m.amount);
    // Only a posted date: it stands for the date.
    EXPECT_EQ(banking::map_csv_statement_columns("posted date,amount,description").date, 0u);
}

// Closing the OFX 1.x elements is one pass per element: a statement of tens
// of thousands of unclosed blocks reads in well under a second.
TEST(StatementFiles, LargeUnclosedOfxReadsInLinearTime) {
    std::string ofx = "OFXHEADER:100\n<OFX><BANKTRANLIST>\n";
    constexpr int kBlocks = 60'000;  // about 9 MB
    for (int i = 0; i < kBlocks; ++i) {
        char block[200];
        // The values keep each block readable, so the count below can be exact. 1 + i % 28 stays
        // between 1 and 28, a real day in any month, and the fixed .25 keeps an amount from being
        // zero, which could drop the block. The last block, i = 59999, has day 24, amount -499.25
        // and id F00059999. A block is about 130 characters long, well inside the buffer of 200.
        std::snprintf(block, sizeof block,
                      "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>202401%02d120000\n<TRNAMT>-%d.25\n<FITID>F%08d\n"
                      "<NAME>MERCHANT %d\n<MEMO>CARD PURCHASE\n</STMTTRN>\n",
                      1 + i % 28, i % 500, i, i % 97);
        ofx += block;
    }
    ofx += "</BANKTRANLIST></OFX>\n";
    // The clock starts after the text is built, so only the parsing is measured. steady_clock
    // can't jump when the system time is changed.
    const auto start = std::chrono::steady_clock::now();
    const auto r = banking::parse_bank_statement(ofx, "big.ofx");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(r.ok()) << r.error;
    // The count proves that the speed does not come from leaving blocks out, and the id of the
    // last one that the reader got to the end.
    EXPECT_EQ(r.statement.transactions.size(), static_cast<std::size_t>(kBlocks));
    EXPECT_EQ(r.statement.transactions.back().transaction_id.value_or(""), "F00059999");
    // The limit is far above a linear pass but far below a quadratic one. If each unclosed element
    // were searched for its end tag up to the end of the text, 60,000 blocks would each scan about
    // half of some 8 MB, which is roughly 240 GB for a single element name.
    EXPECT_LT(ms, qv::test::time_bound(std::chrono::milliseconds(3000))) << "reading " << ofx.size() << " bytes took " << ms.count() << " ms";
}

// A file that closes its elements in one transaction and not in the others
// reads every transaction whole, under an OFX 1 or an OFX 2 header.
TEST(StatementFiles, OfxClosingSomeElementsAndNotOthersReadsEveryBlock) {
    const std::string expected =
        "2026-02-03 -12.4 Caf\xC3\xA9 M\xC3\xBC" "ller type=DEBIT id=MX-1 memo=Card 4411 | "
        "2026-02-10 1500 Payroll deposit type=CREDIT id=MX-2 memo=February | "
        "2026-02-17 -310.25 Harbor Rentals type=CHECK id=MX-3 check=1042";
    // One expected string serves both headers, so the version a file declares must not change how
    // its elements are closed.
    for (const bool xml : {false, true}) {
        const auto r = banking::parse_bank_statement(test::mixed_closing_ofx(xml), "mixed.ofx");
        EXPECT_EQ(statement_summary(r), expected) << (xml ? "VERSION:300" : "VERSION:102");
        // A block that lost its date or amount would be listed here, so an empty list shows that
        // all of them were read whole.
        EXPECT_TRUE(r.statement.skipped.empty()) << (xml ? "VERSION:300" : "VERSION:102");
        EXPECT_EQ(r.statement.account_id.value_or("-"), "004455667788");
        EXPECT_EQ(r.statement.end_date.value_or("-"), "2026-02-28");
    }
    // Each element judged where it stands, whichever comes first in the file.
    const struct {
        const char* name;
        std::string content;
        std::string expected;
    } cases[] = {
        {"unclosed first, closed after",
         ofx_block("<DTPOSTED>20240101\n<TRNAMT>-1\n<NAME>A\n") + ofx_block("<DTPOSTED>20240102</DTPOSTED>"
                                                                            "<TRNAMT>-2</TRNAMT><NAME>B</NAME>"),
         "2024-01-01 -1 A | 2024-01-02 -2 B"},
        {"a closed value over two lines keeps both",
         ofx_block("<DTPOSTED>20240101<TRNAMT>3<MEMO>line one\nline two</MEMO><NAME>C\n"),
         "2024-01-01 3 C memo=line one\nline two"},
        {"an end tag on the next line closes its element",
         ofx_block("<DTPOSTED>20240101\n</DTPOSTED>\n<TRNAMT>4\n<NAME>D\n</NAME>\n"), "2024-01-01 4 D"},
    };
    // In the first case DTPOSTED is open in one block and closed in the next, so a decision made
    // once per element name for the whole file would spoil one of them. The closed MEMO runs over
    // a line break and keeps both lines, where an unclosed value would end at that break. In the
    // last case the end tag on the next line must not be taken for the end of an element that was
    // already closed at the line break.
    for (const auto& c : cases)
        EXPECT_EQ(statement_summary(banking::parse_bank_statement(c.content, "x.ofx")), c.expected) << c.name;
}

// A header in another language is a header: the names European banks write
// are read with their dotted day-first dates and an unsigned amount beside
// its out/in mark; names the import doesn't know are refused as columns,
// never as a bad date.
TEST(StatementFiles, EuropeanHeadersAreReadAndUnknownOnesNamed) {
    // The same advice as in the test of unrecognised columns; both copies must match the reader's
    // message word for word, so a change of wording has to be made in both places.
    const std::string needs =
        ". A bank statement needs a date column (\"Date\" or \"Posting Date\") and an amount column (\"Amount\", "
        "or \"Debit\" and \"Credit\"), separated by commas. Rename the columns in a spreadsheet and save the file "
        "as CSV, then upload it again.";
    // An unsigned amount takes its sign from the mark beside it. A mark also overrides a sign:
    // -2.00 with "Credit" becomes 2, while 1.50 with an empty mark stays as it is. The German file
    // has two dates and takes the booking day, 02.03, not the value date, 03.03. Some literals are
    // split, as in "D\xC3\xA9" "bit", because a hex escape takes every hex digit that follows it
    // and would swallow the b.
    const std::vector<StatementCase> cases = {
        {"a Dutch bank's export", test::dutch_bank_csv(), "NL20INGB.csv",
         "2026-03-02 -23.449999999999999 Albert Heijn 1403 type=Betaalautomaat memo=Pasvolgnr:001 02-03-2026 17:21 | "
         "2026-03-05 2150 Werkgever BV type=Overschrijving memo=Salaris maart | "
         "2026-03-09 -1.25 Gemeente Utrecht type=Incasso memo=Parkeren"},
        {"German names, dotted dates, a value date beside the booking day",
         "Buchungstag,Valutadatum,Beg\xC3\xBCnstigter/Zahlungspflichtiger,Verwendungszweck,Betrag (EUR)\n"
         "02.03.2026,03.03.2026,Stadtwerke,Abschlag M\xC3\xA4rz,\"-84,00\"\n"
         "13.03.2026,13.03.2026,Arbeitgeber GmbH,Gehalt,\"2.310,55\"\n",
         "umsaetze.csv",
         "2026-03-02 -84 Stadtwerke memo=Abschlag M\xC3\xA4rz | 2026-03-13 2310.5500000000002 Arbeitgeber GmbH memo=Gehalt"},
        {"Spanish names", "Fecha,Concepto,Importe,Saldo\n02.03.26,Mercadona,-35.20,900.00\n", "movimientos.csv",
         "2026-03-02 -35.200000000000003 Mercadona"},
        {"French names, debit and credit columns",
         "Date op\xC3\xA9ration,Libell\xC3\xA9,D\xC3\xA9" "bit,Cr\xC3\xA9" "dit\n02/03/2026,Boulangerie,4.10,\n"
         "15/03/2026,Virement,,120.00\n",
         "releve.csv", "2026-03-02 -4.0999999999999996 Boulangerie | 2026-03-15 120 Virement"},
        {"Debit/Credit marks beside signed amounts: the mark decides",
         "Datum,Naam,Bedrag,Debit/Credit\n2026-03-02,Shop,-5.00,Debit\n2026-03-03,Refund,-2.00,Credit\n"
         "2026-03-04,Fee,1.50,\n",
         "x.csv", "2026-03-02 -5 Shop | 2026-03-03 2 Refund | 2026-03-04 1.5 Fee"},
        {"a mark that says neither", "Datum,Naam,Bedrag,Af Bij\n20260302,Shop,5.00,Maybe\n", "x.csv",
         "refused: Line 2 of the CSV file has a mark in the \"Af Bij\" column that says neither out nor in (such as "
         "\"Af\" or \"Bij\", "
         "\"Debit\" or \"Credit\"): \"Maybe\". Fix that line in the file (or remove it) and upload it again."},
        {"names the import doesn't know are columns, not a bad date",
         "S\xC4\x85skaitos Nr.,Operacijos data,Suma\nLT12,2026-03-02,-5.00\n", "israsas.csv",
         "refused: The CSV file's columns weren't recognised: its first line has \"S\xC4\x85skaitos Nr.\", "
         "\"Operacijos data\", \"Suma\"" + needs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statement_summary(banking::parse_bank_statement(c.content, c.filename)), c.expected) << c.name;
    // The payee is the Dutch file's "Naam / Omschrijving" column.
    const auto dutch = banking::parse_bank_statement(test::dutch_bank_csv(), "NL20INGB.csv");
    // The index counts from zero, so this is the second column, though the file's text column for
    // remarks could also pass for a description.
    EXPECT_EQ(dutch.statement.payee_column.value_or(-1), 1);
    // A dotted date is day first whatever order the slashes of the file take.
    EXPECT_EQ(banking::normalize_csv_date("02.03.2026", banking::CsvDateOrder::MonthFirst), "2026-03-02");
    // A two-digit year and a time behind the date are both accepted in the dotted form, and the
    // time is dropped.
    EXPECT_EQ(banking::normalize_csv_date("2.3.26 10:15", banking::CsvDateOrder::MonthFirst), "2026-03-02");
    // Text that can't be read as a date comes back unchanged, with no error, so a caller has to
    // check the form of the result before using it as a date.
    EXPECT_EQ(banking::normalize_csv_date("1.2.202", banking::CsvDateOrder::MonthFirst), "1.2.202");
}

// A column that says debit or credit signs the unsigned amounts beside it,
// whatever it is called; a header is found where it stands, its repeat is
// passed over, and another line of column names is refused as a header.
TEST(StatementFiles, DebitCreditColumnsAndHeadersWhereTheyStand) {
    // A column sets the sign only if its cells speak of direction. DR and CR do, and still appear
    // as the type. Once a column has shown debit and credit, a "transfer" in it is refused, since
    // its unsigned amount could go either way. Amounts that already have signs keep them: "CHECK"
    // is no direction, and -40 stays -40. The letter c under "Status" does not count as credit. A
    // repeated header is matched without regard to case, but "Payee" in place of "Description"
    // makes it a different one.
    const std::vector<StatementCase> cases = {
        {"debit amount and credit amount are the two amount columns",
         "Transaction Date,Description,Debit Amount,Credit Amount\n01/15/2024,Coffee,4.50,\n01/16/2024,Refund,,2.00\n",
         "x.csv", "2024-01-15 -4.5 Coffee | 2024-01-16 2 Refund"},
        {"an amount with its unit, a settlement date beside the trade date",
         "Run Date,Description,Amount ($),Settlement Date\n01/02/2026,Dividend,12.34,\n", "x.csv",
         "2026-01-02 12.34 Dividend"},
        {"a \"Type\" column of DR and CR", "Date,Payee,Amount,Type\n2026-03-02,Shop,5.00,DR\n2026-03-03,Refund,2.00,CR\n",
         "x.csv", "2026-03-02 -5 Shop type=DR | 2026-03-03 2 Refund type=CR"},
        {"a \"Transaction Type\" column with a value that is neither",
         "Date,Description,Amount,Transaction Type\n2026-03-02,Shop,5.00,debit\n2026-03-03,Move,2.00,transfer\n"
         "2026-03-04,Refund,1.00,credit\n",
         "x.csv",
         "refused: Line 3 of the CSV file has a mark in the \"Transaction Type\" column that says neither out nor in "
         "(such as \"Af\" or \"Bij\", \"Debit\" or \"Credit\"): \"transfer\". Fix that line in the file (or remove it) "
         "and upload it again."},
        {"signed amounts keep their signs beside DEBIT, CREDIT and CHECK",
         "Details,Posting Date,Description,Amount,Type\nDEBIT,03/02/2026,Shop,-5.00,DEBIT_CARD\n"
         "CREDIT,03/03/2026,Payroll,900.00,ACH_CREDIT\nCHECK,03/04/2026,Check 101,-40.00,CHECK_PAID\n",
         "chase.csv",
         "2026-03-02 -5 Shop type=DEBIT_CARD | 2026-03-03 900 Payroll type=ACH_CREDIT | "
         "2026-03-04 -40 Check 101 type=CHECK_PAID"},
        {"a column of cleared marks is no direction",
         "Date,Payee,Amount,Status\n2026-03-02,Shop,5.00,c\n2026-03-03,Fee,2.00,c\n", "x.csv",
         "2026-03-02 5 Shop | 2026-03-03 2 Fee"},
        {"a second, different header below the rows",
         "Date,Description,Amount\n2026-03-02,Shop,-5.00\nDate,Payee,Amount\n2026-03-03,Fee,-2.00\n", "x.csv",
         "refused: Line 3 of the CSV file is a header (column names \"Date\", \"Payee\", \"Amount\"), not a "
         "transaction, and it differs from the file's header on line 1. Remove line 3 (or split the file there) and "
         "upload it again."},
        {"the header repeated in any case at a page break",
         "Date,Description,Amount\n2026-03-02,Shop,-5.00\nDATE,DESCRIPTION,AMOUNT\n2026-03-03,Fee,-2.00\n", "x.csv",
         "2026-03-02 -5 Shop | 2026-03-03 -2 Fee"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statement_summary(banking::parse_bank_statement(c.content, c.filename)), c.expected) << c.name;
    // The repeat is listed as passed over.
    const auto repeated = banking::parse_bank_statement(cases.back().content, "x.csv");
    // Uses the last entry of the table, the repeated header, so a case added below it would change
    // what is tested here. The count is asserted first because the next lines read element 0.
    ASSERT_EQ(repeated.statement.skipped.size(), 1u);
    EXPECT_EQ(repeated.statement.skipped[0].number, 3);
    EXPECT_EQ(repeated.statement.skipped[0].reason, "the column names again");
}

// Roles that several header cells fit are settled by what the rows hold: a
// filled column over an empty twin, and a question where two are filled; a
// column of CR/DR words gives the sign whether the header names it or not.
TEST(StatementFiles, ColumnsChosenByWhatTheirCellsHold) {
    // An unmarked row takes the opposite direction of the marks in its column: with only CR
    // present, the blank rows go out, so 25.00 becomes -25; with only DR present, the blank 10.00
    // comes in. An empty column gives way to a filled one for dates and amounts alike. The signs
    // "- $12.50" and "+ $40.00" are read across the space and the currency sign. The two spaces
    // before "type=" stand for an empty description: names such as "Partner Name" and "Note" are
    // not taken as the payee.
    const std::vector<StatementCase> cases = {
        {"an empty value date beside a filled booking date",
         "Booking Date,Value Date,Partner Name,Type,Payment Reference,Amount (EUR),Original Amount\n"
         "2020-03-07,,Anna Weber,Income,Gift,328.00,\n2020-03-07,,Anna Weber,Outgoing Transfer,Back,-328.00,\n",
         "n26-fr.csv", "2020-03-07 328  type=Income | 2020-03-07 -328  type=Outgoing Transfer"},
        {"a total beside tip, tax and fee columns of zeros, a year-to-date column empty but on the summary row",
         ",ID,Datetime,Type,Status,Note,From,To,Amount (total),Amount (tip),Amount (tax),Amount (fee),"
         "Beginning Balance,Ending Balance,Year to Date Venmo Fees,Disclaimer\n"
         ",,,,,,,,,,,,$10.00,,,\n"
         ",3001,2023-01-05T10:00:00,Payment,Complete,Pizza,Ann Lee,Bob Ray,- $12.50,,0,0,,,,\n"
         ",3002,2023-01-06T11:30:00,Payment,Complete,Rent,Cara Diaz,Ann Lee,+ $40.00,,0,0,,,,\n"
         ",,,,,,,,,,,,,$37.50,$0.00,\n",
         "venmo.csv", "2023-01-05 -12.5  type=Payment | 2023-01-06 40  type=Payment"},
        {"an empty amount column beside filled debit and credit columns",
         "Date,Description,Amount,Debit,Credit\n1/2/2024,Shop,,5.00,\n1/3/2024,Pay,,,10.00\n", "x.csv",
         "2024-01-02 -5 Shop | 2024-01-03 10 Pay"},
        {"a card file's CR column without a header: the charges go out, the payment comes in",
         "Date,Description,Amount\n12/01/2020,JOHN LEWIS OXFORD ST,25.00,\n12/03/2020,WAITROSE 512,61.20,\n"
         "12/15/2020,PAYMENT RECEIVED - THANK YOU,\"1,234.56\",CR\n",
         "statement.csv",
         "2020-12-01 -25 JOHN LEWIS OXFORD ST | 2020-12-03 -61.200000000000003 WAITROSE 512 | "
         "2020-12-15 1234.5599999999999 PAYMENT RECEIVED - THANK YOU"},
        {"the same column named by the header", 
         "Date,Description,Amount,Debit/Credit\n12/01/2020,JOHN LEWIS OXFORD ST,25.00,\n"
         "12/15/2020,PAYMENT RECEIVED,100.00,CR\n",
         "statement.csv", "2020-12-01 -25 JOHN LEWIS OXFORD ST | 2020-12-15 100 PAYMENT RECEIVED"},
        {"an unnamed column of DR beside the charges: the rest come in",
         "Date,Description,Amount,\n12/01/2020,Shop,25.00,DR\n12/15/2020,Refund,10.00,\n", "statement.csv",
         "2020-12-01 -25 Shop | 2020-12-15 10 Refund"},
        {"words of both directions in a column the header calls something else",
         "Date,Description,Amount,Note\n12/01/2020,Shop,25.00,Debit\n12/15/2020,Refund,10.00,Credit\n", "x.csv",
         "2020-12-01 -25 Shop | 2020-12-15 10 Refund"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statement_summary(banking::parse_bank_statement(c.content, c.filename)), c.expected) << c.name;
    // The summary rows of figures above and below the lines are passed over, not joined to a line's text.
    const auto venmo = banking::parse_bank_statement(cases[1].content, cases[1].filename);
    // Index 1 is the case with the summary rows, so the order of the table matters here. Two
    // entries are expected, one for the row with the opening balance and one for the row with the
    // closing balance; the second stands directly below a transaction, where text would have been
    // joined.
    ASSERT_EQ(venmo.statement.skipped.size(), 2u);
    EXPECT_EQ(venmo.statement.skipped[1].reason, "no date");

    // Two filled amount columns: the fuller one is read, and the user is asked.
    const std::string two = "Date,Description,Amount,Amount (fee)\n1/2/2024,Shop,-5,-1\n1/3/2024,Pay,10,\n";
    const auto asked = banking::parse_bank_statement(two, "x.csv");
    EXPECT_EQ(statement_summary(asked), "2024-01-02 -5 Shop | 2024-01-03 10 Pay");
    // Exactly one question, asserted before element 0 is read. The statement is still read in full
    // with the reader's own choice, so the question doesn't block the import preview.
    ASSERT_EQ(asked.statement.column_questions.size(), 1u);
    EXPECT_EQ(asked.statement.column_questions[0].role, "amount");
    EXPECT_EQ(asked.statement.column_questions[0].columns, (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(asked.statement.column_questions[0].chosen, 2);
    // Choosing between named columns is not the same as assuming them: this flag is for files
    // without a header.
    EXPECT_FALSE(asked.statement.columns_assumed);
    // The answer is read and the question is gone.
    const auto answered = banking::parse_bank_statement(two, "x.csv", {.amount = 3});
    // Only one transaction is left, because the fee cell of the second row is empty and a row
    // without an amount is passed over. The pick is followed even where it reads fewer rows.
    EXPECT_EQ(statement_summary(answered), "2024-01-02 -1 Shop");
    EXPECT_TRUE(answered.statement.column_questions.empty());
    EXPECT_EQ(answered.statement.amount_column.value_or(-1), 3);
}

// A file without a line of column names is read by the columns' places, and
// says so: each role's column and the first row's cells for the screen,
// where every role can be picked again.
TEST(StatementFiles, HeaderlessFileSaysWhichColumnsItAssumed) {
    // The third column holds money out and the fourth money in, both without a sign, and nothing
    // in the file names them.
    const std::string posb = "14 Jan 2019,UMC-S,7.80,,MCDONALD'S (TAM KIOSK),SI SGP 14JAN\n"
                             "16 Jan 2019,ITR,,250.00,SALARY ACME PTE LTD,GIRO\n";
    const auto assumed = banking::parse_bank_statement(posb, "posb.csv");
    // Read by places, the third column is a plain amount, so the withdrawal comes out positive.
    // The salary row has nothing in that column and drops out, which is why the user needs to be
    // told about the assumption.
    EXPECT_EQ(statement_summary(assumed), "2019-01-14 7.7999999999999998 UMC-S");
    EXPECT_TRUE(assumed.statement.columns_assumed);
    // Six empty strings: the names are unknown, but the number of columns is kept, so a pick can
    // still refer to each of them.
    EXPECT_EQ(assumed.statement.columns, std::vector<std::string>(6));
    // The blank fourth cell stays in the list as an empty string. Leaving it out would move the
    // later samples one place away from their column numbers.
    EXPECT_EQ(assumed.statement.column_samples,
              (std::vector<std::string>{"14 Jan 2019", "UMC-S", "7.80", "", "MCDONALD'S (TAM KIOSK)", "SI SGP 14JAN"}));
    EXPECT_EQ(assumed.statement.date_column.value_or(-1), 0);
    EXPECT_EQ(assumed.statement.payee_column.value_or(-1), 1);
    EXPECT_EQ(assumed.statement.amount_column.value_or(-1), 2);
    // The bank's layout picked on the screen: money out, money in, the payee in the fifth column.
    const auto mapped = banking::parse_bank_statement(posb, "posb.csv", {.payee = 4, .withdrawal = 2, .deposit = 3});
    EXPECT_EQ(statement_summary(mapped), "2019-01-14 -7.7999999999999998 MCDONALD'S (TAM KIOSK) | "
                                         "2019-01-16 250 SALARY ACME PTE LTD");
    // Picking a withdrawal and a deposit column clears the assumed amount column. Column 2 would
    // otherwise hold two roles at once, as a plain amount and as a withdrawal.
    EXPECT_FALSE(mapped.statement.amount_column);
    EXPECT_EQ(mapped.statement.withdrawal_column.value_or(-1), 2);
    // A file with a header assumes nothing.
    EXPECT_FALSE(banking::parse_bank_statement("Date,Description,Amount\n1/2/2024,A,1\n", "x.csv").statement.columns_assumed);
}
