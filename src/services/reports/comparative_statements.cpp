/*
 * Lines up several periods or dates of the same statement as columns of one report. The requested
 * dates are first turned into a column list, then each column's amounts are read under the
 * connection lock and merged into one line per account, with a value slot for every column. Totals
 * and subtotals are computed from those rounded values, so they agree with the lines shown. The
 * profit and loss takes its columns from the cash-basis statement or from accrual account totals,
 * and the balance sheet from the sheet of each date.
 */
#include "services/reports/comparative_statements.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/settings/nonprofit_wording.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/reports/statement_rows.hpp"
#include "services/reports/balance_sheet.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/statement_amounts.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

constexpr const char* kCompareDash = " \xE2\x80\x93 ";  // " – "
// Bounds the column loop for long periods: 60 columns cover five years by month or fifteen years
// by quarter.
constexpr std::size_t kCompareMaxColumns = 60;
constexpr const char* kCompareMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

Result<dates::CivilDate> compare_parse_date(std::string_view text) {
    auto d = dates::parse_civil_date(text);
    if (!d || d->year < 1) return fail(AppError::validation(std::string(text) + " is not a date"));
    return *d;
}

AppError compare_before_year_one() { return AppError::validation("The earlier period would start before the year 1"); }

// Moves a date back one year and clamps the day to the month's length, so 2024-02-29 gives
// 2023-02-28. A date in year 1 has no earlier year and gives nullopt, which callers turn into a
// refusal.
std::optional<dates::CivilDate> compare_prior_year(const dates::CivilDate& d) {
    if (d.year <= 1) return std::nullopt;
    dates::CivilDate p{d.year - 1, d.month, d.day};
    p.day = std::min(p.day, dates::days_in_month(p.year, p.month));
    return p;
}

models::ComparativeColumn compare_range_column(const dates::CivilDate& from, const dates::CivilDate& to) {
    const std::string a = dates::format_civil_date(from);
    const std::string b = dates::format_civil_date(to);
    return models::ComparativeColumn{a + kCompareDash + b, a, b};
}

Result<std::vector<models::ComparativeColumn>> compare_columns(const dates::CivilDate& start, const dates::CivilDate& end,
                                                               std::string_view mode) {
    std::vector<models::ComparativeColumn> out;
    if (mode == "months" || mode == "quarters") {
        const int step = mode == "months" ? 1 : 3;
        // Blocks start on the first of the start's month, so "quarters" are runs of three months
        // from there and not calendar quarters. 10 February to 5 September 2024 gives February to
        // April, May to July, and August to September.
        dates::CivilDate block{start.year, start.month, 1};
        while (block <= end && out.size() < kCompareMaxColumns) {
            const auto next = dates::add_months(block, step);
            // When no following block can be represented, the block runs to the last day of year
            // 9999 and the loop stops after adding it.
            const dates::CivilDate block_end = next ? *dates::add_days(*next, -1) : dates::CivilDate{9999, 12, 31};
            // Clipping keeps the first and last columns inside the requested period; a report from
            // 15 January starts with a column of 15 to 31 January.
            const dates::CivilDate from = std::max(block, start);
            const dates::CivilDate to = std::min(block_end, end);
            std::string label = kCompareMonths[block.month - 1];
            // A quarter's label ends with the month and year of its clipped end, so a full block
            // from November 2024 reads "Nov – Jan 2025".
            if (step == 1) label += " " + std::to_string(block.year);
            else label += std::string(kCompareDash) + kCompareMonths[to.month - 1] + " " + std::to_string(to.year);
            out.push_back(models::ComparativeColumn{label, dates::format_civil_date(from), dates::format_civil_date(to)});
            if (!next) break;
            block = *next;
        }
        return out;
    }
    out.push_back(compare_range_column(start, end));
    if (mode == "prior_year") {
        const auto from = compare_prior_year(start);
        const auto to = compare_prior_year(end);
        if (!from || !to) return fail(compare_before_year_one());
        out.push_back(compare_range_column(*from, *to));
    } else if (mode == "prior_period") {
        // The span is the distance between the two ends, one less than the number of days covered.
        // For 1 to 31 March 2024 it is 30: the earlier period ends on 29 February and starts 30
        // days before that, on 30 January, so it also covers 31 days.
        const std::int64_t span = dates::days_since_epoch(end) - dates::days_since_epoch(start);
        const auto last = dates::add_days(start, -1);
        const auto first = last ? dates::add_days(*last, -span) : std::nullopt;
        if (!first || first->year < 1) return fail(compare_before_year_one());
        out.push_back(compare_range_column(*first, *last));
    }
    return out;
}

