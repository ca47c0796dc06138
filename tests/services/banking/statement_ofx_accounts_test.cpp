// OFX files holding the statements of several accounts: only the one account
// with lines is read (with its own account and period), several accounts with
// lines and investment statements are refused, empty statements are passed
// over.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "services/banking/statement_files.hpp"
#include "support/time_bound.hpp"

using namespace qv;

namespace {

// An OFX 1.x download, leaf elements unclosed as banks write them.
std::string ofx_download(const std::string& messages) {
    // The header ends at the blank line, and the messages go between the sign-on block and the
    // closing tag. The text handed in has to close its own aggregates and end with a newline. FI
    // lies in the sign-on block, outside any statement.
    return "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
           "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n<SIGNONMSGSRSV1><SONRS>\n"
           "<DTSERVER>20240301120000\n<FI>\n<ORG>Harbour Savings Bank\n<FID>4417\n</FI>\n</SONRS></SIGNONMSGSRSV1>\n" +
           messages + "</OFX>\n";
}

// The values have no end tags, so each one ends where the line does. TRNTYPE is OTHER throughout,
// which leaves the sign of the amount as the one sign of direction.
std::string bank_line(const std::string& fitid, const std::string& posted, const std::string& amount,
                      const std::string& name) {
    return "<STMTTRN>\n<TRNTYPE>OTHER\n<DTPOSTED>" + posted + "\n<TRNAMT>" + amount + "\n<FITID>" + fitid +
           "\n<NAME>" + name + "\n</STMTTRN>\n";
}

// With empty lines this gives a statement that still has its account and period but no
// transaction, the kind that is passed over when another account has some. The end date is also
// used as the date of the balance.
std::string bank_statement(const std::string& acctid, const std::string& type, const std::string& start,
                           const std::string& end, const std::string& lines) {
    return "<STMTTRNRS>\n<TRNUID>1\n<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>021000021\n<ACCTID>" + acctid +
           "\n<ACCTTYPE>" + type + "\n</BANKACCTFROM>\n<BANKTRANLIST>\n<DTSTART>" + start + "\n<DTEND>" + end + "\n" +
           lines + "</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>1500.00\n<DTASOF>" + end +
           "\n</LEDGERBAL>\n</STMTRS>\n</STMTTRNRS>\n";
}

std::string bank_messages(const std::string& statements) {
    return "<BANKMSGSRSV1>\n" + statements + "</BANKMSGSRSV1>\n";
}

// A whole message set with one card statement, its period fixed to February 2024. Card accounts
// have no ACCTTYPE here, which is why the summaries show "-" in that place.
std::string card_messages(const std::string& acctid, const std::string& lines) {
    return "<CREDITCARDMSGSRSV1>\n<CCSTMTTRNRS>\n<TRNUID>2\n<CCSTMTRS>\n<CURDEF>USD\n<CCACCTFROM>\n<ACCTID>" + acctid +
           "\n</CCACCTFROM>\n<BANKTRANLIST>\n<DTSTART>20240201\n<DTEND>20240229\n" + lines +
           "</BANKTRANLIST>\n</CCSTMTRS>\n</CCSTMTTRNRS>\n</CREDITCARDMSGSRSV1>\n";
}

// Uses INVACCTFROM and INVTRANLIST where a bank statement has BANKACCTFROM and BANKTRANLIST. The
// account is fixed, so a refusal that lists it ends in 8800.
std::string investment_messages(const std::string& transactions) {
    return "<INVSTMTMSGSRSV1>\n<INVSTMTTRNRS>\n<TRNUID>3\n<INVSTMTRS>\n<DTASOF>20240229\n<CURDEF>USD\n<INVACCTFROM>\n"
           "<BROKERID>broker.example\n<ACCTID>77008800\n</INVACCTFROM>\n<INVTRANLIST>\n<DTSTART>20240201\n"
           "<DTEND>20240229\n" +
           transactions + "</INVTRANLIST>\n</INVSTMTRS>\n</INVSTMTTRNRS>\n</INVSTMTMSGSRSV1>\n";
}

// A trade has no STMTTRN in it. An investment account must therefore be counted as having lines by
// its own kinds of transaction too, or the file with a bank statement beside it would be read
// without a word about the trades.
const std::string kStockBuy =
    "<BUYSTOCK>\n<INVBUY>\n<INVTRAN>\n<FITID>B1\n<DTTRADE>20240205\n</INVTRAN>\n<SECID>\n<UNIQUEID>037833100\n"
    "<UNIQUEIDTYPE>CUSIP\n</SECID>\n<UNITS>10\n<UNITPRICE>180.00\n<TOTAL>-1800.00\n<SUBACCTSEC>CASH\n"
    "<SUBACCTFUND>CASH\n</INVBUY>\n<BUYTYPE>BUY\n</BUYSTOCK>\n";
// The opposite case: an ordinary STMTTRN inside an investment statement. Looking for that tag
// alone would take the dividend for a bank line.
const std::string kCashDividend = "<INVBANKTRAN>\n" + bank_line("D1", "20240215", "12.50", "DIVIDEND") +
                                  "<SUBACCTFUND>CASH\n</INVBANKTRAN>\n";

// "account type start..end: date amount description, …" or "refused: …".
std::string account_summary(const banking::StatementReadResult& r) {
    // Refusals and readings share one text form, so a table of cases can mix them. An absent
    // optional shows as "-".
    if (!r.ok()) return "refused: " + r.error;
    const auto& s = r.statement;
    std::string out = s.account_id.value_or("-") + " " + s.account_type.value_or("-") + " " +
                      s.start_date.value_or("-") + ".." + s.end_date.value_or("-") + ":";
    for (const auto& t : s.transactions) {
        char amount[32];
        // %g drops trailing zeros, so -4.50 in the file appears as -4.5 and -60.00 as -60 in the
        // expected texts.
        std::snprintf(amount, sizeof amount, "%g", t.amount);
        // The comma follows each line, the last included, so expected texts with lines end in a
        // comma and one without any ends in the colon.
        out += " " + t.date + " " + amount + " " + t.description + ",";
    }
    return out;
}

}  // namespace

