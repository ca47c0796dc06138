// When a late fee keeps an invoice's overdue mark against its due day: the
// fee was charged on or before that day (a fee charged on a sent or viewed
// invoice marks it overdue at once, whatever its due day). A fee charged
// after the due day, or of no recorded day, keeps nothing: the due day
// passed already made the invoice overdue, and the mark stands or lapses by
// the due day as any other. One rule for every text that tests it (the
// schema's standing triggers spell the same comparison over NEW).
//
// `p` is the column prefix with its dot ("i.", "d.", "" or "+"). A NULL fee
// day tests false, so a caller negating it writes "IS NOT TRUE".
#pragma once

#include <string>
#include <string_view>

// For texts made at compile time: `p` a string literal.
#define QV_INVOICE_FEE_KEEPS_MARK_SQL(p) "(" p "late_fee_applied_at <= " p "due_date)"

namespace qv::db {

inline std::string invoice_fee_keeps_mark_sql(std::string_view p) {
    const std::string c(p);
    return "(" + c + "late_fee_applied_at <= " + c + "due_date)";
}

}  // namespace qv::db
