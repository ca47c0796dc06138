/*
 * Works out fiscal year starts from the date's characters alone, and net income from account
 * totals. fiscal_year_start takes the connection lock itself; code already holding it can pass a
 * start month it has read to fiscal_year_start_date.
 */
#include "services/reports/fiscal_year.hpp"

#include <charconv>
#include <cstdio>

#include "db/connection.hpp"
#include "repositories/reports/statement_rows.hpp"
#include "services/reports/statement_amounts.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

// The whole of `text` as a decimal integer (a leading '+' allowed, and '-'
// when `allow_minus`); none otherwise.
std::optional<long> fiscal_parse_whole_number(std::string_view text, bool allow_minus) {
    // std::from_chars does not accept a leading '+', so it is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    else if (!allow_minus && !text.empty() && text.front() == '-') return std::nullopt;
    if (text.empty()) return std::nullopt;
    long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Checking `ptr` rejects trailing characters: "20x4" gives none, not 20.
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::string fiscal_year_start_date(std::string_view date, int start_month) {
    long year = 1970;
    if (date.size() >= 4)
        if (auto y = fiscal_parse_whole_number(date.substr(0, 4), true)) year = *y;
    long month = 1;
    if (date.size() >= 7)
        if (auto m = fiscal_parse_whole_number(date.substr(5, 2), false)) month = *m;
    // With start month 7, 2024-03-15 gives "2023-07-01" and 2024-07-01 gives "2024-07-01". A bare
    // "2024" counts as January, so it also falls in the year from 2023-07-01.
    if (month < start_month) --year;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04ld-%02d-01", year, start_month);
    return buf;
}

std::string fiscal_year_start(db::Database& db, std::string_view date) {
    auto g = db::lock_connection(db);
    return fiscal_year_start_date(date, repo::read_fiscal_year_start_month(g.conn()));
}

Result<double> net_income_where(db::Connection& conn, const repo::AccountTotalsQuery& q) {
    auto totals = repo::account_totals(conn, q);
    if (!totals) return fail(totals.error());
    // The amount stays in cents until this one conversion.
    return from_cents(net_income_cents(*totals));
}

}  // namespace qv::reports