// One account's figure in one column. The amount may still carry fractions of a cent on the
// accrual basis; it is rounded when it is placed in a report line.
struct CompareAmount {
    std::string account_name;
    StatementSection section = StatementSection::Expenses;
    double amount = 0.0;
};
using CompareColumnAmounts = std::map<std::string, CompareAmount>;  // by account number

// A cash-basis column: its profit and loss.
Result<CompareColumnAmounts> compare_cash_column_amounts(db::Database& db, const models::ComparativeColumn& c,
                                                         const std::unordered_map<std::string, std::int64_t>& types) {
    CompareColumnAmounts out;
    // Takes the database rather than a connection, although the caller already holds the
    // connection lock, so this relies on the same thread being able to take that lock again.
    auto pl = compute_profit_loss(db, c.start, c.end);
    if (!pl) return fail(pl.error());
    for (const auto* lines : {&pl->revenue, &pl->expenses})
        for (const auto& l : *lines) {
            auto it = types.find(l.account_number);
            // An account number without a known type is given 15, so an expense line lands under
            // expenses and not under cost of goods sold, which is type 14.
            const std::int64_t type_id = it == types.end() ? 15 : it->second;
            out[l.account_number] = CompareAmount{
                l.account_name, profit_loss_section(lines == &pl->revenue ? "revenue" : "expense", type_id), l.balance};
        }
    return out;
}

// Every accrual column: the account totals of each, read together.
Result<std::vector<CompareColumnAmounts>> compare_accrual_column_amounts(
    db::Connection& conn, const std::vector<models::ComparativeColumn>& columns, std::optional<std::int64_t> class_id) {
    // One query per column in column order; the results are matched back to the columns by index
    // alone, so the order must not change.
    std::vector<repo::AccountTotalsQuery> queries;
    queries.reserve(columns.size());
    for (const auto& c : columns) {
        auto q = repo::AccountTotalsQuery::range(c.start, c.end);
        q.class_id = class_id;
        queries.push_back(q);
    }
    auto totals = repo::account_totals_each(conn, queries);
    if (!totals) return fail(totals.error());
    std::vector<CompareColumnAmounts> out(columns.size());
    for (std::size_t j = 0; j < columns.size(); ++j)
        for (const auto& t : (*totals)[j]) {
            const StatementSection section = profit_loss_section(t.category, t.account_type_id);
            // Accounts that belong to neither income nor expense have no place in a profit and
            // loss and are dropped here.
            if (section == StatementSection::None) continue;
            // The sign follows the account's normal side, so usual activity reads as positive: a
            // credit-normal account with credits of 1,200 and debits of 200 shows 1,000.
            const double amount =
                t.normal_balance == "credit" ? t.credit_total - t.debit_total : t.debit_total - t.credit_total;
            out[j][t.account_number] = CompareAmount{t.account_name, section, amount};
        }
    return out;
}

// Per-column sums of the lines' values, rounded.
std::vector<double> compare_section_totals(const std::vector<models::ComparativeLine>& lines, std::size_t n) {
    // Each line must hold at least n values. A section without lines still gets n zeros, which the
    // subtotals need in order to index it.
    std::vector<double> totals(n, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
        double sum = 0.0;
        for (const auto& l : lines) sum += l.values[j];
        totals[j] = round_cents(sum);
    }
    return totals;
}

// Adds b to a column by column, or subtracts it when sign is -1. b must be at least as long as a,
// since only the length of a is checked.
std::vector<double> compare_combine(const std::vector<double>& a, const std::vector<double>& b, double sign) {
    std::vector<double> out(a.size());
    for (std::size_t j = 0; j < a.size(); ++j) out[j] = round_cents(a[j] + sign * b[j]);
    return out;
}

// The comparative's section key of an account's statement section; the
// other-income section is kept in the reply's shape and holds no account
// (other revenue is income on every statement).
const char* compare_section_key(StatementSection section) {
    switch (section) {
        case StatementSection::Income: return "income";
        case StatementSection::CostOfGoodsSold: return "cogs";
        default: return "expenses";
    }
}

