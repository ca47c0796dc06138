// The CSV statement reader. No std::expected: compiled by the fuzz build.
#include <string>
#include <vector>

#include "services/banking/statement_files.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::banking {

namespace {

bool csv_has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool csv_digit(char c) { return c >= '0' && c <= '9'; }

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

std::string csv_two_digits(std::string_view digits) {
    return digits.size() == 1 ? "0" + std::string(digits) : std::string(digits);
}

// Leftmost match of (\d{1,2})[/-](\d{1,2})[/-](\d{4}) as a backtracking
// search finds it (longer month and day tried first): "YYYY-MM-DD".
std::optional<std::string> month_first_date(std::string_view s) {
    auto digit_at = [&](std::size_t i) { return i < s.size() && csv_digit(s[i]); };
    auto sep_at = [&](std::size_t i) { return i < s.size() && (s[i] == '/' || s[i] == '-'); };
    for (std::size_t start = 0; start < s.size(); ++start) {
        if (!digit_at(start)) continue;
        for (std::size_t mlen : {std::size_t{2}, std::size_t{1}}) {
            if (mlen == 2 && !digit_at(start + 1)) continue;
            const std::size_t sep1 = start + mlen;
            if (!sep_at(sep1)) continue;
            for (std::size_t dlen : {std::size_t{2}, std::size_t{1}}) {
                const std::size_t day = sep1 + 1;
                if (!digit_at(day) || (dlen == 2 && !digit_at(day + 1))) continue;
                const std::size_t sep2 = day + dlen;
                if (!sep_at(sep2)) continue;
                const std::size_t year = sep2 + 1;
                if (!(digit_at(year) && digit_at(year + 1) && digit_at(year + 2) && digit_at(year + 3))) continue;
                return std::string(s.substr(year, 4)) + "-" + csv_two_digits(s.substr(start, mlen)) + "-" +
                       csv_two_digits(s.substr(day, dlen));
            }
        }
    }
    return std::nullopt;
}

// First "DDDD-DD-DD" anywhere in the cell.
std::optional<std::string> iso_date_in(std::string_view s) {
    if (s.size() < 10) return std::nullopt;
    for (std::size_t i = 0; i + 10 <= s.size(); ++i) {
        bool fits = s[i + 4] == '-' && s[i + 7] == '-';
        constexpr std::size_t kIsoDigitAt[] = {0, 1, 2, 3, 5, 6, 8, 9};
        for (std::size_t k : kIsoDigitAt) fits = fits && csv_digit(s[i + k]);
        if (fits) return std::string(s.substr(i, 10));
    }
    return std::nullopt;
}

// The date cell normalised by the three patterns in turn, else unchanged.
std::string normalize_csv_date(std::string_view cell) {
    if (auto d = month_first_date(cell)) return *d;
    if (auto d = iso_date_in(cell)) return *d;
    bool eight_digits = cell.size() == 8;
    for (char c : cell) eight_digits = eight_digits && csv_digit(c);
    if (eight_digits)
        return std::string(cell.substr(0, 4)) + "-" + std::string(cell.substr(4, 2)) + "-" +
               std::string(cell.substr(6, 2));
    return std::string(cell);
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

// What one data row gives: a transaction, nothing (skipped) or a refusal.
struct CsvRowOutcome {
    std::optional<models::ParsedTransaction> transaction;
    std::string error;
};

CsvRowOutcome read_csv_row(const std::vector<std::string>& cells, const CsvStatementColumns& map, std::size_t line) {
    CsvRowOutcome out;
    const std::string* date_cell = csv_cell_at(cells, map.date);
    if (!date_cell) return out;
    const std::string date = normalize_csv_date(*date_cell);
    if (date.empty()) return out;

    // The amount first read without judging the date: a row that the amount
    // skips (zero, or both deposit and withdrawal empty) is skipped whatever
    // its date says.
    double amount = 0.0;
    const std::string* bad_amount = nullptr;
    if (map.amount) {
        const std::string* cell = csv_cell_at(cells, map.amount);
        if (!cell) return out;
        auto v = parse_statement_amount(*cell);
        if (!v) bad_amount = cell;
        else if (*v == 0.0) return out;
        else amount = *v;
    } else {
        const std::string* withdrawal_cell = csv_cell_at(cells, map.withdrawal);
        const std::string* deposit_cell = csv_cell_at(cells, map.deposit);
        const std::optional<double> withdrawal =
            withdrawal_cell ? parse_statement_amount(*withdrawal_cell) : std::optional<double>(0.0);
        const std::optional<double> deposit =
            deposit_cell ? parse_statement_amount(*deposit_cell) : std::optional<double>(0.0);
        if (!deposit) bad_amount = deposit_cell;
        else if (!withdrawal) bad_amount = withdrawal_cell;
        else if (deposit_cell && *deposit > 0) amount = *deposit;
        else if (*withdrawal > 0) amount = -*withdrawal;
        else return out;
    }
    if (!is_real_statement_day(date)) {
        out.error = csv_line_refusal(line, "a date", *date_cell);
        return out;
    }
    if (bad_amount) {
        out.error = csv_line_refusal(line, "an amount", *bad_amount);
        return out;
    }
    models::ParsedTransaction t;
    t.date = date;
    t.amount = amount;
    const std::string* description = csv_cell_at(cells, map.description);
    t.description = description ? *description : std::string("Unknown");
    t.memo = csv_optional_cell(cells, map.memo);
    t.check_number = csv_optional_cell(cells, map.check_number);
    t.transaction_type = csv_optional_cell(cells, map.transaction_type);
    out.transaction = std::move(t);
    return out;
}

}  // namespace

CsvStatementColumns map_csv_statement_columns(std::string_view lower_first_line) {
    CsvStatementColumns m;
    const std::vector<std::string> cells = split_csv_cells(lower_first_line);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string_view c = cells[i];
        if (csv_has(c, "date") && !csv_has(c, "post")) m.date = i;
        else if (csv_has(c, "post") && csv_has(c, "date")) m.posted_date = i;
        else if (c == "amount" || csv_has(c, "transaction amount")) m.amount = i;
        else if (c == "credit") m.deposit = i;
        else if (c == "debit" || csv_has(c, "withdrawal")) m.withdrawal = i;
        else if (csv_has(c, "deposit")) m.deposit = i;
        else if (csv_has(c, "description") || csv_has(c, "narrative")) m.description = i;
        else if (c == "memo" || c == "notes") m.memo = i;
        else if (csv_has(c, "check") && (csv_has(c, "num") || csv_has(c, "slip") || csv_has(c, "#"))) m.check_number = i;
        else if (c == "type" || c == "transaction type") m.transaction_type = i;
    }
    if (!m.date) m.date = m.posted_date;
    if (!m.date && !m.amount) {
        m.date = 0;
        m.description = 1;
        m.amount = 2;
    }
    return m;
}

StatementReadResult parse_csv_statement(std::string_view content) {
    StatementReadResult out;
    if (content.empty()) return out;
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0;;) {
        const std::size_t lf = content.find('\n', pos);
        std::string_view line = content.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
    }
    const std::string first = util::ascii_lower(lines.front());
    const bool header = csv_has(first, "date") || csv_has(first, "amount") || csv_has(first, "description") ||
                        csv_has(first, "transaction");
    const CsvStatementColumns map = map_csv_statement_columns(first);
    if (!map.date) {
        out.error = "The CSV file's first line names no date column, so no line can be imported. Add a header with a "
                    "Date column.";
        return out;
    }
    for (std::size_t i = header ? 1 : 0; i < lines.size(); ++i) {
        if (util::trim_unicode_space(lines[i]).empty()) continue;
        const std::vector<std::string> cells = split_csv_cells(lines[i]);
        if (cells.size() < 2) continue;
        CsvRowOutcome row = read_csv_row(cells, map, i + 1);
        if (!row.error.empty()) {
            out.error = std::move(row.error);
            out.statement = {};
            return out;
        }
        if (row.transaction) out.statement.transactions.push_back(std::move(*row.transaction));
    }
    return out;
}

}  // namespace qv::banking
