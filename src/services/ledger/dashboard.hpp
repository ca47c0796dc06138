// The home screen's figures: the yearly summary, the 30/60/90-day cash-flow
// projection, the latest invoices and bills, and the chart of twelve months
// with the receivables and payables by age. Nothing here writes.
//
// Every operation takes `today`, the caller's one calendar day ("%Y-%m-%d";
// the commands pass the machine's local date, computed once per command) and
// binds it in each of its queries, so the year, the overdue test, the
// projection windows, the chart's months and the age buckets of one reply all
// agree. (SQLite's date('now') is UTC: in a US evening it is already
// tomorrow, and an invoice due "today" would read as overdue in one card and
// current in the next.)
//
// Open invoice: status none of "paid", "void", "draft". Open bill: the
// same (a draft bill is not on the books). A document counts at what it
// leaves open at home, rounded to cents once, as the agings and the lists
// take it. The cards' outstanding figures are the agings' as of today (open
// documents dated by then less open credits); the control accounts'
// balances (the ledger's, entries made by hand included) are given beside
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CashFlowProjectionRow;
struct DashboardChartData;
struct DashboardData;
struct DashboardStats;
struct RecentActivity;
}  // namespace qv::models

namespace qv::ledger {

// The summary of fiscal year `year` (named by the calendar year it ends in;
// none: the fiscal year that holds `today`) from its first day to the
// earlier of its last day and today, the company's fiscal-year start month
// deciding: revenue and expenses of the profit and loss on the chosen basis
// (its failure fails the call; a year yet to come has none). Then the
// receivables and payables cards (see models/ledger/dashboard.hpp): open
// documents, open credits, outstanding as the agings hold it, the overdue
// documents (an invoice overdue as the invoice list reads it today: something
// owed and the due day past, or a late fee; a bill open with something owed
// and its due day past), the control accounts' balances, and the counts of
// active customers and vendors, open invoices and bills. A failed single
// figure reads 0, named on standard error. A fiscal year outside 1–9998 is
// refused.
Result<models::DashboardStats> compute_dashboard_stats(db::Database& db, std::optional<std::int32_t> year,
                                                       bool cash_basis, std::string_view today);

// "30 Days", "60 Days", "90 Days": the home balances of open invoices
// (inflows) and bills (outflows) falling due from today through today + n
// days and not overdue. Overdue documents are in no window (the summary
// gives them), nor are open credits. A failed side reads 0; always three rows.
std::vector<models::CashFlowProjectionRow> compute_cash_flow_projection(db::Database& db, std::string_view today);

// Up to `limit` latest-created invoices, then up to `limit` bills, sorted by
// document date (latest first, stable) and cut to `limit` (a negative limit
// cuts nothing). An unreadable row is left out; a statement that cannot run
// fails the call.
Result<std::vector<models::RecentActivity>> list_recent_activity(db::Database& db, std::int32_t limit);

// The three parts together; never fails. A failed part is written empty and
// named by one line on standard error ("dashboard: stats unavailable: {e}",
// "dashboard: recent activity unavailable: {e}").
models::DashboardData load_dashboard_data(db::Database& db, bool cash_basis, std::string_view today);

// Twelve months ending with today's month, oldest first: on the accrual basis
// every entry dated in the month (posted or not) from the ledger's totals,
// revenue credit - debit of revenue accounts, expenses debit - credit of
// expense accounts; on the cash basis each month's cash profit and loss (the
// first failure fails the call). Then the open amounts by days past due: 0 or
// less current, 1-30, 31-60, 61-90, over 90 (open credits current, negative),
// and the total: what the Receivables and Payables Aging reports hold as of
// today, from the open documents alone (the cards' outstanding figures). A
// side that cannot be read is zeros, named on standard error.
Result<models::DashboardChartData> compute_dashboard_chart(db::Database& db, bool cash_basis,
                                                           std::string_view today);

}  // namespace qv::ledger
