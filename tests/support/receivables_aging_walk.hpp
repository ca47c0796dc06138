// The receivables aging's open items as they were read before the aging kept
// to the invoices that can be open: every posted invoice dated by ?1, its
// open amount rebuilt from its dated payments, credit applications and
// late-fee postings; then the unapplied credits. The reference the aging's
// figures are checked and timed against (wrap it in a repo::AgingSide with
// the receivables side's party join and name).
#pragma once

#include <string_view>

namespace qv::test {

inline constexpr std::string_view kReceivablesAgingWalkSql =
    "SELECT i.customer_id AS party, i.due_date AS due, "
    "i.total - COALESCE(i.late_fee_amount, 0) "
    "+ CASE WHEN i.id IN (SELECT source_id FROM journal_entries WHERE source_type = 'late_fee') "
    "THEN COALESCE((SELECT SUM(l.debit_amount - l.credit_amount) FROM journal_entries je "
    "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = je.id CROSS JOIN accounts a ON a.id = l.account_id "
    "WHERE je.source_type = 'late_fee' AND je.source_id = i.id AND je.entry_date <= ?1 "
    "AND a.system_role = 'accounts_receivable'), 0) ELSE 0 END "
    "+ CASE WHEN i.id IN (SELECT source_id FROM journal_entries WHERE source_type = 'late_fee') "
    "THEN COALESCE((SELECT SUM(l.debit_amount - l.credit_amount) FROM journal_entries f "
    "CROSS JOIN journal_entries je ON je.reverses_entry_id = f.id "
    "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = je.id CROSS JOIN accounts a ON a.id = l.account_id "
    "WHERE f.source_type = 'late_fee' AND f.source_id = i.id AND je.entry_date <= ?1 "
    "AND je.source_type IS NOT 'late_fee' AND a.system_role = 'accounts_receivable'), 0) ELSE 0 END "
    "- COALESCE((SELECT SUM(p.amount) FROM payments p "
    "WHERE p.invoice_id = i.id AND p.payment_date <= ?1), 0) "
    "- COALESCE((SELECT SUM(ca.amount) FROM customer_credit_applications ca "
    "WHERE ca.invoice_id = i.id AND ca.applied_date <= ?1), 0) AS open "
    "FROM invoices i WHERE i.status NOT IN ('void', 'draft') AND i.invoice_date <= ?1 "
    "UNION ALL "
    "SELECT cc.customer_id, ?1, -(cc.amount "
    "- COALESCE((SELECT SUM(ca.amount) FROM customer_credit_applications ca "
    "WHERE ca.credit_id = cc.id AND ca.applied_date <= ?1), 0) "
    "- CASE WHEN cc.refund_date <= ?1 THEN COALESCE(cc.refunded_amount, 0) ELSE 0 END) "
    "FROM customer_credits cc WHERE COALESCE(cc.status, '') <> 'void' AND cc.credit_date <= ?1";

}  // namespace qv::test
