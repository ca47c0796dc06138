/*
 * Builds the trial balances from account totals, carrying each balance as one signed cent amount,
 * debit positive, and splitting it into two columns only when a row is filled. The plain trial
 * balance reads the totals through the date and those before the fiscal year: their difference
 * gives the year's revenue and expense, and the second read also gives the earnings to close. The
 * adjusted report starts from the plain one and takes the posted adjusting entries off it to reach
 * the unadjusted columns. Each report holds the connection lock across its reads.
 */
#include "services/reports/trial_balances.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "db/connection.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/reports/statement_rows.hpp"
#include "services/reports/fiscal_year.hpp"
#include "services/reports/statement_amounts.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

// Decides which net an account shows: these accounts count from the fiscal year's start, the
// others over all their lines.
bool tb_is_income_statement(const repo::AccountTotals& t) {
    return t.category == "revenue" || t.category == "expense";
}

// Puts a net amount (debit positive) on its side.
void tb_set_sides(std::int64_t net_cents, double& debit, double& credit) {
    // At most one side is non-zero: -2500 gives debit 0.0 and credit 25.00. Both are written each
    // time, so a row's old amounts are replaced, which the closing step relies on.
    debit = net_cents > 0 ? from_cents(net_cents) : 0.0;
    credit = net_cents < 0 ? from_cents(-net_cents) : 0.0;
}

// The inverse of tb_set_sides: debit 0.0 and credit 25.00 give -2500 again.
std::int64_t tb_net_cents(double debit, double credit) { return to_cents(debit) - to_cents(credit); }

}  // namespace

Result<models::TrialBalanceReport> compute_trial_balance(db::Database& db, std::string_view as_of_date) {
    models::TrialBalanceReport r;
    r.as_of_date = std::string(as_of_date);
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    const std::string fy_start = fiscal_year_start_date(as_of_date, repo::read_fiscal_year_start_month(conn));

    auto all = repo::account_totals(conn, std::nullopt, as_of_date);
    if (!all) return fail(all.error());
    auto prior = repo::account_totals(conn, repo::AccountTotalsQuery::dated_before(fy_start));
    if (!prior) return fail(prior.error());
    // This year's lines: everything through the date less everything before the year.
    std::unordered_map<std::int64_t, std::int64_t> year_to_date;
    // totals_difference drops accounts without a line this year, so they are missing from this
    // map.
    for (const auto& t : totals_difference(*all, *prior)) year_to_date[t.account_id] = debit_minus_credit_cents(t);
    for (const auto& t : *all) {
        std::int64_t net = debit_minus_credit_cents(t);
        if (tb_is_income_statement(t)) {
            auto it = year_to_date.find(t.account_id);
            // Missing means no line this year, so the account shows 0 even if it has older lines.
            net = it == year_to_date.end() ? 0 : it->second;
        }
        models::TrialBalanceRow row{t.account_number, t.account_name, t.type_name, 0.0, 0.0};
        tb_set_sides(net, row.debit_balance, row.credit_balance);
        r.accounts.push_back(std::move(row));
    }

    // Earlier years' revenue and expense were left out of the rows above, so their net must be
    // added here or the two columns would drift apart by it. With retained earnings at a credit of
    // 1,000.00 and prior income of 300.00, the net goes from -100000 to -130000, a credit of
    // 1,300.00. A prior loss moves it the other way.
    if (const std::int64_t prior_cents = net_income_cents(*prior); prior_cents != 0) {
        const auto re = repo::account_for_role_or_number(conn, "retained_earnings", "3200", "Retained Earnings");
        auto find_re = [&] {
            return std::find_if(r.accounts.begin(), r.accounts.end(),
                                [&](const auto& row) { return row.account_number == re.account_number; });
        };
        auto it = find_re();
        // The retained-earnings account may have no totals of its own, and then it has no row yet.
        if (it == r.accounts.end()) {
            r.accounts.push_back(models::TrialBalanceRow{re.account_number, re.account_name, "Retained Earnings", 0.0, 0.0});
            std::stable_sort(r.accounts.begin(), r.accounts.end(),
                             [](const auto& a, const auto& b) { return a.account_number < b.account_number; });
            // Looked up again because push_back may reallocate the vector and the sort moves rows,
            // so the old iterator cannot be used.
            it = find_re();
        }
        // The closed earnings are a credit: debit-side net falls by them.
        tb_set_sides(tb_net_cents(it->debit_balance, it->credit_balance) - prior_cents, it->debit_balance,
                     it->credit_balance);
    }

    // Comes after the closing, which can bring the retained-earnings row to zero or away from it.
    // Comparing with 0.0 exactly works because tb_set_sides writes the literal 0.0 for an empty
    // side.
    std::erase_if(r.accounts, [](const auto& row) { return row.debit_balance == 0.0 && row.credit_balance == 0.0; });
    std::int64_t debits = 0;
    std::int64_t credits = 0;
    for (const auto& row : r.accounts) {
        debits += to_cents(row.debit_balance);
        credits += to_cents(row.credit_balance);
    }
    r.total_debits = from_cents(debits);
    r.total_credits = from_cents(credits);
    return r;
}

