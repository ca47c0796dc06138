/*
 * Builds the statement of cash flows from one period's account totals, working in whole cents so
 * that the sections add up exactly. The period totals and noncash exchanges are read first, then
 * the cash held before the start, through one locked connection. Net income is adjusted to
 * operating cash, while investing and financing come from the movement of their account types less
 * the noncash exchanges. Ending cash is not read from the ledger: it is beginning cash plus the
 * three sections.
 */
#include "services/reports/cash_flow.hpp"

#include <algorithm>
#include <map>

#include "db/connection.hpp"
#include "models/settings/nonprofit_wording.hpp"
#include "repositories/reports/general_ledger_openings_rows.hpp"
#include "repositories/reports/noncash_exchange_rows.hpp"
#include "repositories/reports/statement_rows.hpp"
#include "services/reports/statement_amounts.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

// Appends the line when `cents` is not 0; its cents for the section total.
std::int64_t flow_line(std::vector<models::CashFlowLine>& lines, const char* description, std::int64_t cents) {
    // A skipped line also returns 0, so a caller that adds up the returned cents gets the total of
    // the lines it listed.
    if (cents == 0) return 0;
    lines.push_back(models::CashFlowLine{description, from_cents(cents)});
    return cents;
}

}  // namespace

// A positive sum is a net debit. Callers negate it to read it as cash, since a debit to a non-cash
// account is cash spent.
std::int64_t sum_by_account_types(const std::vector<repo::AccountTotals>& totals,
                                  std::initializer_list<std::int64_t> type_ids) {
    std::int64_t sum = 0;
    for (const auto& t : totals)
        if (std::find(type_ids.begin(), type_ids.end(), t.account_type_id) != type_ids.end())
            sum += debit_minus_credit_cents(t);
    return sum;
}

Result<std::int64_t> cash_before(db::Connection& conn, std::string_view start_date) {
    // Only the cash and bank accounts' history is read, whole years at a
    // time from the kept year totals: the same cents of each account as the
    // whole trial balance before the start holds, at a cost that grows with
    // the years rather than the months before the start.
    auto cash_accounts = repo::read_account_ids_of_type(conn, 1);
    if (!cash_accounts) return fail(cash_accounts.error());
    auto before = repo::general_ledger_history_before(conn, start_date, *cash_accounts);
    if (!before) return fail(before.error());
    std::int64_t sum = 0;
    for (const auto& [account, h] : *before) {
        // Only the two totals are filled in, so that each account's history gets the same rounding
        // to cents as the period's sums.
        repo::AccountTotals t;
        t.debit_total = h.debit_total;
        t.credit_total = h.credit_total;
        sum += debit_minus_credit_cents(t);
    }
    return sum;
}

Result<models::CashFlowReport> compute_cash_flow(db::Database& db, std::string_view start_date,
                                                 std::string_view end_date) {
    models::CashFlowReport r;
    r.start_date = std::string(start_date);
    r.end_date = std::string(end_date);
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    std::vector<repo::AccountTotals> period;
    // "YYYY-MM-DD" texts compare in date order. A start after the end leaves the period and the
    // noncash list empty, so ending cash equals beginning cash.
    if (start_date <= end_date) {
        auto totals = repo::account_totals(conn, start_date, end_date);
        if (!totals) return fail(totals.error());
        period = std::move(*totals);
    }
    std::vector<repo::NoncashExchange> noncash;
    if (start_date <= end_date) {
        auto read = repo::read_noncash_exchanges(conn, start_date, end_date);
        if (!read) return fail(read.error());
        noncash = std::move(*read);
    }
    // What the noncash exchanges moved on each account type, taken out of the
    // investing and financing sums below.
    std::map<std::int64_t, std::int64_t> noncash_by_type;
    for (const auto& e : noncash) {
        for (const auto& [type, cents] : e.cents_by_type) noncash_by_type[type] += cents;
        r.noncash_activities.push_back(models::CashFlowLine{
            e.description.empty() ? "Noncash exchange " + e.entry_number : e.description, from_cents(e.value_cents)});
    }
    // Land bought for a 50,000 note debits type 4 and credits type 9. Without this subtraction it
    // would show as 50,000 spent on investing and 50,000 raised by financing, though no cash
    // moved.
    const auto cash_moving = [&](std::initializer_list<std::int64_t> type_ids) {
        std::int64_t sum = sum_by_account_types(period, type_ids);
        for (const auto type : type_ids)
            if (const auto found = noncash_by_type.find(type); found != noncash_by_type.end()) sum -= found->second;
        return sum;
    };
    auto accumulated = repo::read_accumulated_depreciation_accounts(conn);
    if (!accumulated) return fail(accumulated.error());
    auto beginning = cash_before(conn, start_date);
    if (!beginning) return fail(beginning.error());

    std::int64_t depreciation = 0;
    std::int64_t disposal_gain = 0;
    for (const auto& t : period) {
        // Only credits count as depreciation; debits that clear the account on a disposal are not
        // netted here. On the next line a gain comes out positive, being credits minus debits.
        if (accumulated->contains(t.account_id)) depreciation += to_cents(t.credit_total);
        if (t.system_role && *t.system_role == "asset_disposal_gain_loss") disposal_gain -= debit_minus_credit_cents(t);
    }

    std::int64_t operating = 0;
    const std::int64_t net_income = net_income_cents(period);
    r.operating_activities.push_back(
        models::CashFlowLine{models::entity_word(repo::read_entity_type(conn), "Net Income"), from_cents(net_income)});
    operating += net_income;
    operating += flow_line(r.operating_activities, "Depreciation", depreciation);
    operating += flow_line(r.operating_activities, "Gain/Loss on Disposal of Fixed Assets", -disposal_gain);
    static constexpr std::pair<const char*, std::int64_t> kWorkingCapital[] = {
        {"Change in Accounts Receivable", 2},       {"Change in Inventory", 3},
        {"Change in Other Current Assets", 5},      {"Change in Accounts Payable", 6},
        {"Change in Credit Card Payable", 7},       {"Change in Other Current Liabilities", 8},
    };
    // Receivables that grow by 500 (net debit) give -500, and payables that grow by 300 (net
    // credit) give +300.
    for (const auto& [label, type_id] : kWorkingCapital)
        operating += flow_line(r.operating_activities, label, -sum_by_account_types(period, {type_id}));

    // The gain and depreciation adjustments of the operating section return here with opposite
    // signs, so they cancel in the net change. An asset of cost 1,000 with 400 depreciated, both
    // in type 4, sold for 700: type 4 moves by -600, the gain is 100, and investing shows the 700
    // received.
    const std::int64_t investing = flow_line(r.investing_activities, "Purchase/Sale of Fixed Assets",
                                             disposal_gain - cash_moving({4}) - depreciation);
    std::int64_t financing = 0;
    financing += flow_line(r.financing_activities, "Change in Long-Term Liabilities",
                           -cash_moving({9}));
    financing += flow_line(r.financing_activities, "Owner Contributions / Draws",
                           -cash_moving({10, 11}));

    r.total_operating = from_cents(operating);
    r.total_investing = from_cents(investing);
    r.total_financing = from_cents(financing);
    // In balanced entries the non-cash accounts move by the exact opposite of cash, so the three
    // sections together give the change in cash.
    const std::int64_t change = operating + investing + financing;
    r.net_cash_change = from_cents(change);
    r.beginning_cash = from_cents(*beginning);
    r.ending_cash = from_cents(*beginning + change);
    return r;
}

}  // namespace qv::reports
