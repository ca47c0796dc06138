// The columns of a CSV statement that several header cells could be, chosen
// by what the data rows hold, and the user's own picks over them. No
// std::expected: compiled by the fuzz build.
#include <algorithm>
#include <string>

#include "services/banking/statement_files.hpp"
#include "util/unicode_space.hpp"
#include "util/written_amounts.hpp"

namespace qv::banking {

namespace {

bool date_value(std::string_view cell) {
    for (CsvDateOrder order : {CsvDateOrder::MonthFirst, CsvDateOrder::DayFirst})
        if (is_real_statement_day(normalize_csv_date(cell, order))) return true;
    return false;
}

// An amount that moves money: zero and blank cells are no value (a fee
// column of 0.00 on every row is empty for the import).
bool amount_value(std::string_view cell) {
    const util::WrittenAmount a = util::read_written_amount(cell);
    if (a.reading == util::WrittenAmount::Reading::TwoWays) return true;
    return a.reading == util::WrittenAmount::Reading::Number && a.value != 0.0;
}

using ValueTest = bool (*)(std::string_view);

std::size_t values_in(std::size_t column, const std::vector<const std::vector<std::string>*>& rows, ValueTest test) {
    std::size_t n = 0;
    for (const auto* cells : rows)
        if (column < cells->size() && !util::trim_unicode_space((*cells)[column]).empty() && test((*cells)[column])) ++n;
    return n;
}

// Settles one role among its candidates; true when some candidate is filled.
bool settle_role(const char* role, const std::vector<std::size_t>& candidates, std::optional<std::size_t>& held,
                 const std::vector<const std::vector<std::string>*>& rows, ValueTest test,
                 std::vector<models::StatementColumnQuestion>& questions) {
    std::vector<std::int64_t> filled;
    std::size_t best = 0, best_count = 0;
    for (std::size_t c : candidates) {
        const std::size_t n = values_in(c, rows, test);
        if (n == 0) continue;
        filled.push_back(static_cast<std::int64_t>(c));
        if (n > best_count) {
            best = c;
            best_count = n;
        }
    }
    if (filled.empty()) return false;
    held = best;
    if (filled.size() >= 2) questions.push_back({role, std::move(filled), static_cast<std::int64_t>(best)});
    return true;
}

}  // namespace

std::vector<models::StatementColumnQuestion> settle_csv_columns(
    CsvStatementColumns& map, const std::vector<const std::vector<std::string>*>& rows) {
    std::vector<models::StatementColumnQuestion> questions;
    if (!settle_role("date", map.dates, map.date, rows, date_value, questions) && map.posted_date &&
        values_in(*map.posted_date, rows, date_value) > 0)
        map.date = map.posted_date;
    const bool amount = settle_role("amount", map.amounts, map.amount, rows, amount_value, questions);
    const bool out = settle_role("withdrawal", map.withdrawals, map.withdrawal, rows, amount_value, questions);
    const bool in = settle_role("deposit", map.deposits, map.deposit, rows, amount_value, questions);
    // An empty amount beside filled money-out and money-in columns: those hold the amounts.
    if (map.amount && !amount && (out || in)) map.amount.reset();
    return questions;
}

void apply_csv_column_picks(CsvStatementColumns& map, const models::StatementColumnPicks& picks, std::size_t width,
                            std::vector<models::StatementColumnQuestion>& questions) {
    const auto column = [&](const std::optional<std::int64_t>& v) -> std::optional<std::size_t> {
        if (!v || *v < 0 || static_cast<std::size_t>(*v) >= width) return std::nullopt;
        return static_cast<std::size_t>(*v);
    };
    const auto answered = [&](std::string_view role) {
        std::erase_if(questions, [&](const models::StatementColumnQuestion& q) { return q.role == role; });
    };
    if (const auto c = column(picks.date)) {
        map.date = c;
        answered("date");
    }
    if (const auto c = column(picks.payee)) map.description = c;
    const auto amount = column(picks.amount), out = column(picks.withdrawal), in = column(picks.deposit);
    if (amount || out || in) {
        map.amount = amount;
        map.withdrawal = out;
        map.deposit = in;
        for (std::string_view role : {"amount", "withdrawal", "deposit"}) answered(role);
    }
}

}  // namespace qv::banking
