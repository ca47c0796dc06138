// The payables aging's open items as they were read before the aging kept to
// the bills that can be open: every posted bill dated by ?1, its open amount
// rebuilt from its dated payments (with their discounts) and credit
// applications; then the unapplied credits. The reference the aging's
// figures are checked against (wrap it in a repo::AgingSide with the
// payables side's party join and name).
#pragma once

#include <string_view>

namespace qv::test {

inline constexpr std::string_view kPayablesAgingWalkSql =
    "SELECT b.vendor_id AS party, b.due_date AS due, b.total "
    "- COALESCE((SELECT SUM(bp.amount + COALESCE(bp.discount_amount, 0)) FROM bill_payments bp "
    "WHERE bp.bill_id = b.id AND bp.payment_date <= ?1), 0) "
    "- COALESCE((SELECT SUM(va.amount) FROM vendor_credit_applications va "
    "WHERE va.bill_id = b.id AND va.applied_date <= ?1), 0) AS open "
    "FROM bills b WHERE COALESCE(b.status, '') NOT IN ('void', 'draft') AND b.bill_date <= ?1 "
    "UNION ALL "
    "SELECT vc.vendor_id, ?1, -(vc.amount "
    "- COALESCE((SELECT SUM(va.amount) FROM vendor_credit_applications va "
    "WHERE va.credit_id = vc.id AND va.applied_date <= ?1), 0) "
    "- CASE WHEN vc.refund_date <= ?1 THEN COALESCE(vc.refunded_amount, 0) ELSE 0 END) "
    "FROM vendor_credits vc WHERE COALESCE(vc.status, '') <> 'void' AND vc.credit_date <= ?1";

}  // namespace qv::test
