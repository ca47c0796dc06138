#include "services/sales/customer_statements.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/customer_statement.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/sales/statement_lines.hpp"
#include "services/sales/statement_texts.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/unicode_lower.hpp"

namespace qv::sales {

namespace {

// The currency a statement is written in, from its lines through the end
// date: the one foreign currency they all share (figures in their own
// amounts), else home; a note when they are in more than one.
struct StatementCurrency {
    std::string code;
    bool own = false;
    std::optional<std::string> note;
};

StatementCurrency statement_currency(const std::vector<StatementWorkLine>& lines, std::string_view end_date,
                                     const std::string& home) {
    std::set<std::string> codes;
    for (const StatementWorkLine& l : lines)
        if (l.date <= end_date) codes.insert(l.currency.value_or(home));
    if (codes.size() == 1 && *codes.begin() != home) return {*codes.begin(), true, std::nullopt};
    StatementCurrency out{home, false, std::nullopt};
    if (codes.size() > 1) {
        std::string named;
        std::size_t i = 0;
        for (const auto& c : codes) {
            if (i > 0) named += i + 1 == codes.size() ? " and " : ", ";
            named += c;
            ++i;
        }
        out.note = "All amounts are in " + home + ", each document's at the rate it was posted at: this account has "
                   "documents in " + named + ".";
    }
    return out;
}

// The period walk over lines already sorted, in their own amounts when `own`.
void walk_statement(models::CustomerStatement& s, const std::vector<StatementWorkLine>& lines, bool own) {
    double opening = 0;
    double balance = 0;
    bool started = false;
    for (const StatementWorkLine& l : lines) {
        const double amount = own ? l.own : l.amount;
        if (l.date < s.start_date) {
            opening += amount;
            continue;
        }
        if (l.date > s.end_date) break;
        if (!started) {
            balance = round_cents(opening);
            started = true;
        }
        balance = round_cents(balance + amount);
        models::StatementLine out;
        out.date = l.date;
        out.kind = l.kind;
        out.number = l.number;
        out.detail = l.detail;
        out.charge = amount > 0 ? round_cents(amount) : 0.0;
        out.credit = amount < 0 ? round_cents(-amount) : 0.0;
        out.balance = balance;
        s.lines.push_back(std::move(out));
    }
    s.opening_balance = round_cents(opening);
    s.closing_balance = s.lines.empty() ? s.opening_balance : s.lines.back().balance;
}

// The dates of a statement, checked as the header says.
Status check_statement_period(std::string_view start_date, std::string_view end_date) {
    if (auto c = parse_calendar_date_field(start_date, "Start date"); !c) return fail(c.error());
    if (auto c = parse_calendar_date_field(end_date, "End date"); !c) return fail(c.error());
    if (start_date > end_date) return fail(AppError::validation("The statement starts after it ends"));
    return {};
}

// The customers with a non-draft, non-void invoice, a received payment or a
// credit dated on or before `end_date`, in id order. The caller holds the lock.
// The unary "+" keeps SQLite from reaching most invoices one by one through
// the date index: a scan is many times faster for a usual period. The
// invoices are told by their standing (draft and void are the status
// itself), so that the scan is of the aging index, which holds the
// invoices that are neither with their customer and date, not of the table.
Result<std::vector<std::int64_t>> statement_candidates(db::Connection& conn, std::string_view end_date) {
    auto ids = rows::mapped(conn.query_all(
        "SELECT customer_id FROM invoices WHERE standing NOT IN ('void', 'draft') AND +invoice_date <= ?1 "
        "UNION SELECT customer_id FROM received_payments WHERE payment_date <= ?1 "
        "UNION SELECT customer_id FROM customer_credits WHERE credit_date <= ?1",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, end_date));
    if (ids) std::sort(ids->begin(), ids->end());
    return ids;
}

// What the list reads of every customer, under one lock hold.
struct StatementListReads {
    std::vector<std::int64_t> candidates;
    std::unordered_map<std::int64_t, CustomerAddress> customers;
    StatementLinesByCustomer lines;
    std::unordered_map<std::int64_t, StatementAgingFigures> aging;
};

// The candidates, then (when there is one) the period check, every customer's
// name and e-mail (a missing candidate fails, the first in id order), lines
// and aging. No candidate: the candidates alone.
Result<StatementListReads> read_statement_list(db::Database& db, std::string_view start_date,
                                               std::string_view end_date) {
    auto g = db::lock_connection(db);
    StatementListReads out;
    auto ids = statement_candidates(g.conn(), end_date);
    if (!ids) return fail(ids.error());
    out.candidates = std::move(*ids);
    if (out.candidates.empty()) return out;
    if (auto ok = check_statement_period(start_date, end_date); !ok) return fail(ok.error());
    auto customers = all_customer_addresses(g.conn());
    if (!customers) return fail(customers.error());
    for (std::int64_t id : out.candidates)
        if (!customers->contains(id)) return fail(customer_not_found(id));
    out.customers = std::move(*customers);
    auto lines = collect_all_statement_lines(g.conn());
    if (!lines) return fail(lines.error());
    out.lines = std::move(*lines);
    auto aging = read_all_statement_aging(g.conn(), end_date);
    if (!aging) return fail(aging.error());
    out.aging = std::move(*aging);
    return out;
}

}  // namespace

Result<models::CustomerStatement> build_customer_statement(db::Database& db, std::int64_t customer_id,
                                                          std::string_view start_date, std::string_view end_date) {
    if (auto ok = check_statement_period(start_date, end_date); !ok) return fail(ok.error());
    auto customer = customer_address_lines(db, customer_id);
    if (!customer) return fail(customer.error());

    models::CustomerStatement s;
    s.customer_id = customer_id;
    s.customer_name = std::move(customer->name);
    s.email = std::move(customer->email);
    s.address_lines = std::move(customer->lines);
    s.start_date = std::string(start_date);
    s.end_date = std::string(end_date);
    const std::string home = settings::home_currency_code(db);
    StatementCurrency currency;
    {
        auto g = db::lock_connection(db);
        auto lines = collect_statement_lines(g.conn(), customer_id);
        if (!lines) return fail(lines.error());
        sort_statement_lines(*lines);
        currency = statement_currency(*lines, end_date, home);
        walk_statement(s, *lines, currency.own);
    }
    s.currency_code = currency.code;
    s.currency_note = currency.note;
    auto g = db::lock_connection(db);
    auto aging = read_statement_aging(g.conn(), customer_id, end_date);
    if (!aging) return fail(aging.error());
    s.aging = currency.own ? aging->own : aging->home;
    auto credit = customer_unapplied_credit_as_of(g.conn(), customer_id, end_date);
    if (!credit) return fail(credit.error());
    s.unapplied_credits = round_cents(*credit);
    return s;
}

double statement_past_due_30(const models::StatementAging& aging) {
    return round_cents(aging.days_31_60 + aging.days_61_90 + aging.over_90);
}

Result<std::vector<models::StatementCustomerRow>> statement_customers_for_period(db::Database& db,
                                                                                std::string_view start_date,
                                                                                std::string_view end_date) {
    const std::string home = settings::home_currency_code(db);
    auto reads = read_statement_list(db, start_date, end_date);
    if (!reads) return fail(reads.error());
    struct Listed {
        std::string lowered;
        models::StatementCustomerRow row;
    };
    std::vector<Listed> listed;
    listed.reserve(reads->candidates.size());
    for (std::int64_t id : reads->candidates) {
        models::CustomerStatement s;
        s.start_date = std::string(start_date);
        s.end_date = std::string(end_date);
        std::vector<StatementWorkLine> none;
        const auto found = reads->lines.find(id);
        std::vector<StatementWorkLine>& lines = found != reads->lines.end() ? found->second : none;
        sort_statement_lines(lines);
        const auto currency = statement_currency(lines, end_date, home);
        walk_statement(s, lines, currency.own);
        if (s.lines.empty() && std::fabs(s.opening_balance) < 0.005 && std::fabs(s.closing_balance) < 0.005)
            continue;
        const CustomerAddress& customer = reads->customers.at(id);
        models::StatementCustomerRow row;
        row.customer_id = id;
        row.customer_name = customer.name;
        row.email = non_blank_email(customer.email);
        row.opening_balance = s.opening_balance;
        row.closing_balance = s.closing_balance;
        row.activity = s.lines.size();
        row.currency_code = currency.code;
        const auto aging = reads->aging.find(id);
        const StatementAgingFigures none_aged;
        const auto& figures = aging != reads->aging.end() ? aging->second : none_aged;
        row.past_due_30 = statement_past_due_30(currency.own ? figures.own : figures.home);
        listed.push_back({util::unicode_lower(row.customer_name), std::move(row)});
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.lowered < b.lowered; });
    std::vector<models::StatementCustomerRow> out;
    out.reserve(listed.size());
    for (Listed& l : listed) out.push_back(std::move(l.row));
    return out;
}

}  // namespace qv::sales
