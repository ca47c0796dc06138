/*
 * Binds each dashboard struct to its JSON keys, one table per record, with the lists and nested
 * records of the two combined replies written through the tables of their own types. Keys are
 * literals apart from the member names, so renaming a member keeps the reply unchanged, while
 * editing a literal changes what screens receive. The money flag marks the dollar doubles and is
 * on no count, year or text.
 */
#include "models/ledger/dashboard.hpp"

#include "json/record.hpp"

namespace qv::models {

// active_invoices and unpaid_bills are counts, while open_invoices and open_bills are dollar
// amounts and carry money. With 500.00 of open invoices, all dated by today, and 80.00 of open
// credits, receivables_outstanding is 420.00, yet overdue_receivables can still be 500.00.
QV_JSON_RECORD(DashboardStats,
               field("total_revenue", &Self::total_revenue, money),
               field("total_expenses", &Self::total_expenses, money),
               field("net_income", &Self::net_income, money),
               field("accounts_receivable", &Self::accounts_receivable, money),
               field("accounts_payable", &Self::accounts_payable, money),
               field("overdue_receivables", &Self::overdue_receivables, money),
               field("overdue_payables", &Self::overdue_payables, money),
               field("total_customers", &Self::total_customers),
               field("total_vendors", &Self::total_vendors),
               field("active_invoices", &Self::active_invoices),
               field("unpaid_bills", &Self::unpaid_bills),
               field("open_invoices", &Self::open_invoices, money),
               field("open_customer_credits", &Self::open_customer_credits, money),
               field("receivables_outstanding", &Self::receivables_outstanding, money),
               field("open_bills", &Self::open_bills, money),
               field("open_vendor_credits", &Self::open_vendor_credits, money),
               field("payables_outstanding", &Self::payables_outstanding, money),
               field("fiscal_year", &Self::fiscal_year),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end));

// The windows overlap, so rows must not be added up: 100.00 due in 10 days and 50.00 due in 45
// give inflows of 100.00 and then 150.00.
QV_JSON_RECORD(CashFlowProjectionRow,
               field("period_label", &Self::period_label),
               field("expected_inflows", &Self::expected_inflows, money),
               field("expected_outflows", &Self::expected_outflows, money),
               field("net_cash_flow", &Self::net_cash_flow, money),
               field("overdue_inflows", &Self::overdue_inflows, money),
               field("overdue_outflows", &Self::overdue_outflows, money),
               field("invoice_count", &Self::invoice_count),
               field("bill_count", &Self::bill_count));

QV_JSON_RECORD(RecentActivity,
               field("activity_type", &Self::activity_type),
               field("description", &Self::description),
               field("amount", &Self::amount, money),
               field("date", &Self::date),
               field("link", &Self::link),
               field("currency_code", &Self::currency_code));

// A zero in stats can be real, failed or withheld; only withheld_areas marks the last case.
QV_JSON_RECORD(DashboardData,
               field("stats", &Self::stats),
               field("cash_flow_projection", &Self::cash_flow_projection),
               field("recent_activity", &Self::recent_activity),
               field("withheld_areas", &Self::withheld_areas));

QV_JSON_RECORD(MonthlyRevenueExpenses,
               field("month", &Self::month),
               field("revenue", &Self::revenue, money),
               field("expenses", &Self::expenses, money),
               field("net", &Self::net, money));

QV_JSON_RECORD(DashboardChartData,
               field("revenue_expenses", &Self::revenue_expenses),
               field("ar_aging", &Self::ar_aging),
               field("ap_aging", &Self::ap_aging),
               field("withheld_areas", &Self::withheld_areas));

}  // namespace qv::models