// The account types' ids by name into `types`. Out of line: inlined here,
// g++ 12 takes the result's destructor for a free of a non-heap pointer.
[[gnu::noinline]] Status compare_read_type_ids(db::Connection& conn,
                                                 std::unordered_map<std::string, std::int64_t>& types) {
    auto t = repo::read_account_type_ids(conn);
    if (!t) return fail(t.error());
    types = std::move(*t);
    return {};
}

}  // namespace

// Text that does not parse as a date is returned unchanged instead of being refused.
std::string same_day_prior_year(std::string_view date) {
    const auto d = dates::parse_civil_date(date);
    if (!d) return std::string(date);
    dates::CivilDate p{d->year - 1, d->month, d->day};
    p.day = std::min(p.day, dates::days_in_month(p.year, p.month));
    return dates::format_civil_date(p);
}

Result<models::ComparativeReport> compute_comparative_profit_loss(db::Database& db, std::string_view start_date,
                                                                  std::string_view end_date, std::string_view mode,
                                                                  std::string_view basis,
                                                                  std::optional<std::int64_t> class_id) {
    // Only the exact text "cash" selects the cash basis; any other text is computed as accrual and
    // still echoed in the report.
    const bool cash = basis == "cash";
    if (cash && class_id)
        return fail(AppError::validation("A class filter works on the accrual basis, where every line carries its class."));
    auto start = compare_parse_date(start_date);
    if (!start) return fail(start.error());
    auto end = compare_parse_date(end_date);
    if (!end) return fail(end.error());
    if (*start > *end) return fail(AppError::validation("The report starts after it ends"));
    auto columns = compare_columns(*start, *end, mode);
    if (!columns) return fail(columns.error());

    models::ComparativeReport r;
    r.columns = std::move(*columns);
    r.basis = std::string(basis);
    r.class_id = class_id;
    const std::size_t n = r.columns.size();
    // The order here is the order of the sections in the report. Listing other_income, which gets
    // no lines, gives it a row of zeros that the net income subtotal reads.
    static constexpr std::pair<const char*, const char*> kSections[] = {
        {"income", "Income"}, {"cogs", "Cost of Goods Sold"}, {"expenses", "Expenses"}, {"other_income", "Other Income"}};
    // Keyed by section, then by account number as text, so "1000" sorts before "200".
    std::map<std::string, std::map<std::string, models::ComparativeLine>> by_section;
    {
        auto g = db::lock_connection(db);
        std::unordered_map<std::string, std::int64_t> types;
        if (cash)
            if (auto s = compare_read_type_ids(g.conn(), types); !s) return fail(s.error());
        std::vector<CompareColumnAmounts> accrual;
        if (!cash) {
            auto amounts = compare_accrual_column_amounts(g.conn(), r.columns, class_id);
            if (!amounts) return fail(amounts.error());
            accrual = std::move(*amounts);
        }
        for (std::size_t j = 0; j < n; ++j) {
            // The accrual figures were read together beforehand, and each column's set is moved
            // out once. On the cash basis that vector is empty, and the conditional does not index
            // it.
            auto amounts = cash ? compare_cash_column_amounts(db, r.columns[j], types)
                                : Result<CompareColumnAmounts>(std::move(accrual[j]));
            if (!amounts) return fail(amounts.error());
            for (const auto& [number, a] : *amounts) {
                auto& lines = by_section[compare_section_key(a.section)];
                // The first column that mentions an account creates its line with zeros in every
                // slot. An account seen only in the second of three columns therefore shows 0, its
                // amount, 0.
                auto [it, fresh] = lines.try_emplace(number);
                if (fresh) it->second = models::ComparativeLine{number, a.account_name, std::vector<double>(n, 0.0), 0.0};
                it->second.values[j] = round_cents(a.amount);
            }
        }
    }
    std::map<std::string, std::vector<double>> section_totals;
    for (const auto& [key, title] : kSections) {
        models::ComparativeSection s{key, title, {}, {}};
        for (auto& [number, line] : by_section[key]) {
            // The test runs on rounded values, so a line of 0.004 in each column disappears. A
            // line of 5.00 and -5.00 stays, although its total is 0.
            if (std::all_of(line.values.begin(), line.values.end(), [](double v) { return v == 0.0; })) continue;
            double sum = 0.0;
            for (double v : line.values) sum += v;
            line.total = round_cents(sum);
            s.lines.push_back(std::move(line));
        }
        s.totals = compare_section_totals(s.lines, n);
        section_totals[key] = s.totals;
        r.sections.push_back(std::move(s));
    }
    // Income of 1,000, cost of goods sold of 400 and expenses of 250 give a gross profit of 600
    // and an operating income of 350.
    const auto gross = compare_combine(section_totals["income"], section_totals["cogs"], -1.0);
    const auto operating = compare_combine(gross, section_totals["expenses"], -1.0);
    r.subtotals["gross_profit"] = gross;
    r.subtotals["net_operating_income"] = operating;
    r.subtotals["net_income"] = compare_combine(operating, section_totals["other_income"], 1.0);
    return r;
}