Result<models::AdjustedTrialBalanceReport> compute_adjusted_trial_balance(db::Database& db,
                                                                          std::string_view as_of_date) {
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    // Locks the same connection again while `g` is held, so this depends on lock_connection
    // allowing nested holds on one thread. The outer hold keeps the trial balance and the later
    // reads on one state.
    auto tb = compute_trial_balance(db, as_of_date);
    if (!tb) return fail(tb.error());
    models::AdjustedTrialBalanceReport r;
    r.as_of_date = std::string(as_of_date);
    r.fiscal_year_start = fiscal_year_start_date(as_of_date, repo::read_fiscal_year_start_month(conn));

    for (const auto& row : tb->accounts) {
        models::AdjustedTrialBalanceRow a;
        a.account_number = row.account_number;
        a.account_name = row.account_name;
        a.account_type = row.account_type;
        a.adjusted_debit = row.debit_balance;
        a.adjusted_credit = row.credit_balance;
        r.accounts.push_back(std::move(a));
    }
    // When the year starts after the date there is no range to read, and the adjustment columns
    // and the entry count keep their initial values.
    if (r.fiscal_year_start <= as_of_date) {
        auto adjusting = repo::AccountTotalsQuery::range(r.fiscal_year_start, as_of_date);
        adjusting.posted_adjusting_only = true;
        auto adjustments = repo::account_totals(conn, adjusting);
        if (!adjustments) return fail(adjustments.error());
        for (const auto& t : *adjustments) {
            // Matched by account number, because the trial balance rows are built without an
            // account id.
            auto it = std::find_if(r.accounts.begin(), r.accounts.end(),
                                   [&](const auto& a) { return a.account_number == t.account_number; });
            // The trial balance drops accounts that net to zero, so an adjustment can lack a row:
            // a debit of 40.00 cancelled by an adjusting credit of 40.00 is added back here with
            // adjusted amounts of zero.
            if (it == r.accounts.end()) {
                models::AdjustedTrialBalanceRow a;
                a.account_number = t.account_number;
                a.account_name = t.account_name;
                a.account_type = t.type_name;
                r.accounts.push_back(std::move(a));
                it = std::prev(r.accounts.end());
            }
            tb_set_sides(debit_minus_credit_cents(t), it->adjustment_debit, it->adjustment_credit);
        }
        auto count = repo::count_posted_adjusting_entries(conn, r.fiscal_year_start, as_of_date);
        if (!count) return fail(count.error());
        r.adjusting_entry_count = *count;
    }
    for (auto& a : r.accounts) {
        // An adjusted debit of 120.00 with an adjustment credit of 30.00 gives 12000 - (-3000) =
        // 15000, an unadjusted debit of 150.00.
        const std::int64_t unadjusted = tb_net_cents(a.adjusted_debit, a.adjusted_credit) -
                                        tb_net_cents(a.adjustment_debit, a.adjustment_credit);
        tb_set_sides(unadjusted, a.unadjusted_debit, a.unadjusted_credit);
    }
    std::erase_if(r.accounts, [](const auto& a) {
        return a.unadjusted_debit == 0.0 && a.unadjusted_credit == 0.0 && a.adjustment_debit == 0.0 &&
               a.adjustment_credit == 0.0 && a.adjusted_debit == 0.0 && a.adjusted_credit == 0.0;
    });
    // Rows added for adjustments stand at the end until this sort.
    std::stable_sort(r.accounts.begin(), r.accounts.end(),
                     [](const auto& a, const auto& b) { return a.account_number < b.account_number; });
    std::int64_t sums[6] = {0, 0, 0, 0, 0, 0};
    for (const auto& a : r.accounts) {
        sums[0] += to_cents(a.unadjusted_debit);
        sums[1] += to_cents(a.unadjusted_credit);
        sums[2] += to_cents(a.adjustment_debit);
        sums[3] += to_cents(a.adjustment_credit);
        sums[4] += to_cents(a.adjusted_debit);
        sums[5] += to_cents(a.adjusted_credit);
    }
    r.total_unadjusted_debit = from_cents(sums[0]);
    r.total_unadjusted_credit = from_cents(sums[1]);
    r.total_adjustment_debit = from_cents(sums[2]);
    r.total_adjustment_credit = from_cents(sums[3]);
    r.total_adjusted_debit = from_cents(sums[4]);
    r.total_adjusted_credit = from_cents(sums[5]);
    return r;
}

Result<models::FiscalYearBalances> compute_fiscal_year_balances(db::Database& db, std::string_view as_of_date) {
    models::FiscalYearBalances r;
    r.as_of_date = std::string(as_of_date);
    auto g = db::lock_connection(db);
    r.fiscal_year_start = fiscal_year_start_date(as_of_date, repo::read_fiscal_year_start_month(g.conn()));
    // Succeeds with both dates set and no balances.
    if (r.fiscal_year_start > as_of_date) return r;
    auto totals = repo::account_totals(g.conn(), r.fiscal_year_start, as_of_date);
    if (!totals) return fail(totals.error());
    // An account whose lines cancel is still listed, with 0; one without lines is not. Balances
    // are debit positive, so revenue normally shows as a negative amount.
    for (const auto& t : *totals)
        if (tb_is_income_statement(t) && t.line_count > 0)
            r.balances.push_back(models::AccountBalance{t.account_id, from_cents(debit_minus_credit_cents(t))});
    return r;
}

}  // namespace qv::reports