TEST(StatementOfxAccounts, ReadsTheOneAccountWithLinesAndRefusesTheRest) {
    const std::string interest = bank_line("S1", "20240131", "3.21", "INTEREST PAID");
    const std::string coffee = bank_line("C1", "20240203", "-4.50", "CORNER COFFEE");
    // Holds the number 2, so it fits just the cases in which exactly two accounts have lines.
    const std::string several = "refused: This file holds statements for 2 accounts: ";
    const std::string one_at_a_time = ". Download one account at a time, then import it.";
    const std::string investment =
        "refused: This is an investment statement; only bank and card statements can be imported.";
    struct Case {
        const char* name;
        std::string content;
        std::string expected;
    };
    // The ellipsis and the digits are separate literals because a hex escape runs on over every
    // hex digit after it: "\xA6" directly followed by 1234 would be read as one oversized escape.
    // An empty investment statement is refused when it stands alone but passed over beside a bank
    // statement with lines.
    const std::vector<Case> cases = {
        {"checking and savings both with lines",
         ofx_download(bank_messages(bank_statement("00991234", "CHECKING", "20240201", "20240229", coffee) +
                                    bank_statement("00995678", "SAVINGS", "20240101", "20240131", interest))),
         several + "account \xE2\x80\xA6" "1234 (checking), account \xE2\x80\xA6" "5678 (savings)" + one_at_a_time},
        {"the empty first statement is passed over; the reply names the other's account and period",
         ofx_download(bank_messages(bank_statement("00995678", "SAVINGS", "20240101", "20240131", "") +
                                    bank_statement("00991234", "CHECKING", "20240201", "20240229", coffee))),
         "00991234 CHECKING 2024-02-01..2024-02-29: 2024-02-03 -4.5 CORNER COFFEE,"},
        {"a bank and a card statement with lines",
         ofx_download(bank_messages(bank_statement("00991234", "MONEYMRKT", "20240201", "20240229", coffee)) +
                      card_messages("4111000043210", interest)),
         several + "account \xE2\x80\xA6" "1234 (money market), account \xE2\x80\xA6" "3210 (credit card)" +
             one_at_a_time},
        {"a card statement alone", ofx_download(card_messages("4111000043210", coffee)),
         "4111000043210 - 2024-02-01..2024-02-29: 2024-02-03 -4.5 CORNER COFFEE,"},
        {"an investment statement's cash lines", ofx_download(investment_messages(kCashDividend)), investment},
        {"an investment statement of trades only", ofx_download(investment_messages(kStockBuy)), investment},
        {"an empty investment statement", ofx_download(investment_messages("")), investment},
        {"a bank statement and an empty investment statement",
         ofx_download(investment_messages("") +
                      bank_messages(bank_statement("00991234", "CHECKING", "20240201", "20240229", coffee))),
         "00991234 CHECKING 2024-02-01..2024-02-29: 2024-02-03 -4.5 CORNER COFFEE,"},
        {"a bank statement and an investment statement with trades",
         ofx_download(bank_messages(bank_statement("00991234", "CHECKING", "20240201", "20240229", coffee)) +
                      investment_messages(kStockBuy)),
         several + "account \xE2\x80\xA6" "1234 (checking), account \xE2\x80\xA6" "8800 (investment)" + one_at_a_time},
        {"only empty bank statements: the first one's account and period",
         ofx_download(bank_messages(bank_statement("00995678", "SAVINGS", "20240101", "20240131", "") +
                                    bank_statement("00991234", "CHECKING", "20240201", "20240229", ""))),
         "00995678 SAVINGS 2024-01-01..2024-01-31:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(account_summary(banking::parse_bank_statement(c.content, "download.qfx")), c.expected) << c.name;

    // The institution is the file's, whichever statement is read.
    const auto r = banking::parse_bank_statement(ofx_download(card_messages("4111000043210", coffee)), "cards.ofx");
    // The name comes from the sign-on block shared by the whole file, so a card statement has it
    // although nothing in the statement itself gives it.
    EXPECT_EQ(r.statement.institution_name.value_or("-"), "Harbour Savings Bank");
}

// Tens of thousands of statement tags without end tags, and CDATA sections
// that never close, are each searched for once: such a file of a few
// megabytes is read (and refused) in well under a second.
TEST(StatementOfxAccounts, ManyStatementsAndUnclosedSectionsReadInLinearTime) {
    std::string many_statements = "<OFX>";
    // One transaction with a date and an amount whose name never ends. It holds enough to be read,
    // so this file is expected to succeed while the other is refused.
    std::string open_sections = "<OFX><STMTTRN><DTPOSTED>20240101<TRNAMT>1<NAME>";
    // Even rounds add a card statement without a line, odd rounds a bank statement with one, so
    // 100,000 of the 200,000 have lines. The texts grow to about 2.7 and 3 million bytes.
    // Searching the rest of the file anew from each open section would mean some 300 billion
    // steps.
    for (int i = 0; i < 200'000; ++i) {
        many_statements += i % 2 ? "<STMTRS><STMTTRN>" : "<CCSTMTRS>";
        open_sections += "<![CDATA[<NAME>";
    }
    // Both texts are built before the clock starts, so just the two readings are timed. A steady
    // clock does not jump when the system time is set.
    const auto start = std::chrono::steady_clock::now();
    const auto statements = banking::parse_bank_statement(many_statements, "a.ofx");
    const auto sections = banking::parse_bank_statement(open_sections, "b.ofx");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The 48 characters run up to and including the space after the colon. The account names that
    // follow are not compared.
    EXPECT_EQ(statements.error.substr(0, 48), "This file holds statements for 100000 accounts: ");
    EXPECT_TRUE(sections.ok()) << sections.error;
    EXPECT_LT(ms, qv::test::time_bound(std::chrono::milliseconds(3000)))
        << "reading " << many_statements.size() + open_sections.size() << " bytes took " << ms.count() << " ms";
}

namespace {

// Unlike card_messages it takes the period as well and adds no message set around the statement,
// so several can be joined and wrapped once by card_file.
std::string card_statement(const std::string& acctid, const std::string& start, const std::string& end,
                           const std::string& lines) {
    return "<CCSTMTTRNRS>\n<TRNUID>2\n<CCSTMTRS>\n<CURDEF>USD\n<CCACCTFROM>\n<ACCTID>" + acctid +
           "\n</CCACCTFROM>\n<BANKTRANLIST>\n<DTSTART>" + start + "\n<DTEND>" + end + "\n" + lines +
           "</BANKTRANLIST>\n</CCSTMTRS>\n</CCSTMTTRNRS>\n";
}

std::string card_file(const std::string& statements) {
    return ofx_download("<CREDITCARDMSGSRSV1>\n" + statements + "</CREDITCARDMSGSRSV1>\n");
}

}  // namespace

// Monthly statements of one account (one kind, number and type) are that
// account's: their lines are read once each by FITID, the period runs over
// them all; only lines of two different accounts refuse the file, each
// account named once.
TEST(StatementOfxAccounts, StatementsOfOneAccountAreReadAsOne) {
    // F2 is in this month and again in the next, so of the four lines in the two statements three
    // are different.
    const std::string feb = bank_line("F1", "20240203", "-4.50", "CORNER COFFEE") +
                            bank_line("F2", "20240227", "-60.00", "FUEL STOP");
    // March repeats the last line of February (the statements overlap).
    const std::string mar = bank_line("F2", "20240227", "-60.00", "FUEL STOP") +
                            bank_line("M1", "20240305", "25.00", "RETURN CREDIT");
    const std::string other = bank_line("O1", "20240210", "-8.00", "BOOKS");
    const std::string one_at_a_time = ". Download one account at a time, then import it.";
    struct Case {
        const char* name;
        std::string content;
        std::string expected;
    };
    // Lines keep the order of the file and are not sorted by date: with March first, FUEL STOP
    // stays where March gave it and February adds just the coffee. In the last case two numbers
    // both end in 8910, so they are named with six digits, 348910 and 218910, while the third
    // clashes with neither and keeps four.
    const std::vector<Case> cases = {
        {"two monthly statements of one card",
         card_file(card_statement("371449635395555", "20240201", "20240229", feb) +
                   card_statement("371449635395555", "20240301", "20240331", mar)),
         "371449635395555 - 2024-02-01..2024-03-31: 2024-02-03 -4.5 CORNER COFFEE, 2024-02-27 -60 FUEL STOP, "
         "2024-03-05 25 RETURN CREDIT,"},
        {"the later month first: the period still runs from the earliest start to the latest end",
         card_file(card_statement("371449635395555", "20240301", "20240331", mar) +
                   card_statement("371449635395555", "20240201", "20240229", feb)),
         "371449635395555 - 2024-02-01..2024-03-31: 2024-02-27 -60 FUEL STOP, 2024-03-05 25 RETURN CREDIT, "
         "2024-02-03 -4.5 CORNER COFFEE,"},
        {"two cards of two months each: each card named once",
         card_file(card_statement("371449635395555", "20240201", "20240229", feb) +
                   card_statement("371449635391234", "20240201", "20240229", other) +
                   card_statement("371449635395555", "20240301", "20240331", mar) +
                   card_statement("371449635391234", "20240301", "20240331", other)),
         "refused: This file holds statements for 2 accounts: account \xE2\x80\xA6" "5555 (credit card), account "
         "\xE2\x80\xA6" "1234 (credit card)" + one_at_a_time},
        {"one number as checking and as savings is two accounts",
         ofx_download(bank_messages(bank_statement("00991234", "CHECKING", "20240201", "20240229", feb) +
                                    bank_statement("00991234", "SAVINGS", "20240201", "20240229", other))),
         "refused: This file holds statements for 2 accounts: account \xE2\x80\xA6" "1234 (checking), account "
         "\xE2\x80\xA6" "1234 (savings)" + one_at_a_time},
        {"statements without an account number can't be shown to be one account",
         card_file(card_statement("", "20240201", "20240229", feb) + card_statement("", "20240301", "20240331", mar)),
         "refused: This file holds statements for 2 accounts: account without a number (credit card) in the file's "
         "statement 1, account without a number (credit card) in the file's statement 2" + one_at_a_time},
        {"two cards ending alike are named by as much of their numbers as tells them apart",
         card_file(card_statement("4111000012348910", "20240201", "20240229", feb) +
                   card_statement("5500000043218910", "20240201", "20240229", other) +
                   card_statement("377712345", "20240201", "20240229", other)),
         "refused: This file holds statements for 3 accounts: account \xE2\x80\xA6" "348910 (credit card), account "
         "\xE2\x80\xA6" "218910 (credit card), account \xE2\x80\xA6" "2345 (credit card)" + one_at_a_time},
    };
    for (const auto& c : cases)
        EXPECT_EQ(account_summary(banking::parse_bank_statement(c.content, "cards.ofx")), c.expected) << c.name;

    // The repeated line is named, with the first block that gave its FITID
    // (blocks counted from 1 in the file).
    const auto r = banking::parse_bank_statement(cases[0].content, "cards.ofx");
    // Checked with ASSERT because the next lines index the first element, which must exist.
    ASSERT_EQ(r.statement.skipped.size(), 1u);
    // February gives blocks 1 and 2, March 3 and 4. F2 is block 2 and comes again as block 3, so 3
    // is the one skipped and 2 the one named in the reason. This rests on the first case keeping
    // February ahead of March.
    EXPECT_EQ(r.statement.skipped[0].number, 3);
    EXPECT_EQ(r.statement.skipped[0].reason, "the same transaction id (FITID) as transaction 2, so it is imported once");
}
