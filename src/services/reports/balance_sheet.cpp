/*
 * Builds the accrual sheet from two sets of account totals, one through the as-of date and one
 * before its fiscal year, and derives the cash sheet by editing that result. Revenue and expense
 * accounts get no lines of their own; their net reaches equity as retained earnings or current
 * year earnings. Sums and differences are taken in whole cents, and the section totals come last,
 * once the lines are final.
 */
#include "services/reports/balance_sheet.hpp"

#include <algorithm>

#include "db/connection.hpp"
#include "models/settings/nonprofit_wording.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/reports/statement_rows.hpp"
#include "services/reports/fiscal_year.hpp"
#include "services/reports/statement_amounts.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

// Adds `cents` to the line numbered `account.account_number` (dropping it
// when it then rounds to 0.00), or inserts a new line in number order.
void sheet_add_retained_earnings(std::vector<models::AccountBalanceRow>& equity, const repo::StatementAccount& account,
                                 std::int64_t cents) {
    // The account may have no line yet, having no entries or a balance of 0.00, so both cases are
    // handled. With a line of 100.00, adding -10000 cents removes it, and adding 2500 makes it
    // 125.00.
    auto it = std::find_if(equity.begin(), equity.end(),
                           [&](const auto& l) { return l.account_number == account.account_number; });
    if (it != equity.end()) {
        const std::int64_t sum = to_cents(it->balance) + cents;
        if (sum == 0) equity.erase(it);
        else it->balance = from_cents(sum);
        return;
    }
    equity.push_back(models::AccountBalanceRow{account.account_number, account.account_name, from_cents(cents)});
    // Numbers compare as text, so an empty one would sort first. The unnumbered current year line
    // must therefore be added after this runs.
    std::stable_sort(equity.begin(), equity.end(),
                     [](const auto& a, const auto& b) { return a.account_number < b.account_number; });
}

// Removes the lines numbered `number`; their balances' sum in cents.
std::int64_t sheet_take_out(std::vector<models::AccountBalanceRow>& lines, const std::string& number) {
    std::int64_t taken = 0;
    // The predicate runs once per line and adds to `taken` by reference, so each removed balance
    // counts once. With no match the result is 0.
    std::erase_if(lines, [&](const auto& l) {
        if (l.account_number != number) return false;
        taken += to_cents(l.balance);
        return true;
    });
    return taken;
}

void sheet_totals(models::BalanceSheetReport& r) {
    r.total_assets = statement_lines_total(r.assets);
    r.total_liabilities = statement_lines_total(r.liabilities);
    r.total_equity = statement_lines_total(r.equity);
}

}  // namespace

Result<models::BalanceSheetReport> compute_balance_sheet(db::Database& db, std::string_view as_of_date) {
    models::BalanceSheetReport r;
    r.as_of_date = std::string(as_of_date);
    r.basis = "accrual";
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    const std::string fy_start = fiscal_year_start_date(as_of_date, repo::read_fiscal_year_start_month(conn));

    auto totals = repo::account_totals(conn, std::nullopt, as_of_date);
    if (!totals) return fail(totals.error());
    for (const auto& t : *totals) {
        if (t.category == "asset") append_statement_line(r.assets, t, normal_side_cents(t));
        else if (t.category == "liability") append_statement_line(r.liabilities, t, normal_side_cents(t));
        else if (t.category == "equity") append_statement_line(r.equity, t, normal_side_cents(t));
    }

    // Splits net income at the start of the fiscal year. If 900.00 was earned through the date and
    // 600.00 before the year, 600.00 goes to retained earnings and 300.00 to the current year.
    auto prior = repo::account_totals(conn, repo::AccountTotalsQuery::dated_before(fy_start));
    if (!prior) return fail(prior.error());
    const std::int64_t prior_cents = net_income_cents(*prior);
    if (prior_cents != 0)
        sheet_add_retained_earnings(
            r.equity, repo::account_for_role_or_number(conn, "retained_earnings", "3200", "Retained Earnings"),
            prior_cents);

    // This year's lines: everything through the date less everything before the year.
    const std::int64_t current_cents = net_income_cents(totals_difference(*totals, *prior));
    if (current_cents != 0)
        r.equity.push_back(models::AccountBalanceRow{
            "", models::entity_word(repo::read_entity_type(conn), "Current Year Earnings"), from_cents(current_cents)});
    sheet_totals(r);
    return r;
}

Result<models::BalanceSheetReport> compute_cash_balance_sheet(db::Database& db, std::string_view as_of_date) {
    // Held across the whole function, so the sheet and the account lookups see the same books.
    // compute_balance_sheet locks again inside this hold, which relies on the lock being
    // re-entrant.
    auto g = db::lock_connection(db);
    auto r = compute_balance_sheet(db, as_of_date);
    if (!r) return r;
    auto& conn = g.conn();
    const auto receivables = repo::account_for_role_or_number(conn, "accounts_receivable", "1100", "Accounts Receivable");
    const auto payables = repo::account_for_role_or_number(conn, "accounts_payable", "2000", "Accounts Payable");
    const std::int64_t receivable_cents = sheet_take_out(r->assets, receivables.account_number);
    const std::int64_t payable_cents = sheet_take_out(r->liabilities, payables.account_number);
    // Keeps the sheet balanced: removing receivables of 500.00 and payables of 200.00 lowers
    // assets by 500.00 and liabilities by 200.00, so equity must change by -300.00.
    const std::int64_t adjustment = payable_cents - receivable_cents;
    if (adjustment != 0) r->equity.push_back(models::AccountBalanceRow{"", "Cash Basis Adjustment", from_cents(adjustment)});
    // The accrual totals still include the removed lines, so they are summed again.
    sheet_totals(*r);
    r->basis = "cash";
    return r;
}

}  // namespace qv::reports
