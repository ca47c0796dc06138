/*
 * Spreads revenue and expenses over one column per location. Both bases are first reduced to a
 * flat list of amounts, read together with the location names under the connection lock. After the
 * lock is released, a first pass over that list fixes the columns and a second adds each amount to
 * its account's line. Totals are taken last, once negligible lines are gone, so they agree with
 * the lines shown.
 */
#include "services/reports/location_profit_loss.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/connection.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/reports/statement_rows.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/statement_amounts.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

// One account's amount at one location, already on the side that counts as positive. Nothing after
// the reads depends on which basis produced it.
struct LocationAmount {
    std::string account_number;
    std::string account_name;
    std::optional<std::int64_t> location_id;
    double amount = 0.0;
    bool revenue = true;
};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes outside ASCII.
std::string location_lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Appends without merging; amounts of the same account and location meet later on the report line.
void location_add_figures(std::vector<LocationAmount>& out, const purchases::AccountLocationTotals& figures,
                          bool revenue) {
    for (const auto& [key, value] : figures)
        out.push_back(LocationAmount{key.account_number, value.account_name, key.location_id, value.amount, revenue});
}

// The column of each location id, and the "No location" column when present.
struct LocationColumns {
    std::vector<models::LocationColumn> columns;
    // Index into columns for each location id. The column without a location is not in here and
    // has its own index in no_location.
    std::unordered_map<std::int64_t, std::size_t> by_location;
    std::optional<std::size_t> no_location;
};

LocationColumns location_columns(const std::vector<LocationAmount>& amounts,
                                 const std::unordered_map<std::int64_t, std::string>& names) {
    LocationColumns c;
    bool any_unlocated = false;
    std::vector<std::int64_t> seen;
    for (const auto& a : amounts) {
        // Tested amount by amount, so a location whose amounts are each half a cent or less opens
        // no column, even if together they exceed it.
        if (std::fabs(a.amount) <= 0.005) continue;
        if (!a.location_id) {
            any_unlocated = true;
            continue;
        }
        if (std::find(seen.begin(), seen.end(), *a.location_id) != seen.end()) continue;
        seen.push_back(*a.location_id);
        auto it = names.find(*a.location_id);
        c.columns.push_back(models::LocationColumn{
            a.location_id, it != names.end() ? it->second : "Location " + std::to_string(*a.location_id)});
    }
    std::stable_sort(c.columns.begin(), c.columns.end(),
                     [](const auto& x, const auto& y) { return location_lower(x.name) < location_lower(y.name); });
    // Indexes are taken only after the sort, which moves the columns. The column without a
    // location is appended afterwards, so it stays last whatever the names are and shifts no
    // index.
    for (std::size_t i = 0; i < c.columns.size(); ++i) c.by_location[*c.columns[i].location_id] = i;
    if (any_unlocated) {
        c.no_location = c.columns.size();
        c.columns.push_back(models::LocationColumn{std::nullopt, "No location"});
    }
    return c;
}

// The sum of column `j` over the lines, rounded to cents.
double location_column_total(const std::vector<models::LocationReportLine>& lines, std::size_t j) {
    double sum = 0.0;
    // Needs j to be below the number of columns; each line is created with one amount per column.
    for (const auto& l : lines) sum += l.amounts[j];
    return round_cents(sum);
}

double location_lines_total(const std::vector<models::LocationReportLine>& lines) {
    double sum = 0.0;
    for (const auto& l : lines) sum += l.total;
    return round_cents(sum);
}

}  // namespace

