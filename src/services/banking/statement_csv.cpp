// The CSV statement reader. No std::expected: compiled by the fuzz build.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "services/banking/statement_files.hpp"
#include "util/csv_layout.hpp"
#include "util/text.hpp"
#include "util/text_lines.hpp"
#include "util/unicode_space.hpp"
#include "util/written_amounts.hpp"

namespace qv::banking {

namespace {

bool csv_has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Cells of one line: a double quote toggles a quoted stretch and is dropped,
// a comma outside quotes ends a cell, every cell trimmed.
std::vector<std::string> split_csv_cells(std::string_view line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.emplace_back(util::trim_unicode_space(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.emplace_back(util::trim_unicode_space(cell));
    return cells;
}

// The column names of European banks' exports (lower case, as the header
// cell is compared), by the role they hold. A name also fits with a unit
// after it ("bedrag (eur)").
enum class CsvRole { Date, PostedDate, Amount, Withdrawal, Deposit, Direction, Payee, Memo, Type };
struct CsvRoleName {
    CsvRole role;
    std::string_view name;
};
constexpr CsvRoleName kCsvEuropeanNames[] = {
    {CsvRole::PostedDate, "valutadatum"},
    {CsvRole::PostedDate, "valuta"},
    {CsvRole::PostedDate, "wertstellung"},
    {CsvRole::PostedDate, "rentedatum"},
    {CsvRole::PostedDate, "fecha valor"},
    {CsvRole::PostedDate, "f. valor"},
    {CsvRole::PostedDate, "data valuta"},
    {CsvRole::PostedDate, "date de valeur"},
    {CsvRole::PostedDate, "date valeur"},
    {CsvRole::Date, "datum"},
    {CsvRole::Date, "buchungstag"},
    {CsvRole::Date, "buchungsdatum"},
    {CsvRole::Date, "boekdatum"},
    {CsvRole::Date, "boekingsdatum"},
    {CsvRole::Date, "transactiedatum"},
    {CsvRole::Date, "fecha"},
    {CsvRole::Date, "fecha operaci\xC3\xB3n"},
    {CsvRole::Date, "fecha operacion"},
    {CsvRole::Date, "fecha de operaci\xC3\xB3n"},
    {CsvRole::Date, "data"},
    {CsvRole::Date, "data operazione"},
    {CsvRole::Date, "data contabile"},
    {CsvRole::Date, "date op\xC3\xA9ration"},
    {CsvRole::Date, "date d'op\xC3\xA9ration"},
    {CsvRole::Amount, "betrag"},
    {CsvRole::Amount, "bedrag"},
    {CsvRole::Amount, "importe"},
    {CsvRole::Amount, "montant"},
    {CsvRole::Amount, "importo"},
    {CsvRole::Amount, "umsatz"},
    {CsvRole::Withdrawal, "soll"},
    {CsvRole::Withdrawal, "debet"},
    {CsvRole::Withdrawal, "d\xC3\xA9" "bit"},
    {CsvRole::Withdrawal, "cargo"},
    {CsvRole::Withdrawal, "dare"},
    {CsvRole::Deposit, "haben"},
    {CsvRole::Deposit, "cr\xC3\xA9" "dit"},
    {CsvRole::Deposit, "abono"},
    {CsvRole::Deposit, "avere"},
    {CsvRole::Direction, "af bij"},
    {CsvRole::Direction, "af/bij"},
    {CsvRole::Direction, "bij/af"},
    {CsvRole::Direction, "debit/credit"},
    {CsvRole::Direction, "credit/debit"},
    {CsvRole::Direction, "d/c"},
    {CsvRole::Direction, "c/d"},
    {CsvRole::Direction, "dr/cr"},
    {CsvRole::Direction, "cr/dr"},
    {CsvRole::Direction, "soll/haben"},
    {CsvRole::Direction, "s/h"},
    {CsvRole::Payee, "naam / omschrijving"},
    {CsvRole::Payee, "naam/omschrijving"},
    {CsvRole::Payee, "naam"},
    {CsvRole::Payee, "naam tegenpartij"},
    {CsvRole::Payee, "omschrijving"},
    {CsvRole::Payee, "beguenstigter/zahlungspflichtiger"},
    {CsvRole::Payee, "beg\xC3\xBCnstigter/zahlungspflichtiger"},
    {CsvRole::Payee, "empf\xC3\xA4nger"},
    {CsvRole::Payee, "auftraggeber / beg\xC3\xBCnstigter"},
    {CsvRole::Payee, "auftraggeber/empf\xC3\xA4nger"},
    {CsvRole::Payee, "concepto"},
    {CsvRole::Payee, "libell\xC3\xA9"},
    {CsvRole::Payee, "libelle"},
    {CsvRole::Payee, "descrizione"},
    {CsvRole::Payee, "descripci\xC3\xB3n"},
    {CsvRole::Payee, "descripcion"},
    {CsvRole::Memo, "mededelingen"},
    {CsvRole::Memo, "verwendungszweck"},
    {CsvRole::Memo, "omschrijving-1"},
    {CsvRole::Memo, "observaciones"},
    {CsvRole::Memo, "causale"},
    {CsvRole::Type, "mutatiesoort"},
    {CsvRole::Type, "buchungstext"},
    {CsvRole::Type, "transactietype"},
};

bool csv_cell_is_name(std::string_view cell, std::string_view name) {
    if (!cell.starts_with(name)) return false;
    const std::string_view rest = cell.substr(name.size());
    return rest.empty() || rest.starts_with(" (") || rest.starts_with('(');
}

std::optional<CsvRole> csv_european_role(std::string_view cell) {
    for (const auto& r : kCsvEuropeanNames)
        if (csv_cell_is_name(cell, r.name)) return r.role;
    return std::nullopt;
}

// The sign a direction cell gives its amount: -1 out, +1 in, 0 for a blank
// cell (the amount as written); none for a mark it can't read.
std::optional<int> csv_direction_sign(std::string_view cell) {
    const std::string mark = util::ascii_lower(util::trim_unicode_space(cell));
    if (mark.empty()) return 0;
    for (std::string_view out : {"af", "d", "dr", "debit", "debet", "s", "soll", "-"})
        if (mark == out) return -1;
    for (std::string_view in : {"bij", "c", "cr", "credit", "h", "haben", "+"})
        if (mark == in) return 1;
    return std::nullopt;
}

// True for a line of column names, in whatever language: two cells or more
// with text, none of them a date or an amount other than zero.
bool csv_record_names_columns(std::string_view record) {
    std::size_t named = 0;
    for (const std::string& cell : split_csv_cells(record)) {
        if (cell.empty()) continue;
        for (CsvDateOrder order : {CsvDateOrder::MonthFirst, CsvDateOrder::DayFirst})
            if (is_real_statement_day(normalize_csv_date(cell, order))) return false;
        if (parse_statement_amount(cell).value_or(0.0) != 0.0) return false;
        ++named;
    }
    return named >= 2;
}

std::string csv_line_refusal(std::size_t line, std::string_view what, std::string_view cell) {
    return "Line " + std::to_string(line) + " of the CSV file has " + std::string(what) + " that can't be read: \"" +
           std::string(cell) + "\". Fix that line in the file (or remove it) and upload it again.";
}

const std::string* csv_cell_at(const std::vector<std::string>& cells, const std::optional<std::size_t>& column) {
    if (!column || *column >= cells.size()) return nullptr;
    return &cells[*column];
}

std::optional<std::string> csv_optional_cell(const std::vector<std::string>& cells, const std::optional<std::size_t>& c) {
    const std::string* v = csv_cell_at(cells, c);
    if (!v) return std::nullopt;
    return *v;
}

bool csv_cell_blank(const std::string* cell) { return !cell || util::trim_unicode_space(*cell).empty(); }

// What one data row gives: a transaction, the reason it is passed over
// ("no date": completes "line {n} has …"), or a refusal.
struct CsvRowOutcome {
    std::optional<models::ParsedTransaction> transaction;
    std::string skip_reason;
    std::string error;
};

CsvRowOutcome skipped_csv_row(std::string reason) {
    CsvRowOutcome out;
    out.skip_reason = std::move(reason);
    return out;
}

// The decimal mark of each amount column, decided over the whole file
// (util::DecimalMarkVote); none where no cell of the column shows one.
struct CsvAmountMarks {
    std::optional<util::DecimalMark> amount;
    std::optional<util::DecimalMark> withdrawal;
    std::optional<util::DecimalMark> deposit;
};

// An amount cell that can't be stored: unreadable, or readable two ways
// with nothing in its column to say which.
struct CsvBadAmount {
    const std::string* cell = nullptr;
    util::WrittenAmount reading;
};

// The sign a blank direction cell gives: where the column marks only one
// direction of unsigned amounts (a card file's "CR" beside its payments and
// nothing beside its charges), the other one; else 0 (the amount as written).
int csv_blank_direction(const std::vector<const std::vector<std::string>*>& rows,
                        const std::optional<std::size_t>& direction) {
    if (!direction) return 0;
    bool out = false, in = false;
    for (const auto* cells : rows) {
        if (*direction >= cells->size()) continue;
        const auto sign = csv_direction_sign((*cells)[*direction]);
        out |= sign == -1;
        in |= sign == 1;
    }
    return out == in ? 0 : (in ? -1 : 1);
}

// `direction_name`: the header cell of the direction column, for a refusal;
// `blank_direction`: the sign of a row whose direction cell is blank or
// absent (csv_blank_direction).
CsvRowOutcome read_csv_row(const std::vector<std::string>& cells, const CsvStatementColumns& map, std::size_t line,
                           const CsvDateOrderChoice& dates, const CsvAmountMarks& marks,
                           std::string_view direction_name, int blank_direction) {
    CsvRowOutcome out;
    const std::string* date_cell = csv_cell_at(cells, map.date);
    if (!date_cell) return skipped_csv_row("no date");
    const std::string date = normalize_csv_date(*date_cell, dates.order, dates.file_year);
    if (date.empty()) return skipped_csv_row("no date");

    // The amount first read without judging the date: a row that the amount
    // skips (zero, or both deposit and withdrawal empty) is skipped whatever
    // its date says.
    double amount = 0.0;
    CsvBadAmount bad;
    // The cell's amount (an absent cell reads as blank); a cell that can't be
    // stored is kept in `bad` (the first one) and reads as none.
    const auto read = [&](const std::string* cell, std::optional<util::DecimalMark> mark) -> std::optional<double> {
        if (!cell) return 0.0;
        util::WrittenAmount a = util::read_written_amount(*cell, mark);
        if (a.reading == util::WrittenAmount::Reading::Number && is_statement_amount(a.value)) return a.value;
        if (a.reading == util::WrittenAmount::Reading::Number) a.reading = util::WrittenAmount::Reading::Unreadable;
        if (!bad.cell) bad = {cell, a};
        return std::nullopt;
    };
    if (map.amount) {
        const std::string* cell = csv_cell_at(cells, map.amount);
        if (csv_cell_blank(cell)) return skipped_csv_row("no amount");
        const auto v = read(cell, marks.amount);
        if (v && *v == 0.0) return skipped_csv_row("an amount of zero");
        if (v) amount = *v;
        if (map.direction) {
            const std::string* mark = csv_cell_at(cells, map.direction);
            const auto sign = mark ? csv_direction_sign(*mark) : std::optional<int>(0);
            if (!sign) {
                const std::string column =
                    direction_name.empty() ? std::string() : " in the \"" + std::string(direction_name) + "\" column";
                out.error = "Line " + std::to_string(line) + " of the CSV file has a mark" + column +
                            " that says neither out nor in (such as \"Af\" or \"Bij\", \"Debit\" or \"Credit\"): \"" +
                            *mark + "\". Fix that line in the file (or remove it) and upload it again.";
                return out;
            }
            if (const int by = *sign != 0 ? *sign : blank_direction; by != 0) amount = by * std::fabs(amount);
        }
    } else {
        const std::string* withdrawal_cell = csv_cell_at(cells, map.withdrawal);
        const std::string* deposit_cell = csv_cell_at(cells, map.deposit);
        const std::optional<double> deposit = read(deposit_cell, marks.deposit);
        const std::optional<double> withdrawal = deposit ? read(withdrawal_cell, marks.withdrawal) : std::nullopt;
        if (deposit && withdrawal) {
            if (deposit_cell && *deposit > 0) amount = *deposit;
            else if (*withdrawal > 0) amount = -*withdrawal;
            else if (csv_cell_blank(withdrawal_cell) && csv_cell_blank(deposit_cell)) return skipped_csv_row("no amount");
            else return skipped_csv_row("no deposit or withdrawal above zero");
        }
    }
    if (!is_real_statement_day(date)) {
        out.error = csv_line_refusal(line, "a date", *date_cell);
        return out;
    }
    if (bad.cell && bad.reading.reading == util::WrittenAmount::Reading::TwoWays) {
        out.error = "Line " + std::to_string(line) + " of the CSV file has an amount that can be read two ways: " +
                    util::undecided_amount_words(*bad.cell, bad.reading) +
                    ". Write it with its decimals (1,234.00 or 1.234,00) in the file and upload it again.";
        return out;
    }
    if (bad.cell) {
        out.error = csv_line_refusal(line, "an amount", *bad.cell);
        return out;
    }
    models::ParsedTransaction t;
    t.date = date;
    t.amount = amount;
    const std::string* description = csv_cell_at(cells, map.description);
    // No payee column (the preview says so and offers the columns): blank, never a made-up name.
    t.description = description ? *description : std::string();
    t.memo = csv_optional_cell(cells, map.memo);
    t.check_number = csv_optional_cell(cells, map.check_number);
    t.transaction_type = csv_optional_cell(cells, map.transaction_type);
    out.transaction = std::move(t);
    return out;
}

// A file whose rows can't be read for want of columns: the first line's
// cells as written, and the columns a statement needs.
std::string csv_columns_refusal(std::string_view first_line) {
    std::string found;
    for (const std::string& cell : split_csv_cells(first_line)) {
        if (cell.empty()) continue;
        found += found.empty() ? "\"" : ", \"";
        found += cell + "\"";
    }
    return "The CSV file's columns weren't recognised: its first line has " +
           (found.empty() ? std::string("no column names") : found) +
           ". A bank statement needs a date column (\"Date\" or \"Posting Date\") and an amount column "
           "(\"Amount\", or \"Debit\" and \"Credit\"), separated by commas. Rename the columns in a spreadsheet "
           "and save the file as CSV, then upload it again.";
}

struct CsvDataRow {
    std::size_t line;  // counted from 1, the header included
    std::vector<std::string> cells;
};

// The decimal mark of a column, decided over every row of the file
// (util::DecimalMarkVote); nothing decided for no column.
util::DecimalMarkVote csv_column_vote(const std::vector<CsvDataRow>& rows, const std::optional<std::size_t>& column) {
    util::DecimalMarkVote vote;
    if (!column) return vote;
    for (const auto& row : rows)
        if (const std::string* cell = csv_cell_at(row.cells, column))
            vote.add(*cell, util::read_written_amount(*cell), row.line);
    return vote;
}

// The refusal of a file whose amount column shows both decimal marks, naming
// the column by its header cell where it has one; empty when no column does.
using CsvColumnVote = std::pair<std::optional<std::size_t>, const util::DecimalMarkVote*>;

std::string csv_mixed_marks_refusal(const std::vector<std::string>& columns,
                                    std::initializer_list<CsvColumnVote> votes) {
    for (const auto& [column, vote] : votes) {
        if (!column || !vote->mixed()) continue;
        const std::string name = *column < columns.size() && !columns[*column].empty()
                                     ? "the \"" + columns[*column] + "\" column"
                                     : "the amount column";
        return "In the CSV file, " + vote->mixed_words(name) +
               ". Write every amount of the column with the same decimal mark and upload it again.";
    }
    return {};
}

bool csv_has_amount_columns(const CsvStatementColumns& m) { return m.amount || m.withdrawal || m.deposit; }

// A line whose cells are separated by semicolons or tabs rather than commas
// (more of them than commas outside quotes). Such files often write decimal
// commas, which cut their amounts in two when read as commas.
bool csv_line_separated_otherwise(std::string_view line) {
    std::size_t commas = 0, others = 0;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == ',') ++commas;
        else if (!quoted && (c == ';' || c == '\t')) ++others;
    }
    return others > commas;
}

// The names a payee column goes by (lower case), best first: the plain names
// a bank writes for the payee, then names of a column that holds it among
// other text (Chase's "Details" holds DEBIT or CREDIT beside its
// "Description"). A cell that only contains one of the words ("original
// description", "payee (full)") ranks after every plain name.
struct CsvPayeeName {
    std::string_view name;
    int rank;
};
constexpr CsvPayeeName kCsvPayeeNames[] = {
    {"description", 0},   {"payee", 0},   {"payee name", 0}, {"merchant name", 0}, {"merchant", 0},
    {"transaction description", 0},       {"name", 1},       {"desc", 1},          {"narrative", 1},
    {"details", 1},       {"transaction details", 1},
};
constexpr std::string_view kCsvPayeeWords[] = {"description", "payee", "merchant", "narrative"};
constexpr int kCsvPayeeWordRank = 2;

// The rank of a lower-case header cell as a payee column; none when it names none.
std::optional<int> csv_payee_rank(std::string_view cell) {
    for (const auto& n : kCsvPayeeNames)
        if (cell == n.name) return n.rank;
    for (std::string_view w : kCsvPayeeWords)
        if (csv_has(cell, w)) return kCsvPayeeWordRank;
    return std::nullopt;
}

// A header record: its cells name a date column and an amount column (or
// the debit and credit pair), and it is cut by commas.
bool csv_names_statement_columns(std::string_view record) {
    const CsvStatementColumns m = map_csv_statement_columns(util::ascii_lower(record));
    return !m.guessed && m.date && csv_has_amount_columns(m) && !csv_line_separated_otherwise(record);
}

// A record that carries on the row above (a merchant text wrapped onto a
// line of its own): no date, no amount, some text and no cell of figures.
bool csv_continues_row_above(const std::vector<std::string>& cells, const CsvStatementColumns& map) {
    const auto blank_at = [&](const std::optional<std::size_t>& c) { return csv_cell_blank(csv_cell_at(cells, c)); };
    if (!blank_at(map.date) && cells.size() > 1) return false;
    if (cells.size() > 1 && !(blank_at(map.amount) && blank_at(map.withdrawal) && blank_at(map.deposit))) return false;
    if (cells.size() == 1 && parse_statement_amount(cells[0]).value_or(0.0) != 0.0) return false;
    // A row of figures (a closing balance and the period's fees below the
    // last line) is a summary, not wrapped text.
    bool text = false;
    for (const std::string& c : cells) {
        if (c.empty()) continue;
        if (cells.size() > 1 && parse_statement_amount(c)) return false;
        text = true;
    }
    return text;
}

// The continuation's text added to the description, after one blank.
void csv_join_continuation(models::ParsedTransaction& t, const std::vector<std::string>& cells) {
    for (const std::string& c : cells) {
        if (c.empty()) continue;
        if (!t.description.empty()) t.description += ' ';
        t.description += c;
    }
}

// True for a record holding the header's cells again (any case): a file
// that repeats its column names, at a page break or as its last line.
bool csv_repeats_header(const std::vector<std::string>& cells, const std::vector<std::string>& header) {
    if (cells.size() != header.size()) return false;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (util::ascii_lower(cells[i]) != util::ascii_lower(header[i])) return false;
    return true;
}

// True for a data row whose date cell is a column's name ("Date", "Run
// Date", "Datum") rather than a date: a line of column names.
bool csv_row_names_columns(const std::vector<std::string>& cells, const CsvStatementColumns& map) {
    const std::string* date_cell = csv_cell_at(cells, map.date);
    if (!date_cell || is_real_statement_day(normalize_csv_date(*date_cell, CsvDateOrder::MonthFirst))) return false;
    const CsvStatementColumns named = map_csv_statement_columns(util::ascii_lower(*date_cell));
    return !named.guessed && named.date.has_value();
}

std::string csv_header_row_refusal(const CsvDataRow& row, std::optional<std::size_t> header_line) {
    std::string names;
    for (const std::string& cell : row.cells) {
        if (cell.empty()) continue;
        names += names.empty() ? "\"" : ", \"";
        names += cell + "\"";
    }
    const std::string n = std::to_string(row.line);
    return "Line " + n + " of the CSV file is a header (column names " + names + "), not a transaction" +
           (header_line ? ", and it differs from the file's header on line " + std::to_string(*header_line) : "") +
           ". Remove line " + n + " (or split the file there) and upload it again.";
}

// True when some cell of the amount column is below zero: the file writes
// its amounts with their signs.
bool csv_amounts_signed(const std::vector<CsvDataRow>& rows, const std::optional<std::size_t>& column,
                        std::optional<util::DecimalMark> mark) {
    for (const auto& row : rows) {
        const std::string* cell = csv_cell_at(row.cells, column);
        if (!cell) continue;
        const util::WrittenAmount a = util::read_written_amount(*cell, mark);
        if (a.reading == util::WrittenAmount::Reading::Number && a.value < 0) return true;
    }
    return false;
}

}  // namespace

CsvStatementColumns map_csv_statement_columns(std::string_view lower_first_line) {
    CsvStatementColumns m;
    const std::vector<std::string> cells = split_csv_cells(lower_first_line);
    std::optional<int> payee_rank;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string_view c = cells[i];
        if (const auto role = csv_european_role(c)) {
            switch (*role) {
            case CsvRole::Date: m.dates.push_back(i); break;
            case CsvRole::PostedDate: m.posted_date = i; break;
            case CsvRole::Amount: m.amounts.push_back(i); break;
            case CsvRole::Withdrawal: m.withdrawals.push_back(i); break;
            case CsvRole::Deposit: m.deposits.push_back(i); break;
            case CsvRole::Direction: m.direction = i; break;
            case CsvRole::Memo: m.memo = i; break;
            case CsvRole::Type: m.transaction_type = i; break;
            case CsvRole::Payee:
                if (!payee_rank || 0 < *payee_rank) {
                    payee_rank = 0;
                    m.description = i;
                }
                break;
            }
        } else if (csv_has(c, "date") && (csv_has(c, "post") || csv_has(c, "settlement"))) m.posted_date = i;
        else if (csv_has(c, "date")) m.dates.push_back(i);
        else if (csv_cell_is_name(c, "amount") || csv_has(c, "transaction amount")) m.amounts.push_back(i);
        else if (c == "credit" || (csv_has(c, "credit") && csv_has(c, "amount"))) m.deposits.push_back(i);
        else if (c == "debit" || csv_has(c, "withdrawal") || (csv_has(c, "debit") && csv_has(c, "amount")))
            m.withdrawals.push_back(i);
        else if (csv_has(c, "deposit")) m.deposits.push_back(i);
        else if (const auto rank = csv_payee_rank(c)) {
            // The best-ranked payee name holds the role; among equals the first.
            if (!payee_rank || *rank < *payee_rank) {
                payee_rank = rank;
                m.description = i;
            }
        } else if (c == "memo" || c == "notes") m.memo = i;
        else if (csv_has(c, "check") && (csv_has(c, "num") || csv_has(c, "slip") || csv_has(c, "#"))) m.check_number = i;
        else if (c == "type" || c == "transaction type") m.transaction_type = i;
    }
    // Until the rows are looked at, the last of several cells holds a role.
    const auto last = [](const std::vector<std::size_t>& v) {
        return v.empty() ? std::nullopt : std::optional<std::size_t>(v.back());
    };
    m.date = last(m.dates);
    m.amount = last(m.amounts);
    m.withdrawal = last(m.withdrawals);
    m.deposit = last(m.deposits);
    if (!m.date) m.date = m.posted_date;
    if (!m.date && !m.amount) {
        m.date = 0;
        m.description = 1;
        m.amount = 2;
        m.guessed = true;
    }
    return m;
}

