// The overdue rule as SQL over an invoices row, one text for the marks the
// refresh writes, the status a list, a single read or the dashboard reads as
// of a day, so that what any of them shows and what the refresh leaves stored
// never differ. An invoice is overdue only while something is owed on it and
// its due day is past (or a late fee made it overdue).
//
// `col` is the column prefix ("i." for an aliased row, "" in an UPDATE of
// the table); `today` the SQL of the day ("%Y-%m-%d" text, a parameter such
// as "?3"); `status_col` the column the rule reads the stored status from:
// the status itself, or the invoice's standing (the status with the overdue
// mark read away, which the schema's triggers keep). Every status as of a
// day reads the same from either, so a read takes the standing wherever an
// index holding it serves it: the overdue marks never write those indexes.
// All are fixed texts of the caller, never input.
#pragma once

#include <string>
#include <string_view>

#include "db/late_fee_keep_sql.hpp"

namespace qv::repo {

// Something is owed on the invoice: a balance due above half a cent. An
// invoice settled by payments or credits, or one of nothing, is never
// overdue, whatever its due day.
inline std::string invoice_owes_sql(std::string_view col) {
    return "(" + std::string(col) + "balance_due > 0.005)";
}

// An open invoice (sent, viewed or partial) whose due day is before today
// (over the standing, found in its standing and due-day index alone).
inline std::string invoice_open_past_due_sql(std::string_view col, std::string_view today,
                                             std::string_view status_col = "status") {
    std::string c(col);
    return "(" + c + std::string(status_col) + " IN ('sent', 'viewed', 'partial') AND " + c + "due_date < " +
           std::string(today) + ")";
}

// An open invoice past due with something owed on it.
inline std::string invoice_falls_overdue_sql(std::string_view col, std::string_view today,
                                            std::string_view status_col = "status") {
    return "(" + invoice_open_past_due_sql(col, today, status_col) + " AND " + invoice_owes_sql(col) + ")";
}

// An overdue mark on an invoice with nothing owed any more (not
// invoice_owes_sql, written as a range, which a status and balance index
// would find).
inline std::string invoice_mark_settled_sql(std::string_view col, std::string_view status_col = "status") {
    std::string c(col);
    return "(" + c + std::string(status_col) + " = 'overdue' AND " + c + "balance_due <= 0.005)";
}

// An overdue mark whose due day is today or later (the clock was set back
// before it) and that no late fee keeps (db/late_fee_keep_sql.hpp).
// Without `marked`, the same of any invoice, whatever its status: an
// invoice of which it is true is not overdue as of `today`.
inline std::string invoice_mark_out_of_date_sql(std::string_view col, std::string_view today, bool marked = true,
                                                std::string_view status_col = "status") {
    std::string c(col);
    return "(" + (marked ? c + std::string(status_col) + " = 'overdue' AND " : std::string()) + c + "due_date >= " + std::string(today) +
           " AND " + db::invoice_fee_keeps_mark_sql(col) + " IS NOT TRUE)";
}

// An overdue mark that no longer holds, either way: the mark is taken back.
inline std::string invoice_mark_lapsed_sql(std::string_view col, std::string_view today,
                                           std::string_view status_col = "status") {
    return "(" + invoice_mark_settled_sql(col, status_col) + " OR " +
           invoice_mark_out_of_date_sql(col, today, true, status_col) + ")";
}

// The status a lapsed mark goes back to: paid when payments or credits left
// nothing owed on an invoice of something (as the balance refresh has it),
// partial when they took more than a cent off, else viewed once the customer
// viewed it, else sent.
inline std::string invoice_unmarked_status_sql(std::string_view col) {
    std::string c(col);
    return "(CASE WHEN NOT " + invoice_owes_sql(col) + " AND " + c + "total > 0.005 THEN 'paid' WHEN COALESCE(" + c +
           "amount_paid, 0) > 0.01 OR " + c + "total - COALESCE(" + c + "amount_paid, 0) - " + c +
           "balance_due > 0.01 THEN 'partial' WHEN " + c + "viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END)";
}

// The status the row has once the refresh has run on `today`.
inline std::string invoice_status_as_of_sql(std::string_view col, std::string_view today,
                                            std::string_view status_col = "status") {
    return "(CASE WHEN " + invoice_falls_overdue_sql(col, today, status_col) + " THEN 'overdue' WHEN " +
           invoice_mark_lapsed_sql(col, today, status_col) + " THEN " + invoice_unmarked_status_sql(col) + " ELSE " +
           std::string(col) + std::string(status_col) + " END)";
}

// The same status of an invoice whose stored status is known to be `stored`,
// with what that word settles left out: an open one turns overdue or stays,
// a marked one lapses or stays, any other stays as stored. Equal to
// invoice_status_as_of_sql on every row whose status is `stored`; a word that
// is none of the seven gets that whole text (`stored` is never spliced in
// unless it is one of them).
inline std::string invoice_stored_status_as_of_sql(std::string_view stored, std::string_view col,
                                                   std::string_view today, std::string_view status_col = "status") {
    constexpr std::string_view kOpen[] = {"sent", "viewed", "partial"};
    constexpr std::string_view kSettled[] = {"draft", "paid", "void"};
    std::string c(col);
    for (std::string_view word : kOpen)
        if (stored == word)
            return "(CASE WHEN " + c + "due_date < " + std::string(today) + " AND " + invoice_owes_sql(col) +
                   " THEN 'overdue' ELSE '" + std::string(word) + "' END)";
    if (stored == "overdue")
        return "(CASE WHEN " + invoice_mark_lapsed_sql(col, today, status_col) + " THEN " +
               invoice_unmarked_status_sql(col) + " ELSE 'overdue' END)";
    for (std::string_view word : kSettled)
        if (stored == word) return "'" + std::string(word) + "'";
    return invoice_status_as_of_sql(col, today, status_col);
}

// The status one invoice read on its own has on `today`: the same marks, and
// a mark taken back when nothing is owed any more; a mark whose due day came
// back (the clock set back) is left to the list's refresh, so reading one
// invoice never writes where no mark is due or settled.
inline std::string invoice_one_status_as_of_sql(std::string_view col, std::string_view today) {
    return "(CASE WHEN " + invoice_falls_overdue_sql(col, today) + " THEN 'overdue' WHEN " +
           invoice_mark_settled_sql(col) + " THEN " + invoice_unmarked_status_sql(col) + " ELSE " + std::string(col) +
           "status END)";
}

// The SET list of an UPDATE of invoices (no prefix) that moves a row to
// `status` (one of the two SQL texts above, over unprefixed columns): that
// status, paid_at stamped when it becomes paid (kept when it has one),
// updated_at now.
inline std::string invoice_status_refresh_set_sql(const std::string& status) {
    return "status = " + status + ", paid_at = CASE WHEN " + status +
           " = 'paid' THEN COALESCE(paid_at, datetime('now')) ELSE paid_at END, updated_at = datetime('now')";
}

// How many invoices are overdue as of ?1 (the overdue rule of
// invoice_status_as_of_sql, said as two ranges of a status index holding
// the rule's columns so that only the overdue invoices' entries are walked,
// and no invoice row; the list reads it with the standing for the status,
// in qv_perf_invoices_standing_as_of): the open ones (and the marked ones) due
// before the day with something owed (a marked one whose balance is unknown
// keeps its mark); the marked ones due on the day or later that a late fee
// keeps overdue (charged on or before the due day). Every invoice has its
// due day (the column is NOT NULL). Each part states the index's condition.
inline const char* invoice_overdue_count_sql() {
    return "SELECT (SELECT COUNT(*) FROM invoices i WHERE i.status IN ('sent', 'viewed', 'partial', 'overdue') "
           "AND i.due_date < ?1 AND (i.balance_due > 0.005 OR (i.status = 'overdue' AND i.balance_due IS NULL)) "
           "AND (i.due_date IS NULL OR i.due_date IS NOT NULL)) + "
           "(SELECT COUNT(*) FROM invoices i WHERE i.status = 'overdue' AND i.due_date >= ?1 "
           "AND (i.balance_due <= 0.005) IS NOT TRUE AND " QV_INVOICE_FEE_KEEPS_MARK_SQL("i.")
           " AND (i.due_date IS NULL OR i.due_date IS NOT NULL))";
}

}  // namespace qv::repo