Result<models::LocationProfitLossReport> compute_profit_loss_by_location(db::Database& db,
                                                                         std::string_view start_date,
                                                                         std::string_view end_date, bool cash_basis) {
    models::LocationProfitLossReport r;
    r.start_date = std::string(start_date);
    r.end_date = std::string(end_date);
    r.basis = cash_basis ? "cash" : "accrual";
    std::vector<LocationAmount> amounts;
    std::unordered_map<std::int64_t, std::string> names;
    {
        auto g = db::lock_connection(db);
        auto& conn = g.conn();
        // A start after the end skips the reads of amounts, which leaves a report without columns
        // or lines and with grand totals of zero.
        if (start_date <= end_date) {
            if (cash_basis) {
                auto figures = collect_cash_basis_figures(conn, start_date, end_date);
                if (!figures) return fail(figures.error());
                location_add_figures(amounts, figures->income, true);
                location_add_figures(amounts, figures->expenses, false);
                r.undated_settlement_count = figures->undated_settlement_count;
            } else {
                auto q = repo::AccountTotalsQuery::range(start_date, end_date);
                // Asks for the totals split by line location, so one account can return several
                // rows.
                q.by_location = true;
                auto totals = repo::account_totals(conn, q);
                if (!totals) return fail(totals.error());
                for (const auto& t : *totals) {
                    const StatementSection section = profit_loss_section(t.category, t.account_type_id);
                    if (section == StatementSection::None) continue;
                    // Net on the account's normal side: a debit-normal account with debits of 100
                    // and credits of 20 gives 80. The result is negative when the other side is
                    // larger.
                    const double amount = t.normal_balance == "credit" ? t.credit_total - t.debit_total
                                                                       : t.debit_total - t.credit_total;
                    amounts.push_back(LocationAmount{t.account_number, t.account_name, t.location_id, amount,
                                                     section == StatementSection::Income});
                }
            }
        }
        auto read_names = repo::read_location_names(conn);
        if (!read_names) return fail(read_names.error());
        names = std::move(*read_names);
    }

    const LocationColumns cols = location_columns(amounts, names);
    r.columns = cols.columns;
    const std::size_t n = r.columns.size();
    for (const auto& a : amounts) {
        std::optional<std::size_t> column;
        if (a.location_id) {
            if (auto it = cols.by_location.find(*a.location_id); it != cols.by_location.end()) column = it->second;
        } else {
            column = cols.no_location;
        }
        // Only amounts of half a cent or less can lack a column, since any larger one has opened
        // its own in the first pass.
        if (!column) continue;
        auto& lines = a.revenue ? r.revenue : r.expenses;
        // Lines are matched by account number within their section, and the first amount seen
        // supplies the account name.
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const auto& l) { return l.account_number == a.account_number; });
        if (line == lines.end()) {
            lines.push_back(models::LocationReportLine{a.account_number, a.account_name, std::vector<double>(n, 0.0), 0.0});
            line = std::prev(lines.end());
        }
        // Rounded after every addition, so fractions below half a cent do not build up: 0.004
        // added three times stays at 0.00.
        line->amounts[*column] = round_cents(line->amounts[*column] + a.amount);
        line->total = round_cents(line->total + a.amount);
    }
    // Both tests are needed: an account with 50 at one location and -50 at another totals 0.00 but
    // still has figures to show, so it is kept.
    auto negligible = [](const models::LocationReportLine& l) {
        return std::fabs(l.total) <= 0.005 &&
               std::all_of(l.amounts.begin(), l.amounts.end(), [](double v) { return std::fabs(v) <= 0.005; });
    };
    std::erase_if(r.revenue, negligible);
    std::erase_if(r.expenses, negligible);
    for (std::size_t j = 0; j < n; ++j) {
        r.total_revenue.push_back(location_column_total(r.revenue, j));
        r.total_expenses.push_back(location_column_total(r.expenses, j));
        r.net_income.push_back(round_cents(r.total_revenue[j] - r.total_expenses[j]));
    }
    // Summed from the line totals, not from the column totals, so the grand figures follow the
    // right-hand side of the lines.
    r.grand_total_revenue = location_lines_total(r.revenue);
    r.grand_total_expenses = location_lines_total(r.expenses);
    r.grand_net_income = round_cents(r.grand_total_revenue - r.grand_total_expenses);
    return r;
}

}  // namespace qv::reports