StatementReadResult parse_csv_statement(std::string_view content, const models::StatementColumnPicks& picks) {
    StatementReadResult out;
    if (content.empty()) return out;
    // LF, CR LF and a lone CR each end a line (util/text_lines.hpp); a quoted
    // cell that runs over line breaks is one record (util/csv_layout.hpp).
    const std::vector<util::CsvRecordLine> records = util::join_quoted_line_breaks(util::all_text_lines(content));
    // The header: the first record whose cells name a date and an amount
    // column, below any lines of account details; else the first line.
    const std::size_t at = util::find_csv_header_record(records, csv_names_statement_columns).value_or(0);
    const std::string& header_text = records[at].text;
    const std::string first = util::ascii_lower(header_text);
    // A line of names is a header in any language: it holds no date and no amount.
    const bool header = csv_has(first, "date") || csv_has(first, "amount") || csv_has(first, "description") ||
                        csv_has(first, "transaction") || csv_record_names_columns(header_text);
    CsvStatementColumns map = map_csv_statement_columns(first);
    if (at > 0) out.statement.header_reading = util::lines_above_header_words(records[at].line);
    if (header)
        for (std::string& name : split_csv_cells(header_text)) out.statement.columns.push_back(std::move(name));
    if (!map.date) {
        out.error = "The CSV file's first line names no date column, so no line can be imported. Add a header with a "
                    "Date column.";
        return out;
    }
    std::vector<CsvDataRow> rows;
    bool some_row = false, some_row_has_cells = false;
    for (std::size_t i = header ? at + 1 : 0; i < records.size(); ++i) {
        if (util::trim_unicode_space(records[i].text).empty()) {
            rows.push_back({records[i].line, {}});  // a blank record: it ends a wrapped row
            continue;
        }
        rows.push_back({records[i].line, split_csv_cells(records[i].text)});
        some_row = true;
        some_row_has_cells |= rows.back().cells.size() >= 2;
    }
    const std::vector<std::string> header_cells = header ? split_csv_cells(header_text) : std::vector<std::string>();
    const auto is_header_again = [&](const CsvDataRow& row) { return header && csv_repeats_header(row.cells, header_cells); };
    // The data rows' cells, and the widest of them: a column may stand past
    // the header's names (a column of marks the header doesn't name).
    std::vector<const std::vector<std::string>*> data;
    std::size_t width = header_cells.size();
    for (const auto& row : rows) {
        if (row.cells.size() < 2 || is_header_again(row)) continue;
        data.push_back(&row.cells);
        width = std::max(width, row.cells.size());
    }
    out.statement.columns.resize(width);
    if (!header) {
        // Columns taken by their places: the screen says which and shows what they hold.
        out.statement.columns_assumed = true;
        if (!data.empty()) out.statement.column_samples = *data.front();
    }
    // Roles that several header cells fit: the rows' values decide, then the user's picks.
    out.statement.column_questions = settle_csv_columns(map, data);
    if (!header) out.statement.column_questions.clear();
    apply_csv_column_picks(map, picks, width, out.statement.column_questions);
    const auto index = [](const std::optional<std::size_t>& c) {
        return c ? std::optional<std::int64_t>(static_cast<std::int64_t>(*c)) : std::nullopt;
    };
    out.statement.payee_column = index(map.description);
    out.statement.date_column = index(map.date);
    out.statement.amount_column = index(map.amount);
    out.statement.withdrawal_column = index(map.withdrawal);
    out.statement.deposit_column = index(map.deposit);
    // Rows that the column map can't read would all be passed over (or, cut
    // at decimal commas, read wrongly): the file is refused, naming its columns.
    const bool unreadable = (header && map.guessed) || !csv_has_amount_columns(map) ||
                            (!header && !some_row_has_cells) || csv_line_separated_otherwise(header_text);
    if (some_row && unreadable) {
        out = {};
        out.error = csv_columns_refusal(header_text);
        return out;
    }

    std::vector<CsvDateCell> date_cells;
    for (const auto& row : rows)
        if (const std::string* cell = row.cells.size() >= 2 ? csv_cell_at(row.cells, map.date) : nullptr)
            date_cells.push_back({row.line, *cell});
    const CsvDateOrderChoice order = choose_csv_date_order(date_cells);
    if (!order.error.empty()) {
        out.error = order.error;
        return out;
    }
    if (std::string reading = describe_csv_date_reading(date_cells, order.order, order.file_year); !reading.empty())
        out.statement.date_reading = std::move(reading);

    const util::DecimalMarkVote amount_vote = csv_column_vote(rows, map.amount);
    const util::DecimalMarkVote withdrawal_vote = csv_column_vote(rows, map.withdrawal);
    const util::DecimalMarkVote deposit_vote = csv_column_vote(rows, map.deposit);
    if (std::string mixed = csv_mixed_marks_refusal(out.statement.columns, {{map.amount, &amount_vote},
                                                                            {map.withdrawal, &withdrawal_vote},
                                                                            {map.deposit, &deposit_vote}});
        !mixed.empty()) {
        out = {};
        out.error = std::move(mixed);
        return out;
    }
    const CsvAmountMarks marks{amount_vote.mark(), withdrawal_vote.mark(), deposit_vote.mark()};
    // Amounts written without their sign beside a column saying debit or
    // credit, whatever that column is called: the column gives the sign.
    const bool signed_amounts = csv_amounts_signed(rows, map.amount, marks.amount);
    if (map.amount && !map.direction && !signed_amounts) map.direction = find_debit_credit_column(data, map);
    const int blank_direction = signed_amounts ? 0 : csv_blank_direction(data, map.direction);
    const std::string direction_name =
        map.direction && *map.direction < out.statement.columns.size() ? out.statement.columns[*map.direction] : "";
    bool after_transaction = false;  // the record before was a transaction or its continuation
    for (const auto& row : rows) {
        auto& skipped = out.statement.skipped;
        if (row.cells.empty()) {
            after_transaction = false;
            continue;
        }
        if (after_transaction && csv_continues_row_above(row.cells, map)) {
            csv_join_continuation(out.statement.transactions.back(), row.cells);
            continue;
        }
        after_transaction = false;
        if (row.cells.size() < 2) {
            skipped.push_back({"line", static_cast<std::int64_t>(row.line), "only one cell"});
            continue;
        }
        if (is_header_again(row)) {
            skipped.push_back({"line", static_cast<std::int64_t>(row.line), "the column names again"});
            continue;
        }
        CsvRowOutcome outcome = read_csv_row(row.cells, map, row.line, order, marks, direction_name, blank_direction);
        if (!outcome.error.empty()) {
            // A line of column names is refused as what it is, not as a bad date.
            if (csv_row_names_columns(row.cells, map))
                outcome.error = csv_header_row_refusal(
                    row, header ? std::optional<std::size_t>(records[at].line) : std::nullopt);
            out = {};
            out.error = std::move(outcome.error);
            return out;
        }
        if (outcome.transaction) {
            out.statement.transactions.push_back(std::move(*outcome.transaction));
            after_transaction = true;
        } else {
            skipped.push_back({"line", static_cast<std::int64_t>(row.line), std::move(outcome.skip_reason)});
        }
    }
    return out;
}

}  // namespace qv::banking