Result<models::ComparativeReport> compute_comparative_balance_sheet(db::Database& db, std::string_view as_of_date,
                                                                    std::int64_t years_back, std::string_view basis) {
    auto as_of = compare_parse_date(as_of_date);
    if (!as_of) return fail(as_of.error());
    // Out-of-range requests are adjusted, not refused: 0 becomes 1 and 10 becomes 4, so the report
    // has two to five columns.
    const std::int64_t n_back = std::clamp<std::int64_t>(years_back, 1, 4);
    std::vector<dates::CivilDate> dates{*as_of};
    for (std::int64_t k = 0; k < n_back; ++k) {
        auto prior = compare_prior_year(dates.back());
        if (!prior) return fail(compare_before_year_one());
        dates.push_back(*prior);
    }
    models::ComparativeReport r;
    r.basis = std::string(basis);
    for (const auto& d : dates) {
        const std::string text = dates::format_civil_date(d);
        r.columns.push_back(models::ComparativeColumn{"As of " + text, text, text});
    }
    const std::size_t n = r.columns.size();
    static constexpr std::pair<const char*, const char*> kSheetSections[] = {
        {"assets", "Assets"}, {"liabilities", "Liabilities"}, {"equity", "Equity"}};
    // Lines keyed by (number, name): the computed equity lines (empty number) sort first.
    std::map<std::pair<std::string, std::string>, models::ComparativeLine> lines[3];
    {
        auto g = db::lock_connection(db);
        for (std::size_t j = 0; j < n; ++j) {
            auto bs = basis == "cash" ? compute_cash_balance_sheet(db, r.columns[j].end)
                                      : compute_balance_sheet(db, r.columns[j].end);
            if (!bs) return fail(bs.error());
            const std::vector<models::AccountBalanceRow>* parts[3] = {&bs->assets, &bs->liabilities, &bs->equity};
            for (int s = 0; s < 3; ++s)
                for (const auto& l : *parts[s]) {
                    // The name is part of the key because the computed equity lines all have an
                    // empty number and would otherwise overwrite each other.
                    auto [it, fresh] = lines[s].try_emplace({l.account_number, l.account_name});
                    if (fresh)
                        it->second = models::ComparativeLine{l.account_number, l.account_name, std::vector<double>(n, 0.0), 0.0};
                    it->second.values[j] = round_cents(l.balance);
                }
        }
    }
    std::string entity;
    {
        // A second, separate hold of the lock: the figures are already in memory, and the entity
        // type only affects the section titles.
        auto g = db::lock_connection(db);
        entity = repo::read_entity_type(g.conn());
    }
    std::vector<std::vector<double>> totals;
    for (int s = 0; s < 3; ++s) {
        models::ComparativeSection section{kSheetSections[s].first, models::entity_word(entity, kSheetSections[s].second),
                                           {}, {}};
        // Line totals stay at 0.0, because balances of the same account at different dates do not
        // add up to anything meaningful.
        for (auto& [key, line] : lines[s]) section.lines.push_back(std::move(line));
        section.totals = compare_section_totals(section.lines, n);
        totals.push_back(section.totals);
        r.sections.push_back(std::move(section));
    }
    r.subtotals["liabilities_and_equity"] = compare_combine(totals[1], totals[2], 1.0);
    return r;
}

std::string serialize_comparative_report(const models::ComparativeReport& report) { return json::write(report); }

}  // namespace qv::reports
