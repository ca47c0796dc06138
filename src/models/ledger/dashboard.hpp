// The dashboard's records (written only): its yearly summary figures, the
// short-term cash-flow projection, the recent-activity list and the combined
// reply of get_dashboard_data. Amounts are dollars; dates "%Y-%m-%d".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/reports/aging.hpp"

namespace qv::models {

// The summary figures of one fiscal year to date (get_dashboard_stats). A
// failed computation is written as this record's initial state: every figure 0.
struct DashboardStats {
    double total_revenue = 0.0;        // profit and loss from period_start to period_end, on the asked-for basis
    double total_expenses = 0.0;
    double net_income = 0.0;
    // The receivables card. What customers owe on open invoices, each at its
    // home balance rounded once; the open (unapplied) credits; outstanding =
    // open invoices dated by today less the open credits, the figure of the
    // receivables aging as of today.
    double open_invoices = 0.0;
    double open_customer_credits = 0.0;  // positive
    double receivables_outstanding = 0.0;
    // The overdue invoices' home balances (overdue as the invoice list reads
    // it today), open credits not taken off and never capped by another figure.
    double overdue_receivables = 0.0;
    double accounts_receivable = 0.0;  // the receivables control account's balance on the ledger, entries by hand included
    // The payables card, the same of open bills (drafts and voids are off the
    // books), open vendor credits, what the payables aging holds today, the
    // overdue bills and the payables control account.
    double open_bills = 0.0;
    double open_vendor_credits = 0.0;
    double payables_outstanding = 0.0;
    double overdue_payables = 0.0;
    double accounts_payable = 0.0;
    std::int64_t total_customers = 0;  // active customers
    std::int64_t total_vendors = 0;    // active vendors
    std::int64_t active_invoices = 0;  // open invoices
    std::int64_t unpaid_bills = 0;     // open bills
    // The year of the revenue and expense figures: fiscal year `fiscal_year`
    // (named by the calendar year it ends in: a year from July 2025 to June
    // 2026 is 2026) from its first day to the earlier of its last day and
    // today ("%Y-%m-%d"; period_end before period_start for a year yet to come).
    std::int32_t fiscal_year = 0;
    std::string period_start;
    std::string period_end;
};
QV_JSON_RECORD_DECLARE(DashboardStats);

// One horizon of the cash-flow projection ("30 Days", "60 Days", "90 Days").
// Each holds what is expected by today + n days (so the 60-day window holds
// the 30-day one): the open documents already overdue today, whose money is
// expected now, and those falling due from today through the window's last
// day, at their home balances. Open credits and the entries made by hand on
// the control accounts are in no window. The overdue parts and the document
// counts say what each figure is made of.
struct CashFlowProjectionRow {
    std::string period_label;
    double expected_inflows = 0.0;   // open invoices overdue or falling due in the window
    double expected_outflows = 0.0;  // open bills overdue or falling due in the window
    double net_cash_flow = 0.0;      // inflows less outflows; negative when bills exceed invoices
    double overdue_inflows = 0.0;    // the part of expected_inflows already overdue today
    double overdue_outflows = 0.0;   // the part of expected_outflows already overdue today
    std::int64_t invoice_count = 0;  // the open invoices expected_inflows adds up
    std::int64_t bill_count = 0;     // the open bills expected_outflows adds up
};
QV_JSON_RECORD_DECLARE(CashFlowProjectionRow);

// One line of the recent-activity list: an invoice or a bill.
struct RecentActivity {
    std::string activity_type;  // "invoice" or "bill"
    std::string description;    // the document number, " - " and the party's name
    double amount = 0.0;        // the document's total, in its own currency
    std::string date;           // the document's date
    std::string link;           // "/invoices/{id}" or "/bills/{id}"
    std::string currency_code;  // the currency `amount` is in: the document's, the home currency's when it has none
};
QV_JSON_RECORD_DECLARE(RecentActivity);

// The reply of get_dashboard_data. A part that failed is written empty (zero
// figures, [] lists), never null.
struct DashboardData {
    DashboardStats stats;
    std::vector<CashFlowProjectionRow> cash_flow_projection;  // 30, 60 and 90 days, in that order
    std::vector<RecentActivity> recent_activity;
    // The areas ("sales", "purchasing", "books") whose figures the caller may
    // not read: those figures are written as zero and empty lists, and a
    // screen says they are left out. Empty on the desktop's own books.
    std::vector<std::string> withheld_areas;
};
QV_JSON_RECORD_DECLARE(DashboardData);

using CashFlowPeriod = CashFlowProjectionRow;

// One calendar month of the dashboard chart.
struct MonthlyRevenueExpenses {
    std::string month;      // "%Y-%m"
    double revenue = 0.0;
    double expenses = 0.0;
    double net = 0.0;       // revenue - expenses
};
QV_JSON_RECORD_DECLARE(MonthlyRevenueExpenses);

// The reply of get_dashboard_chart_data: twelve months ending with the
// current one, oldest first, and the receivables and payables by age.
struct DashboardChartData {
    std::vector<MonthlyRevenueExpenses> revenue_expenses;
    AgingTotals ar_aging;
    AgingTotals ap_aging;
    std::vector<std::string> withheld_areas;  // as DashboardData's
};
QV_JSON_RECORD_DECLARE(DashboardChartData);

}  // namespace qv::models
