// The overdue rule as SQL over an invoices row, one text for the marks the
// refresh writes and for the status a list reads as of a day, so that what a
// list shows and what the refresh leaves stored never differ.
//
// `col` is the column prefix ("i." for an aliased row, "" in an UPDATE of
// the table); `today` the SQL of the day ("%Y-%m-%d" text, a parameter such
// as "?3"). Both are fixed texts of the caller, never input.
#pragma once

#include <string>
#include <string_view>

namespace qv::repo {

// An open invoice (sent, viewed or partial) whose due day is before today.
inline std::string invoice_falls_overdue_sql(std::string_view col, std::string_view today) {
    std::string c(col);
    return "(" + c + "status IN ('sent', 'viewed', 'partial') AND " + c + "due_date < " + std::string(today) + ")";
}

// An overdue invoice whose due day is today or later (the clock was set back
// before it) and that no late fee made overdue: its mark is taken back.
inline std::string invoice_mark_lapsed_sql(std::string_view col, std::string_view today) {
    std::string c(col);
    return "(" + c + "status = 'overdue' AND " + c + "due_date >= " + std::string(today) + " AND COALESCE(" + c +
           "late_fee_amount, 0) = 0 AND " + c + "late_fee_applied_at IS NULL)";
}

// The status a lapsed mark goes back to: partial when payments or credits
// took more than a cent off (as the balance refresh has it), else viewed
// once the customer viewed it, else sent.
inline std::string invoice_unmarked_status_sql(std::string_view col) {
    std::string c(col);
    return "(CASE WHEN COALESCE(" + c + "amount_paid, 0) > 0.01 OR " + c + "total - COALESCE(" + c +
           "amount_paid, 0) - " + c + "balance_due > 0.01 THEN 'partial' WHEN " + c +
           "viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END)";
}

// The status the row has once the refresh has run on `today`.
inline std::string invoice_status_as_of_sql(std::string_view col, std::string_view today) {
    return "(CASE WHEN " + invoice_falls_overdue_sql(col, today) + " THEN 'overdue' WHEN " +
           invoice_mark_lapsed_sql(col, today) + " THEN " + invoice_unmarked_status_sql(col) + " ELSE " +
           std::string(col) + "status END)";
}

}  // namespace qv::repo
