// Readers of bank statement files: OFX 1.x (SGML, leaf elements unclosed),
// OFX 2.x (XML), QFX and CSV exports. Pure functions of the file's text and
// name; no database, no state, no std::expected (the clang fuzz build
// compiles these files). The text is already decoded (the screen decodes the
// file's bytes by its declared character set).
//
// A statement is read whole or not at all: a transaction whose date is not a
// real day or whose amount is not a number refuses the file, with a message
// naming the first such CSV line (counted from 1, the header included) or OFX
// transaction block (counted from 1 in the file). So does a file whose lines
// could land in the wrong account or on the wrong day: an OFX file with lines
// for more than one account, an investment statement, a CSV file whose date
// and amount columns are not recognised, a CSV file whose dates read day
// first on some lines and month first on others. Rows and blocks without a
// required value (no date, no amount, a zero amount, a line of one cell) are
// passed over and listed in `skipped` with the reason; blank lines are not
// listed. Every transaction of an accepted statement has a "YYYY-MM-DD" date
// naming a real day and a finite amount below 1e13 in size. The time taken is
// linear in the size of the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/banking/bank_transaction.hpp"

namespace qv::banking {

// The statement, or the reason the file was refused (`error` not empty; the
// statement is then empty).
struct StatementReadResult {
    models::ParsedStatement statement;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The column of each role in a CSV file; none when the first line names none.
struct CsvStatementColumns {
    std::optional<std::size_t> date;
    std::optional<std::size_t> posted_date;
    std::optional<std::size_t> amount;
    std::optional<std::size_t> withdrawal;
    std::optional<std::size_t> deposit;
    std::optional<std::size_t> description;
    std::optional<std::size_t> memo;
    std::optional<std::size_t> check_number;
    std::optional<std::size_t> transaction_type;
    // Whether the amount goes out or comes in ("Af"/"Bij", "Debit"/"Credit",
    // "S"/"H"), beside an amount column written without its sign.
    std::optional<std::size_t> direction;
    bool guessed = false;  // the first line named no date, posted date or amount: 0/1/2 taken
    // Every cell that fits the date, amount, withdrawal or deposit role, in
    // file order (the role above holds the last of them until the data rows
    // have been looked at: settle_csv_columns).
    std::vector<std::size_t> dates, amounts, withdrawals, deposits;
};

// The roles that several header cells fit, settled by the data rows (their
// cells): a column with values is taken over one without (a date column
// with a real day, an amount column with an amount other than zero); among
// filled columns the one with the most values, the first among equals, and
// the role is returned as a question for the user, naming the filled
// columns. A date column that no row fills gives way to a filled posted
// date, and an amount column that no row fills to filled withdrawal or
// deposit columns. With no filled column a role keeps the last cell's.
std::vector<models::StatementColumnQuestion> settle_csv_columns(
    CsvStatementColumns& map, const std::vector<const std::vector<std::string>*>& rows);

// The user's picks over the reader's columns (see StatementColumnPicks); a
// pick outside [0, width) is ignored. The questions of the roles picked are
// dropped: they have their answer.
void apply_csv_column_picks(CsvStatementColumns& map, const models::StatementColumnPicks& picks, std::size_t width,
                            std::vector<models::StatementColumnQuestion>& questions);

// The parts of a closed OFX text to read, each [begin, end), in file order:
// the account statements (STMTRS, CCSTMTRS or INVSTMTRS aggregates) of the
// one account holding transactions, a file of monthly statements giving one
// part per month; else the first bank or card statement; the whole text
// when it has no statement aggregate. Statements are of one account when
// they are of one kind (bank or card) with the same ACCTID and, for a bank
// account, the same ACCTTYPE. Refused (`error` set, no parts): transactions
// of more than one account ("This file holds statements for {n} accounts:
// …", each account named once), or an investment statement as the one to read.
struct OfxTextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};
struct OfxStatementSpans {
    std::vector<OfxTextSpan> parts;
    std::string error;
};
OfxStatementSpans choose_ofx_statements(std::string_view text);

// The order of a CSV file's d/d/yyyy dates: decided once for the whole file.
enum class CsvDateOrder { MonthFirst, DayFirst };

// The date order of the CSV file whose date cells are given with their line
// numbers: day first when some date's first number is above 12 (and its
// second is not), else month first. Refused (`error` set) when other dates
// can only be month first; the message names the first of them.
struct CsvDateOrderChoice {
    CsvDateOrder order = CsvDateOrder::MonthFirst;
    std::string error;
    // The latest year that a date cell writes with four digits: it places
    // the two-digit years of month-name dates (none when no cell has one).
    std::optional<int> file_year;
};
struct CsvDateCell {
    std::size_t line = 0;
    std::string_view cell;
};
CsvDateOrderChoice choose_csv_date_order(const std::vector<CsvDateCell>& cells);

// The date cell normalised to "YYYY-MM-DD" by the first of the patterns
// (\d{1,2})[/-](\d{1,2})[/-](\d{4}|\d{2}) anywhere (in `order`; a two-digit
// year by dates::year_of_two_digits, 6/12/15 is 2015-06-12, and not followed
// by a third digit), the same with dots and always day first (02.03.2026 is
// 2026-03-02), DDDD-DD-DD anywhere, DDDDDDDD as the whole cell; else the
// a date with its month's name at the start of the cell ("06 May 2020",
// "5-Jan-2026", "01 Jan 01", "Jan 5, 2026", "January 5 2026": English
// names, in full or of three letters, any case; a two-digit year in the
// century nearest `file_year`, else the 2000s); else the cell unchanged.
std::string normalize_csv_date(std::string_view cell, CsvDateOrder order,
                               std::optional<int> file_year = std::nullopt);

// How a file's d/d/y dates were read, for the preview: the order with the
// first such cell as example, and the two-digit-year window when some year
// has two digits; then how a two-digit year beside a month's name was read.
// Empty when no cell holds a d/d/y date or a month-name date of two-digit year.
std::string describe_csv_date_reading(const std::vector<CsvDateCell>& cells, CsvDateOrder order,
                                      std::optional<int> file_year = std::nullopt);

// Chooses the format, first rule that applies: a name ending ".ofx"/".qfx"
// (any case) is OFX; content holding "<OFX>" or "<ofx>" is OFX; a name ending
// ".csv" is CSV; content holding "OFXHEADER" or "<OFX" is OFX; else CSV.
// `picks` (a CSV file's columns the user picked for its roles) are read
// instead of those the reader would take; ignored for OFX.
StatementReadResult parse_bank_statement(std::string_view content, std::string_view filename,
                                         const models::StatementColumnPicks& picks = {});

// The OFX/QFX reader. Element names are upper case, matched exactly; CDATA
// sections in values are unwrapped. Only one account's statements are read
// (see choose_ofx_statements): its account is the first of them's, its period
// runs from the earliest DTSTART to the latest DTEND, and a transaction whose
// FITID an earlier one of the file had is passed over (listed in `skipped`),
// so statements that overlap give each transaction once. Refused: a
// reply whose STATUS (of SONRS, STMTTRNRS or CCSTMTTRNRS) has a CODE other
// than 0 (the message names the bank's code and message); a
// file with "<stmttrn>" blocks and no "<STMTTRN>" (tags in lower case), a
// block whose DTPOSTED gives no real day, a block whose TRNAMT is not a plain
// decimal number (read_ofx_amount: no thousands marks, no currency signs).
StatementReadResult parse_ofx_statement(std::string_view content);

// The CSV reader (see map_csv_statement_columns for the columns). A first
// line naming "date", "amount", "description" or "transaction", or holding two
// cells or more of which none is a date or an amount (column names in any
// language), is a header; any other first line is data and the columns are
// 0 date, 1 description, 2 amount, which the statement says
// (`columns_assumed`, a blank name per column and the first row's cells)
// for the screen to show before the import. Roles that several header
// cells fit are settled by the rows' cells (settle_csv_columns), and
// `picks` then replace any role's column. Lines end at LF, CR LF
// or a lone CR; a quoted cell over line breaks is one row
// (util::join_quoted_line_breaks). The header is the first of the first 30
// rows whose cells name a date and an amount column, comma-separated (lines
// of account details above it are passed over, and `header_reading` says
// how many); when none does, the first line as below. A row with no date
// and no amount right after a transaction (no blank line between) carries
// on its text: it is added to that transaction's description, not skipped.
// A row holding the header's cells again (any case) is passed over. Amounts
// written without a sign take it from a column that says debit or credit
// (find_debit_credit_column), whatever that column's header; where that
// column marks one direction only ("CR" beside the payments of a card file),
// a blank cell is the other.
// Refused: a first line that
// names an amount column but no date column; a file with data rows whose
// header names no date and amount columns, or without a header and with no
// row of two cells or more, or whose first line is cut by semicolons or tabs
// rather than commas (the message names the columns found and needed);
// dates in both orders (choose_csv_date_order); a data row whose date cell is
// no real day once normalised, or whose amount cell is not a number, or reads
// two ways ("1,234") while no other cell of its column shows the file's
// decimal mark (util::DecimalMarkVote; the message names the line and both
// readings), or whose direction cell reads neither out nor in (the message
// names the line and the column); a data row that can't be read and whose
// date cell names a date column is refused as a line of column names, not
// as a bad date. Each amount
// column is read with the decimal mark its cells show. The statement names the header's columns, the payee column (none when no
// header cell names a payee: every description is then empty, for the user
// to pick a column) and how the dates were read.
StatementReadResult parse_csv_statement(std::string_view content, const models::StatementColumnPicks& picks = {});

// The column map from the first line in lower case, cut into cells like a
// data row. Each cell takes the first role it fits; the last of several cells
// fitting one role holds it until the rows settle it (settle_csv_columns;
// every cell fitting is listed), except the payee (description): its names are
// ranked ("description", "payee", "merchant name" before "name", "desc",
// "details", before a cell that only contains "description", "payee",
// "merchant" or "narrative"), and the best, first among equals, holds it.
// "Amount" also fits with a unit after it ("amount ($)"); "debit amount" and
// "credit amount" are the withdrawal and the deposit; a settlement date is
// the posted date.
// The names European banks write hold their roles first, whole or with a
// unit after them ("bedrag (eur)"): "datum", "buchungstag", "fecha", "data"
// and the like as the date; value dates ("valutadatum", "date de valeur") as
// the posted date; "betrag", "bedrag", "importe", "montant", "importo" as the
// amount; "soll"/"haben", "débit"/"crédit", "cargo"/"abono" as withdrawal and
// deposit; "af bij", "debit/credit", "s/h" as the direction of an unsigned
// amount (a cell "Af", "D", "S" out, "Bij", "C", "H" in); "naam /
// omschrijving", "concepto", "libellé" and the like as the payee.
// Without a date, posted date and amount column the defaults 0/1/2 apply
// (date, description, amount).
CsvStatementColumns map_csv_statement_columns(std::string_view lower_first_line);

// The column of a CSV file's data rows (their cells) that says whether each
// amount goes out or comes in by its values, whatever its header (a column
// with no name in the header included): the first column holding no date or
// amount role whose non-blank cells are mostly "debit"/"credit", "DR"/"CR"
// or "D"/"C" (any case), with at least one word of two letters or more, or
// both directions, among them (a lone "c" may mark a cleared line). None
// when no column does.
std::optional<std::size_t> find_debit_credit_column(const std::vector<const std::vector<std::string>*>& rows,
                                                    const CsvStatementColumns& map);

// The text between the first "<name>" and the first "</name>" after it, its
// CDATA sections unwrapped, then trimmed; none when either tag is missing or
// the text is empty.
std::optional<std::string> extract_ofx_tag(std::string_view text, std::string_view name);

// The ASCII digits of the value: with 8 or more, "DDDD-DD-DD" from the first
// eight (20240115120000.000[-5:EST] gives 2024-01-15); else the value as
// given. Not checked against the calendar.
std::string normalize_ofx_date(std::string_view value);

// A CSV amount cell read alone (util::read_written_amount: a decimal point or
// comma, thousands marks, "(x)" and "x-" as minus x, "$", "£", "€" dropped).
// An empty cell gives 0 (no amount). None when it is not an amount, or reads
// two ways ("1,234"): the CSV reader decides those by their column.
std::optional<double> parse_statement_amount(std::string_view cell);

// An OFX TRNAMT: a plain decimal number, or one whose single decimal mark is
// a comma (OFX allows it and writes no thousands marks): "-200,00" is -200.
std::optional<double> read_ofx_amount(std::string_view text);

// A plain decimal number: optional sign, digits with an optional "." fraction
// (at least one digit), optional exponent; nothing else, not even blanks.
// None otherwise, and for results that are not finite or 1e13 or more in size.
std::optional<double> read_plain_decimal(std::string_view text);

// True for a finite amount below 1e13 in size (cents are lost in a double beyond).
bool is_statement_amount(double value);

// True for "YYYY-MM-DD" naming a day that exists.
bool is_real_statement_day(std::string_view date);

// OFX 1.x leaf elements closed, each open tag of an element the reader takes
// judged where it stands: when the next markup after it (outside CDATA
// sections) is its own end tag it is left as written, else the end tag is
// put where its value stops (before the next "<", line feed or carriage
// return outside a CDATA section, or at the end). So a file that closes an
// element in some blocks and not in others reads every block. One pass.
std::string close_ofx_elements(std::string_view content);

}  // namespace qv::banking
